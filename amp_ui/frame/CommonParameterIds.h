/*
 * Defines constant C strings, inline so that source files including them share one pointer object
 * for each. Using == between two such pointers compares addresses, so matching by text needs a
 * string class such as juce::String on one side.
 */
#pragma once

namespace amp_ui::ids
{
/** IDs of the parameters the frame shares across the amplifier family. */
inline constexpr const char* inputGain = "input_gain";
inline constexpr const char* gateThreshold = "gate_threshold";
inline constexpr const char* osFactor = "os_factor";
inline constexpr const char* osMode = "os_mode";
inline constexpr const char* cabBypass = "cab_bypass";
inline constexpr const char* irBlend = "ir_blend";
inline constexpr const char* irPhaseInvert = "ir_phase_invert";
inline constexpr const char* irAStock = "ir_a_stock";
inline constexpr const char* irBStock = "ir_b_stock";
inline constexpr const char* postHpf = "post_hpf";
inline constexpr const char* postLpf = "post_lpf";
inline constexpr const char* outputLevel = "output_level";
} // namespace amp_ui::ids
