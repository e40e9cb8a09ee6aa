#pragma once

// One plucked guitar string: an extended Karplus-Strong loop (a delay line closed through a
// low-pass loss filter) excited by a filtered noise burst, heard through a pickup placed along
// the string.

#include <cstdint>
#include <vector>

namespace emberlode_render
{
/** How one note is played. Positions are fractions of the string length from the bridge. */
struct PluckSettings
{
    double frequencyHz = 110.0;
    float velocity = 0.8f; // 0..1, picking strength: level and brightness
    float attackBrightness = 1.0f; // 0..1, share of the pick's top end that reaches the string
    float pickPosition = 0.15f;
    float pickupPosition = 0.22f; // a neck pickup
    double decaySeconds = 3.0; // time for the fundamental to fall by 60 dB while fretted
    float damping = 0.15f; // 0..1, how much faster the overtones die than the fundamental
    double vibratoSemitones = 0.0; // peak pitch deviation
    double vibratoRateHz = 5.5;
    double vibratoOnsetSeconds = 0.5; // vibrato fades in after this time
    std::uint32_t noiseSeed = 1;
};

/** A single ringing string; renders one sample at a time. */
class PluckedString
{
public:
    /** Plucks the string at once with the given settings. */
    PluckedString (double sampleRate, const PluckSettings& settings);

    /** The next output sample of the pickup. */
    float nextSample();

    /** Lifts the fretting finger (or lays the palm on): the string dies within releaseSeconds. */
    void release (double releaseSeconds);

    /** True once a released string has decayed far below hearing. */
    bool hasFinished() const;

private:
    void fillExcitation (const PluckSettings& settings);
    float readDelayed (double delaySamples) const;
    double currentDelay() const;
    double loopGainFor (double decaySeconds) const;

    double sampleRate;
    PluckSettings settings;
    double loopDelaySamples = 0.0; // delay-line part of the period, the loss filter supplies the rest
    std::vector<float> line; // circular; its size is a power of two
    std::size_t writeIndex = 0;
    std::vector<float> excitation;
    std::size_t samplesPlayed = 0;
    int pickupOffset = 1;
    float lossState = 0.0f;
    double loopGain = 0.0;
    double loopGainTarget = 0.0;
    double gainGlide = 0.0;
    double releasedSeconds = -1.0; // negative while fretted
    double releaseLength = 0.0;
};
} // namespace emberlode_render
