#pragma once

#include "amp_dsp/chain/ParameterRecords.h"

#include <array>

namespace tarnel_parameters
{
/** The knobs' scale, 0 to 10 as on the amplifier's panel. */
inline constexpr float knobMaximum = 10.0f;

constexpr amp_dsp::FloatParameter knob (const char* id, const char* name, float defaultValue)
{
    constexpr float knobStep = 0.05f;
    return { id, name, 0.0f, knobMaximum, knobStep, defaultValue };
}

/** The amplifier's own parameters, in the order hosts list them (before the frame's). */
inline constexpr amp_dsp::ChoiceParameter<2> channel { "tarnel_channel", "Channel", { "Pentode", "Dual Triode" }, 1 };
inline constexpr amp_dsp::FloatParameter gain = knob ("tarnel_gain", "Gain / Volume", 5.5f);
inline constexpr amp_dsp::FloatParameter bass = knob ("tarnel_bass", "Bass", 5.0f);
inline constexpr amp_dsp::FloatParameter treble = knob ("tarnel_treble", "Treble", 6.0f);
inline constexpr amp_dsp::FloatParameter topCut = knob ("tarnel_top_cut", "Top Cut", 2.5f);
inline constexpr amp_dsp::FloatParameter master = knob ("tarnel_master", "Master Volume", 6.2f);

/** The knobs in the engine's order, from its gain parameter on. */
inline constexpr std::array<const amp_dsp::FloatParameter*, 5> knobs { &gain, &bass, &treble, &topCut, &master };
} // namespace tarnel_parameters
