#pragma once

#include "amp_dsp/cabinet/StockIR.h"
#include "amp_dsp/chain/ParameterRecords.h"

namespace amp_dsp::chain_parameters
{
/** The twelve parameters the frame shares across the amplifier family, in the order hosts list
    them: the frame builds them from these records and the chain's stages clamp to their ranges. */
inline constexpr FloatParameter inputGain { "input_gain", "Input Gain", -24.0f, 24.0f, 0.1f, 0.0f, "dB" };
inline constexpr FloatParameter gateThreshold { "gate_threshold", "Noise Gate", -80.0f, -20.0f, 0.5f, -80.0f, "dB" };
inline constexpr ChoiceParameter<3> osFactor { "os_factor", "Oversampling", { "2x", "4x", "8x" }, 1 };
/** The factor each "Oversampling" choice runs the engine at, in choice order. */
inline constexpr std::array<int, osFactor.count> oversamplingFactors { 2, 4, 8 };
inline constexpr ChoiceParameter<2> osMode { "os_mode", "AA Filter", { "IIR (Min-Phase)", "Linear Phase" }, 0 };
inline constexpr SwitchParameter cabBypass { "cab_bypass", "Cab Bypass", false };
inline constexpr FloatParameter irBlend { "ir_blend", "IR Blend", 0.0f, 1.0f, 0.001f, 0.0f };
inline constexpr SwitchParameter irPhaseInvert { "ir_phase_invert", "IR B Phase Invert", false };
inline constexpr ChoiceParameter<amp_dsp::stockIRCount> irAStock { "ir_a_stock", "IR A Stock Cab", amp_dsp::stockIRNames, 1 };
inline constexpr ChoiceParameter<amp_dsp::stockIRCount> irBStock { "ir_b_stock", "IR B Stock Cab", amp_dsp::stockIRNames, 0 };
inline constexpr FloatParameter postHpf { "post_hpf", "Post HPF", 40.0f, 200.0f, 0.5f, 80.0f, "Hz", 90.0f };
inline constexpr FloatParameter postLpf { "post_lpf", "Post LPF", 3000.0f, 18000.0f, 10.0f, 12000.0f, "Hz", 8000.0f };
inline constexpr FloatParameter outputLevel { "output_level", "Output", -24.0f, 24.0f, 0.1f, 0.0f, "dB" };
} // namespace amp_dsp::chain_parameters
