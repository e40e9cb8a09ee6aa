#pragma once

namespace tarnel_ids
{
/** IDs of the amplifier's own parameters, in the order hosts list them. */
inline constexpr const char* channel = "tarnel_channel";
inline constexpr const char* gain = "tarnel_gain";
inline constexpr const char* bass = "tarnel_bass";
inline constexpr const char* treble = "tarnel_treble";
inline constexpr const char* topCut = "tarnel_top_cut";
inline constexpr const char* master = "tarnel_master";
} // namespace tarnel_ids
