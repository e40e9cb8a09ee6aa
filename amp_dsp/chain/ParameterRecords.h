#pragma once

#include "amp_dsp/chain/ParameterClamp.h"

#include <array>
#include <cstddef>

namespace amp_dsp
{
/** A continuous parameter as hosts see it. Hosts save its value by ID, so none of it may change. */
struct FloatParameter
{
    const char* id;
    const char* name;
    float minimum;
    float maximum;
    float interval;
    float defaultValue;
    const char* label = nullptr; // the unit shown after the value; none when null
    float skewCentre = 0.0f; // the value at the middle of the control; 0 for a linear range

    /** The value limited to the range again; not a number reads as the minimum. */
    float clamp (float value) const { return clampParameter (value, minimum, maximum); }
};

/** A parameter that picks one of a fixed list of texts; hosts save the index. */
template <std::size_t N>
struct ChoiceParameter
{
    static constexpr int count = (int) N;

    const char* id;
    const char* name;
    std::array<const char*, N> choices;
    int defaultIndex;
};

/** An on/off parameter. */
struct SwitchParameter
{
    const char* id;
    const char* name;
    bool defaultValue;
};
} // namespace amp_dsp
