#include "PluckedString.h"

#include <algorithm>
#include <cmath>

namespace emberlode_render
{
namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double sixtyDbInDecades = 3.0; // -60 dB is a factor of 10^-3
constexpr double highestLoopGain = 0.99995; // keeps the loop stable at every frequency
constexpr double gainGlideSeconds = 0.003; // a release takes hold without a click
constexpr double vibratoRampSeconds = 0.4;
constexpr double releasesUntilFinished = 5.0; // five release times: -300 dB
constexpr double semitonesPerOctave = 12.0;
constexpr float softestPickPole = 0.9f; // a soft pick barely excites the top
constexpr float pickPoleRangeOverVelocity = 0.3f;

/** Deterministic white noise (xorshift32), the same on every platform. */
class NoiseSource
{
public:
    explicit NoiseSource (std::uint32_t seed) : state (seed == 0 ? 1u : seed) {}

    /** Uniform in -1..1. */
    float next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        constexpr double fullScale = 4294967295.0;
        return (float) (2.0 * (double) state / fullScale - 1.0);
    }

private:
    std::uint32_t state;
};

std::size_t powerOfTwoAtLeast (std::size_t size)
{
    std::size_t result = 1;

    while (result < size)
        result <<= 1;

    return result;
}
} // namespace

PluckedString::PluckedString (double rate, const PluckSettings& settingsToUse) : sampleRate (rate), settings (settingsToUse)
{
    const auto period = sampleRate / settings.frequencyHz;
    const auto omega = twoPi * settings.frequencyHz / sampleRate;
    const auto d = (double) settings.damping;

    // The one-pole loss filter delays the fundamental too; the delay line supplies the rest of
    // the period so that the string is in tune.
    const auto lossPhaseDelay = std::atan2 (d * std::sin (omega), 1.0 - d * std::cos (omega)) / omega;
    loopDelaySamples = std::max (1.0, period - lossPhaseDelay);

    const auto deepestVibrato = std::pow (2.0, settings.vibratoSemitones / semitonesPerOctave);
    line.assign (powerOfTwoAtLeast ((std::size_t) std::ceil (period * deepestVibrato) + 4), 0.0f);
    pickupOffset = std::max (1, (int) std::lround (settings.pickupPosition * period));

    loopGain = loopGainTarget = loopGainFor (settings.decaySeconds);
    gainGlide = 1.0 - std::exp (-1.0 / (gainGlideSeconds * sampleRate));
    fillExcitation (settings);
}

void PluckedString::fillExcitation (const PluckSettings& pluck)
{
    const auto length = std::max<std::size_t> (2, (std::size_t) std::lround (sampleRate / pluck.frequencyHz));
    NoiseSource noise (pluck.noiseSeed);

    // A harder pick is brighter: less low-pass on the noise. A palm on the strings takes the
    // top off whatever the pick gives.
    const auto openPole = softestPickPole - pickPoleRangeOverVelocity * pluck.velocity;
    const auto pole = 1.0f - (1.0f - openPole) * pluck.attackBrightness;
    // Two poles: a plucked string's shape falls by about 12 dB per octave.
    std::vector<float> burst (length);
    float firstPole = 0.0f, secondPole = 0.0f;

    for (auto& sample : burst)
    {
        firstPole = (1.0f - pole) * noise.next() + pole * firstPole;
        secondPole = (1.0f - pole) * firstPole + pole * secondPole;
        sample = secondPole;
    }

    // Plucking at a point cancels the overtones that have a node there: a feed-forward comb.
    const auto pickOffset = std::max<std::size_t> (1, (std::size_t) std::lround (pluck.pickPosition * (float) length));
    excitation.assign (length, 0.0f);

    for (std::size_t n = 0; n < length; ++n)
        excitation[n] = burst[n] - (n >= pickOffset ? burst[n - pickOffset] : 0.0f);

    double sum = 0.0;

    for (const auto sample : excitation)
        sum += sample;

    const auto mean = (float) (sum / (double) length);
    float peak = 0.0f;

    for (auto& sample : excitation)
    {
        sample -= mean;
        peak = std::max (peak, std::abs (sample));
    }

    if (peak > 0.0f)
        for (auto& sample : excitation)
            sample *= pluck.velocity / peak;
}

double PluckedString::loopGainFor (double decaySeconds) const
{
    const auto omega = twoPi * settings.frequencyHz / sampleRate;
    const auto d = (double) settings.damping;
    const auto lossAtFundamental = (1.0 - d) / std::sqrt (1.0 - 2.0 * d * std::cos (omega) + d * d);
    const auto perPeriod = std::pow (10.0, -sixtyDbInDecades / (settings.frequencyHz * decaySeconds));
    return std::min (highestLoopGain, perPeriod / lossAtFundamental);
}

double PluckedString::currentDelay() const
{
    const auto seconds = (double) samplesPlayed / sampleRate;

    if (settings.vibratoSemitones <= 0.0 || seconds <= settings.vibratoOnsetSeconds)
        return loopDelaySamples;

    const auto sinceOnset = seconds - settings.vibratoOnsetSeconds;
    const auto depth = settings.vibratoSemitones * std::min (1.0, sinceOnset / vibratoRampSeconds);
    const auto deviation = depth * std::sin (twoPi * settings.vibratoRateHz * sinceOnset);
    return loopDelaySamples * std::pow (2.0, -deviation / semitonesPerOctave);
}

float PluckedString::readDelayed (double delaySamples) const
{
    const auto mask = line.size() - 1;
    const auto whole = (std::size_t) delaySamples;
    const auto fraction = (float) (delaySamples - (double) whole);
    const auto newer = line[(writeIndex - whole) & mask];
    const auto older = line[(writeIndex - whole - 1) & mask];
    return newer + fraction * (older - newer);
}

float PluckedString::nextSample()
{
    const auto mask = line.size() - 1;
    const auto d = settings.damping;

    lossState = (1.0f - d) * readDelayed (currentDelay()) + d * lossState;
    loopGain += (loopGainTarget - loopGain) * gainGlide;

    const auto input = samplesPlayed < excitation.size() ? excitation[samplesPlayed] : 0.0f;
    const auto string = (float) loopGain * lossState + input;
    line[writeIndex] = string;

    // The pickup sees the difference of the waves passing its place: another comb.
    const auto pickup = string - line[(writeIndex - (std::size_t) pickupOffset) & mask];
    writeIndex = (writeIndex + 1) & mask;
    ++samplesPlayed;

    if (releasedSeconds >= 0.0)
        releasedSeconds += 1.0 / sampleRate;

    return pickup;
}

void PluckedString::release (double releaseSeconds)
{
    if (releasedSeconds >= 0.0)
        return;

    releasedSeconds = 0.0;
    releaseLength = releaseSeconds;
    loopGainTarget = loopGainFor (releaseSeconds);
}

bool PluckedString::hasFinished() const
{
    return releasedSeconds >= 0.0 && releasedSeconds >= releasesUntilFinished * releaseLength;
}
} // namespace emberlode_render
