/*
 * Synthesises the demo phrase: the score's notes become plucked strings, their sum passes through
 * a pickup filter, and the result is faded at the end and scaled to a fixed peak. The playing loop
 * walks the score once with a single index, so it relies on the notes being sorted by start time.
 * Each note's noise seed comes from its place in the score, which keeps the excitation repeatable.
 */
#include "GuitarDemo.h"

#include "DemoScore.h"
#include "PickupFilter.h"
#include "PluckedString.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace emberlode_render
{
namespace
{
constexpr double concertA = 440.0;
constexpr int concertANote = 69;
constexpr double semitonesPerOctave = 12.0;
constexpr float demoPeak = 0.5f; // -6 dBFS, a healthy DI level with headroom
constexpr double endFadeSeconds = 0.05;
constexpr std::uint32_t seedMultiplier = 2654435761u; // Knuth's multiplicative hash spreads the note seeds

struct Voicing
{
    double decaySeconds;
    double releaseSeconds;
    float damping;
    float pickPosition;
    float attackBrightness;
    double vibratoSemitones;
};

/** How each articulation sets up the string. */
Voicing voicingFor (Articulation articulation)
{
    switch (articulation)
    {
        case Articulation::palmMuted: return { 0.18, 0.04, 0.75f, 0.2f, 0.08f, 0.0 };
        case Articulation::sustained: return { 8.0, 0.12, 0.1f, 0.18f, 1.0f, 0.35 };
        case Articulation::open: break;
    }

    // Open notes leave the switch and end here.
    return { 6.0, 0.08, 0.12f, 0.14f, 1.0f, 0.0 };
}

// Equal temperament around A4: the open A string is note 45, 24 semitones below 69, so 440 * 2^-2
// gives 110 Hz.
double frequencyOf (const ScoreNote& note)
{
    const auto midiNote = openStringNote (note.string) + note.fret;
    return concertA * std::pow (2.0, (midiNote - concertANote) / semitonesPerOctave);
}

/** A note in progress: its string, when it stops and which guitar string it sounds on. */
struct SoundingNote
{
    PluckedString string;
    // Counted in samples from the start of the phrase, not of the note.
    std::size_t releaseAt;
    double releaseSeconds;
    int guitarString;
};

// Rounds instead of truncating, so that a product just below a whole number does not lose a
// sample; 0.012 s gives 576.
std::size_t toSamples (double seconds) { return (std::size_t) std::llround (seconds * demoSampleRate); }

PluckSettings pluckFor (const ScoreNote& note, const Voicing& voicing, std::uint32_t noiseSeed)
{
    PluckSettings pluck;
    pluck.frequencyHz = frequencyOf (note);
    pluck.velocity = note.velocity;
    pluck.attackBrightness = voicing.attackBrightness;
    pluck.pickPosition = voicing.pickPosition;
    pluck.decaySeconds = voicing.decaySeconds;
    pluck.damping = voicing.damping;
    pluck.vibratoSemitones = voicing.vibratoSemitones;
    pluck.noiseSeed = noiseSeed;
    return pluck;
}

/** The strings' mix, before the pickup's tone. */
std::vector<float> playScore (const std::vector<ScoreNote>& score, std::size_t length)
{
    std::vector<float> samples (length, 0.0f);
    std::vector<SoundingNote> sounding;
    std::size_t nextNote = 0;

    for (std::size_t n = 0; n < length; ++n)
    {
        // A loop, not a single test, because several notes may start on the same sample. A note
        // out of order would hold back those behind it.
        while (nextNote < score.size() && toSamples (score[nextNote].startSeconds) <= n)
        {
            const auto& note = score[nextNote];
            const auto voicing = voicingFor (note.articulation);

            // One string sounds one note: a new pluck stops the note ringing on it.
            for (auto& other : sounding)
                if (other.guitarString == note.string)
                    other.string.release (voicing.releaseSeconds);

            // Counting from 1 keeps the first note's seed from being zero; the unsigned product
            // wraps round at 32 bits.
            const auto seed = (std::uint32_t) (nextNote + 1) * seedMultiplier;
            sounding.push_back ({ PluckedString (demoSampleRate, pluckFor (note, voicing, seed)),
                                  toSamples (note.startSeconds + note.durationSeconds), voicing.releaseSeconds, note.string });
            ++nextNote;
        }

        for (auto& note : sounding)
        {
            // This holds on every sample from the note's end until the string has finished, so
            // release must tolerate repeated calls.
            if (n >= note.releaseAt)
                note.string.release (note.releaseSeconds);

            samples[n] += note.string.nextSample();
        }

        // A released string stays in the mix until it reports that it has finished; erasing it at
        // its release would cut off the tail.
        sounding.erase (std::remove_if (sounding.begin(), sounding.end(), [] (const SoundingNote& note) { return note.string.hasFinished(); }),
                        sounding.end());
    }

    return samples;
}

// Works backwards from the last sample, which is multiplied by 0. With 2400 samples of fade, the
// one 1200 before the last is halved. The fade shrinks to fit a shorter buffer.
void fadeOutEnd (std::vector<float>& samples)
{
    const auto fadeLength = std::min (samples.size(), toSamples (endFadeSeconds));

    for (std::size_t index = 0; index < fadeLength; ++index)
        samples[samples.size() - 1 - index] *= (float) index / (float) fadeLength;
}

void normalisePeak (std::vector<float>& samples, float targetPeak)
{
    float peak = 0.0f;

    for (const auto sample : samples)
        peak = std::max (peak, std::abs (sample));

    // Silence is left alone, as scaling it would divide by zero.
    if (peak > 0.0f)
        for (auto& sample : samples)
            sample *= targetPeak / peak;
}
} // namespace

std::vector<float> renderGuitarDemo()
{
    auto samples = playScore (demoScore(), toSamples (demoPhraseSeconds));
    PickupFilter pickup (demoSampleRate);

    for (auto& sample : samples)
        sample = pickup.process (sample);

    // The peak is measured last because both the filter and the fade can change it.
    fadeOutEnd (samples);
    normalisePeak (samples, demoPeak);
    return samples;
}
} // namespace emberlode_render
