#pragma once

// The channel layouts compared: ours in each, against the peer made for that many channels.

namespace emberlode_peer_bench
{
struct Layout
{
    int inputs;
    int outputs;
    bool stereoPeer;
};

/** Stereo 2 in / 2 out, mono 1 in / 1 out, and mono in with stereo out as a guitar track often is. */
inline constexpr Layout layouts[] = { { 2, 2, true }, { 1, 1, false }, { 1, 2, false } };
} // namespace emberlode_peer_bench
