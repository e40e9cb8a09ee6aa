/*
 * Turns a buffer of samples in place into the amplifier's output. Engine smooths six parameters,
 * scales each sample by the drive and sends it through a Channel: a pentode stage, two triodes in
 * series or a blend of both, then tone stack, top cut, PowerStage and a last high-pass. The
 * filters and grid networks are solved with waves: a port's voltage is half the sum of its
 * incoming and outgoing waves, and the wave sent into a capacitor is stored and comes back at the
 * next sample. A HighPass needs its rate before setCutoff, which limits the corner by it.
 */
#pragma once

// A slow, literal model of the amplifier, written straight from its laws with the standard
// library's tanh, pow and log and an omega iterated to convergence: the reference the fast engine
// must follow sample by sample. The tone stack is the production class, which contains no
// approximation and is checked against its circuit on its own.
#include "amp_dsp/wdf/WdfPassiveToneStack.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace literal_model
{
constexpr double pi = 3.14159265358979323846;

// Solves w + ln w = x by Newton's method. At x = 1 the start value is 1 - ln 1 = 1, already the
// root, so the loop stops at once.
inline double omega (double x)
{
    double w = x < 1 ? std::exp (x) : x - std::log (x);

    // For very negative x, exp underflows to 0; the w > 0 test then returns that 0 without taking
    // its logarithm. The step limit ends the loop if rounding makes neighbouring values alternate.
    for (int k = 0; k < 100 && w > 0; ++k)
    {
        const auto next = w - (w + std::log (w) - x) * w / (1 + w);
        if (next == w)
            break;
        w = next;
    }

    return w;
}

// NaN fails the comparison too, so it also gives 48000.
inline double trusted (double rate) { return rate > 1000 ? rate : 48000; }

// Ideal source over series (capacitor, resistor); output across the resistor.
struct HighPass
{
    double rate = 48000, c = 22e-9, r = 1e6, z = 0;

    void setCutoff (double fc, double resistance)
    {
        // The corner stays between 1 Hz and 0.45 of the rate. For 52 Hz and 100000 ohms the
        // capacitor comes out near 30.6 nF.
        const auto f = fc > 0.45 * rate ? 0.45 * rate : std::max (fc, 1.0);
        c = std::max (1 / (2 * pi * f * resistance), 1e-12);
        r = std::max (resistance, 10.0);
    }

    double process (double v)
    {
        const auto rc = 1 / (2 * c * rate), r0 = rc + r;
        // The resistor returns no wave, so a2 is 0; the source fixes the voltage at v by
        // reflecting 2v - b0. The output reduces to r / r0 * (v - z), and z drifts towards v, so a
        // constant input dies away to 0.
        const auto a1 = z, a2 = 0.0, b0 = a1 + a2, a0 = 2 * v - b0;
        const auto b1 = a1 - rc / r0 * (a1 + a2 - a0);
        const auto b2 = a2 - r / r0 * (a1 + a2 - a0);
        z = b1;
        return (a2 + b2) / 2;
    }
};

// Ideal source over series (resistor, capacitor); output across the capacitor.
struct LowPass
{
    double rate = 48000, r = 100000, c = 4.7e-9, z = 0;

    double process (double v)
    {
        const auto rc = 1 / (2 * c * rate), r0 = r + rc;
        const auto a1 = 0.0, a2 = z, b0 = a1 + a2, a0 = 2 * v - b0;
        // Reduces to z + 2 * rc / r0 * (v - z): under a constant input the state, and with it the
        // output, settles at v.
        const auto b2 = a2 - rc / r0 * (a1 + a2 - a0);
        z = b2;
        return (a2 + b2) / 2;
    }
};

struct ValveStage
{
    double gain, k, cLimit, bias, s, bright;
    double rs, c1, rg, c2, rate, z1 = 0, z2 = 0;
    HighPass brightFilter, outputFilter;

    // The order of p is source resistor, coupling capacitor, grid resistor, grid capacitor, output
    // cutoff, gain, k, cLimit, bias, s, bright cutoff, bright amount. The lower bounds keep the
    // divisions in process finite.
    ValveStage (const std::array<double, 12>& p, double sampleRate)
        : gain (p[5]), k (p[6]), cLimit (p[7]), bias (p[8]), s (p[9]), bright (p[11]),
          rs (std::max (p[0], 1000.0)), c1 (std::max (p[1], 1e-10)), rg (std::max (p[2], 47000.0)),
          c2 (std::max (p[3], 1e-11)), rate (sampleRate)
    {
        brightFilter.rate = outputFilter.rate = rate;
        outputFilter.setCutoff (p[4], 100000);
        brightFilter.setCutoff (p[10], 100000);
    }

    double process (double x)
    {
        // A NaN let through here would stay in z1 and z2 for good.
        if (! std::isfinite (x))
            x = 0;

        const auto vs = std::clamp (x * gain, -24.0, 24.0);
        const auto r1 = 1 / (2 * c1 * rate), r2 = 1 / (2 * c2 * rate), rin = rs + r1;
        const auto gin = 1 / rin, gnode = 1 / rg + 1 / r2, rj = 1 / (gin + gnode);
        const auto bIn = vs + z1;
        const auto bNode = (1 / rg * 0 + 1 / r2 * z2) / gnode;
        // The wave towards the diode is the average of both branches' waves weighted by
        // conductance; rj is the resistance the diode sees.
        const auto bJ = (gin * bIn + gnode * bNode) / (gin + gnode);
        constexpr double is = 1e-9, vt = 0.11;
        // Closed solution of the diode law at this port. With bJ = 0 the omega argument is ln a +
        // a for a = rj * is / vt, so omega gives a and bD is 0: silence stays at rest.
        const auto bD = bJ + 2 * rj * is - 2 * vt * omega (std::log (rj * is / vt) + (bJ + rj * is) / vt);
        // At a parallel junction bD + bJ is twice the common voltage, and each branch gets that
        // sum less its own wave. Both states are replaced only after all waves have been formed
        // from the old ones.
        const auto toIn = bD + bJ - bIn, toNode = bD + bJ - bNode;
        const auto toC2 = toNode + bNode - z2;
        const auto vg = (toNode + bNode) / 2;
        const auto toC1 = z1 - r1 / rin * (bIn - toIn);
        z1 = toC1;
        z2 = toC2;

        const auto u = bias + vg + bright * brightFilter.process (vg);
        double y;

        if (u >= 0)
            y = -k * std::tanh (s * u / k);
        else
        {
            // Here u is negative, so z is positive and pow is defined. The output inverts: it
            // falls towards -k for positive u and rises towards cLimit for negative u.
            const auto z = 0.85 * s * (-u) / cLimit;
            y = cLimit * z / std::pow (1 + std::pow (z, 2.2), 0.45454545454545453);
        }

        // Cancels the resting output. With vg = 0 and a bias of 0.16, u is 0.16 and the tanh
        // branch gives exactly the negative of this term.
        y = y + k * std::tanh (s * bias / k);
        const auto r = outputFilter.process (y);
        return std::isfinite (r) ? r : 0;
    }
};

struct PowerStage
{
    double rate, z = 0, envelope = 0, previousOutput = 0, attack, release;
    float sagLevelDb = 0;
    HighPass highPass, dcBlock;
    LowPass lowPass;

    explicit PowerStage (double sampleRate) : rate (sampleRate)
    {
        highPass.rate = dcBlock.rate = lowPass.rate = rate;
        const auto f = 10400 > 0.45 * rate ? 0.45 * rate : 10400.0;
        lowPass.r = 10000;
        lowPass.c = std::max (1 / (2 * pi * f * 10000), 1e-12);
        highPass.setCutoff (52, 100000);
        dcBlock.setCutoff (12, 100000);
        // The time constants are 7.5 ms and 85 ms in samples, at least one: at 192000 Hz, 1440 and
        // 16320.
        attack = std::exp (-1 / std::max (7.5 * 0.001 * rate, 1.0));
        release = std::exp (-1 / std::max (85 * 0.001 * rate, 1.0));
    }

    double process (double v)
    {
        constexpr double drive = 1.45, headroom = 0.9, expansion = 0.14, feedback = 0, depth = 0.34, gain = 1.05;
        // Uses the envelope left by the previous sample, which avoids solving the sag loop within
        // one sample. A lower p raises the drive q but lowers the limit below.
        const auto p = std::clamp (1 - depth * envelope, 0.55, 1.0);
        sagLevelDb = static_cast<float> (20 * std::log10 (p));
        auto q = ((1 + 0.65 * feedback) * drive * v - 0.55 * feedback * previousOutput) / p;
        q = std::clamp (q, -16.0, 16.0);
        // Adds a level-dependent part that keeps the sign of q: q = 1 becomes 1 + 0.021 * 0.5 =
        // 1.0105.
        const auto vs = q + 0.15 * expansion * q * std::abs (q) / (1 + std::abs (q));

        const auto rc = 1 / (2 * 47e-9 * rate), rin = 12000 + rc, gin = 1 / rin, gr = 1 / 100000.0, rj = 1 / (gin + gr);
        const auto bIn = vs + z;
        const auto bJ = (gin * bIn + gr * 0) / (gin + gr);
        constexpr double is = 2.5e-8, vt = 0.27;
        // Taking the sign out lets one formula serve both half-waves of the opposed diodes. At bJ
        // = 0 the two omegas are equal and cancel.
        const auto sign = bJ >= 0 ? 1.0 : -1.0, l = std::log (rj * is / vt);
        const auto bD = bJ - 2 * sign * vt * (omega (l + sign * bJ / vt) - omega (l - sign * bJ / vt));
        const auto toIn = bD + bJ - bIn, toR = bD + bJ - 0;
        const auto vg = (toR + 0) / 2;
        z = z - rc / rin * (bIn - toIn);

        const auto limit = p * headroom;
        // With p from 0.55 to 1 the limit lies between 0.495 and 0.9, so the 0.2 floor does not
        // act at this headroom.
        const auto y = limit * std::tanh (2.2 * vg / std::max (limit, 0.2));
        const auto big = lowPass.process (highPass.process (y));
        // The level is taken before the filters. Fully driven, it is 1.15 * 0.9 * p, so p settles
        // at 1 / (1 + 0.34 * 1.035), about 0.74 or -2.62 dB.
        const auto level = std::min (1.15 * std::abs (y), 1.5);
        const auto c = level > envelope ? attack : release;
        envelope = (1 - c) * level + c * envelope;
        previousOutput = std::clamp (big, -3.0, 3.0);
        const auto r = dcBlock.process (big) * gain;
        return std::isfinite (r) ? r : 0;
    }
};

// While the preamp channels crossfade each path has a tone stack of its own: the dual-triode
// path's starts from the states of the stack that was playing, and when the pentode path has
// faded out the stack takes the dual-triode path's states back.
struct Channel
{
    ValveStage pentode, triode1, triode2;
    std::unique_ptr<amp_dsp::wdf::WdfPassiveToneStack> toneStack, triodeFadeStack;
    bool crossfading = false;
    LowPass topCut;
    PowerStage power;
    HighPass outputHighPass;

    explicit Channel (double rate)
        : pentode ({ 68000, 47e-9, 1000000, 55e-12, 22, 5.6, 1.05, 1.32, 0.16, 1.45, 160, 0.32 }, rate),
          triode1 ({ 68000, 22e-9, 1000000, 120e-12, 28, 3.2, 1.2, 1.48, 0.13, 1.05, 220, 0.36 }, rate),
          triode2 ({ 100000, 22e-9, 470000, 130e-12, 24, 2.1, 1.15, 1.42, 0.14, 1.05, 180, 0.25 }, rate),
          toneStack (std::make_unique<amp_dsp::wdf::WdfPassiveToneStack>()),
          triodeFadeStack (std::make_unique<amp_dsp::wdf::WdfPassiveToneStack>()),
          power (rate)
    {
        for (auto* stack : { toneStack.get(), triodeFadeStack.get() })
        {
            stack->setParams (amp_dsp::wdf::ToneStackParams::engineVoicing());
            stack->prepare (rate);
        }

        topCut.rate = outputHighPass.rate = rate;
        outputHighPass.setCutoff (std::min (12.0, 0.45 * rate), 100000);
    }

    // The array holds three values, so the stack must not visit more. The pointer is captured by
    // reference to advance from one visit to the next, and is rewound before writing.
    static void copyStates (amp_dsp::wdf::WdfPassiveToneStack& from, amp_dsp::wdf::WdfPassiveToneStack& to)
    {
        std::array<double, 3> states;
        auto* state = states.data();
        from.forEachState ([&state] (double& s) { *state++ = s; });
        state = states.data();
        to.forEachState ([&state] (double& s) { s = *state++; });
    }

    // Must run before the sample's paths, since it decides which states they start from. When a
    // fade ends on the pentode nothing is copied: toneStack already carries that path.
    void followCrossfade (bool bothPaths, bool triodeOn)
    {
        if (bothPaths && ! crossfading)
            copyStates (*toneStack, *triodeFadeStack);
        else if (! bothPaths && crossfading && triodeOn)
            copyStates (*triodeFadeStack, *toneStack);

        crossfading = bothPaths;
    }
};

/** The engine, prepared at a rate with the given raw parameters. */
class Engine
{
public:
    Engine (double sampleRate, const std::array<float, 6>& raw) : rate (trusted (sampleRate)), left (rate), right (rate)
    {
        for (size_t p = 0; p < 6; ++p)
        {
            // Starting at the target means no glide from zero when the engine is created.
            smoothers[p].reset (rate, p == 2 || p == 3 ? 0.02 : 0.015);
            smoothers[p].setCurrentAndTargetValue (target ((int) p, raw[p]));
        }
    }

    void setParameter (unsigned index, float value)
    {
        if (index >= 6)
            return;
        smoothers[index].setTargetValue (target ((int) index, std::clamp (value, 0.0f, 1.0f)));
    }

    void process (float* const* data, int numChannels, int numSamples)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            std::array<double, 6> v;
            // The smoothers advance once per sample, outside the channel loop, so both channels
            // see the same values.
            for (size_t p = 0; p < 6; ++p)
                v[p] = smoothers[p].getNextValue();

            // Exponential taper from 0.2 at v[1] = 0 to 4.6 at 1; the master below runs likewise
            // from 0.08 to 2.43, and the top cut falls from 18000 to 1400 Hz.
            const auto drive = 0.2 + 4.4 * (std::pow (10.0, 1.5 * v[1]) - 1) / (std::pow (10.0, 1.5) - 1);
            const auto master = 0.08 + 2.35 * (std::pow (10.0, 1.45 * v[5]) - 1) / (std::pow (10.0, 1.45) - 1);
            const auto topCutHz = 18000 * std::pow (7.0 / 90.0, v[4]);
            const auto bass = std::clamp (v[2], 0.0, 1.0), treble = std::clamp (v[3], 0.0, 1.0), h = v[0];
            const auto triodeShare = h * h * (3 - 2 * h); // a smooth step: no corner where a fade starts or ends

            for (int j = 0; j < std::min (numChannels, 2); ++j)
            {
                auto& ch = j == 0 ? left : right;
                ch.toneStack->setControls (bass, 0.5, treble);
                ch.triodeFadeStack->setControls (bass, 0.5, treble);
                const auto fc = topCutHz > 0.45 * rate ? 0.45 * rate : std::max (topCutHz, 20.0);
                ch.topCut.r = 22000;
                ch.topCut.c = std::max (1 / (2 * pi * fc * 22000), 1e-12);
                const auto x = static_cast<double> (data[j][i]) * drive;
                double s = 0;
                // Both are true only while h moves between the thresholds. A path that is off is
                // not stepped, so its valve states wait unchanged.
                const auto pentodeOn = h<0.999, triodeOn = h> 0.001;
                ch.followCrossfade (pentodeOn && triodeOn, triodeOn);

                if (pentodeOn)
                {
                    const auto y0 = ch.pentode.process (x);
                    const auto t0 = ch.toneStack->process (y0);
                    s = (0.55 * t0 + 0.45 * y0) * (1 - triodeShare);
                }

                if (triodeOn)
                {
                    const auto y2 = ch.triode2.process (1.35 * ch.triode1.process (x));
                    s = s + (pentodeOn ? ch.triodeFadeStack : ch.toneStack)->process (y2) * triodeShare;
                }

                auto cut = ch.topCut.process (s * master);
                // PowerStage does not check its input, and a NaN would persist in its states.
                cut = std::isfinite (cut) ? cut : 0;
                auto out = ch.power.process (cut);
                out = std::isfinite (out) ? out : 0;
                data[j][i] = static_cast<float> (ch.outputHighPass.process (out));
            }
        }
    }

    float getSagDb() const { return left.power.sagLevelDb; }

private:
    // Parameter 0 is a switch at 0.5; its smoother turns the jump into the ramp that drives the
    // crossfade.
    static float target (int p, float clamped) { return p == 0 ? (clamped >= 0.5f ? 1.0f : 0.0f) : clamped; }

    double rate;
    Channel left, right;
    std::array<juce::SmoothedValue<float>, 6> smoothers;
};
} // namespace literal_model
