/*
 * Computes each output frame as a weighted sum of the source samples around its position, the
 * weights being a sinc shaped by a Kaiser window. resampleImpulseResponse derives step, cutoff and
 * gain once from the two rates and shares them between the channels. Each channel's mean is taken
 * out only after its last frame is written.
 */
#include "amp_dsp/cabinet/IRResampler.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace amp_dsp
{
namespace
{
static constexpr int besselMaxTerms = 24;
static constexpr double besselRelativeFloor = 1.0e-18; // a term this small no longer moves the sum
static constexpr double kaiserBeta = 8.5;
static constexpr int windowHalfWidth = 32; // source samples on each side of the interpolation point
static constexpr double cutoffShare = 0.96; // of the lower Nyquist frequency, so the band edge stays clean
static constexpr double unchangedRateTolerance = 0.5; // Hz
static constexpr double sincSmallArgument = 1.0e-12;

struct Interpolator
{
    double sourceStep; // source samples per output sample
    double cutoff; // in units of the source Nyquist frequency
    double gain; // keeps the response's sum, so its level, across the rate change
    double windowNorm; // 1 / I0(beta)

    double windowedSinc (double distance) const
    {
        // At distance 0 the quotient would be 0 / 0, so near zero the sinc's limit of 1 stands in.
        const auto argument = juce::MathConstants<double>::pi * distance * cutoff;
        const auto sinc = std::abs (argument) < sincSmallArgument ? 1.0 : std::sin (argument) / argument;
        const auto relative = distance / windowHalfWidth;
        const auto window = besselI0 (kaiserBeta * std::sqrt (std::max (0.0, 1.0 - relative * relative))) * windowNorm;
        return window * sinc;
    }

    double interpolate (const float* source, int length, int outputIndex) const
    {
        const auto position = outputIndex * sourceStep;
        const auto centre = (int) std::floor (position);
        // Up to 64 source samples count: at position 40.25 they are 9 to 72. Those beyond either
        // end of the response are left out, which treats them as silence.
        const auto first = std::max (centre - (windowHalfWidth - 1), 0);
        const auto last = std::min (centre + windowHalfWidth, length - 1);
        auto sum = 0.0;

        for (auto k = first; k <= last; ++k)
        {
            const auto distance = position - k;

            // At a whole position such as 40, sample 72 lies exactly 32 away. The window has not
            // fallen to zero there but to windowNorm, so the edge has to be excluded here.
            if (std::abs (distance) / windowHalfWidth >= 1.0)
                continue;

            sum += windowedSinc (distance) * (double) source[k];
        }

        return sum * gain;
    }
};

// Needs length of at least 1, as it divides by it; the sum runs in double so that long responses
// lose little to rounding.
void removeMean (float* samples, int length)
{
    auto sum = 0.0;

    for (auto i = 0; i < length; ++i)
        sum += samples[i];

    const auto mean = (float) (sum / length);

    for (auto i = 0; i < length; ++i)
        samples[i] -= mean;
}
} // namespace

double besselI0 (double x)
{
    auto term = 1.0;
    auto sum = 1.0;
    const auto half = x / 2;

    for (auto k = 1; k <= besselMaxTerms; ++k)
    {
        // term is (x/2)^k / k!, built from the one before, and its square is what the series adds.
        // For x = 2 the sum runs 1, 2, 2.25, 2.278 and so on.
        term *= half / k;
        const auto squared = term * term;
        sum += squared;

        if (squared < sum * besselRelativeFloor)
            break;
    }

    return sum;
}

juce::AudioBuffer<float> resampleImpulseResponse (juce::AudioBuffer<float> response,
                                                  double sourceRate,
                                                  double targetRate,
                                                  const std::function<bool()>& shouldStop)
{
    const auto numChannels = response.getNumChannels();
    const auto length = response.getNumSamples();

    // Written as a negated comparison so that a NaN rate is refused too.
    if (numChannels < 1 || length < 1 || ! (sourceRate > 0) || ! (targetRate > 0))
        return {};

    if (std::abs (sourceRate - targetRate) < unchangedRateTolerance)
        return response;

    const auto ratio = targetRate / sourceRate;
    // Multiplied before dividing, so that an exact quotient (4410 frames from 44.1 to 48 kHz) stays exact.
    const auto exactLength = std::ceil ((double) length * targetRate / sourceRate);
    const auto outputLength = (int) std::clamp (exactLength, 1.0, (double) std::numeric_limits<int>::max());
    // From 96 to 48 kHz ratio is 0.5, so cutoff is 0.48 and the gain 0.48 / 0.5 = 0.96. From 44.1
    // to 48 kHz the product exceeds 1 and cutoff stays at 1, the source's own Nyquist frequency.
    const auto cutoff = std::min (cutoffShare * ratio, 1.0);
    const Interpolator interpolator { sourceRate / targetRate, cutoff, cutoff / ratio, 1.0 / besselI0 (kaiserBeta) };

    juce::AudioBuffer<float> converted (numChannels, outputLength);

    for (auto channel = 0; channel < numChannels; ++channel)
    {
        const auto* source = response.getReadPointer (channel);
        auto* destination = converted.getWritePointer (channel);

        for (auto j = 0; j < outputLength; ++j)
        {
            if (shouldStop && shouldStop())
                return {};

            destination[j] = (float) interpolator.interpolate (source, length, j);
        }

        removeMean (destination, outputLength);
    }

    return converted;
}
} // namespace amp_dsp
