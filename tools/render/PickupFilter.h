#pragma once

// The tone a guitar's electronics give its DI signal: the pickup's inductance with the cable's
// capacitance makes a resonant low-pass, and the input it drives blocks DC. A solid body adds
// little of its own, so this stands for the whole instrument.

namespace emberlode_render
{
/** Resonant low-pass followed by a DC blocker, one sample at a time. */
class PickupFilter
{
public:
    /** Sets the filter for a sample rate, with silent history. */
    explicit PickupFilter (double sampleRate);

    /** Filters one sample. */
    float process (float input);

private:
    // Low-pass biquad, direct form I, normalised so that a0 = 1.
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    // One-pole DC blocker.
    double blockerPole = 0.0;
    double blockerInput = 0.0, blockerOutput = 0.0;
};
} // namespace emberlode_render
