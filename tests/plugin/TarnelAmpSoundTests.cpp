// The amplifier as a guitarist hears it through the whole plug-in at its default settings: a
// guitar-like signal at -12 dBFS comes out finite and clearly distorted, the two preamp channels
// differ in level and colour, and the supply sags (the editor's "B+ SAG") under a loud input and
// recovers after it.
#include "plugin/TarnelAmpProcessor.h"

#include <gtest/gtest.h>

#include <complex>
#include <thread>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr double fundamentalHz = 187.5; // a whole number of cycles in the analysis window

/** A plucked-string-like test tone: a fundamental with falling partials, at the given peak. */
float guitarLikeSample (int index, float peak)
{
    const auto t = (double) index / rate;
    double value = 0.0;

    for (int partial = 1; partial <= 6; ++partial)
        value += std::sin (juce::MathConstants<double>::twoPi * fundamentalHz * partial * t) / (partial * partial);

    constexpr double partialsPeak = 1.35; // the sum's largest magnitude, measured
    return (float) (peak * value / partialsPeak);
}

struct Render
{
    std::vector<float> left;
    float lastSagDb = 0.0f;
};

Render render (TarnelAmpProcessor& processor, int blocks, float peak)
{
    processor.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    Render result;

    for (int block = 0; block < blocks; ++block)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, guitarLikeSample (block * blockSize + i, peak));

        processor.processBlock (buffer, midi);
        result.left.insert (result.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        result.lastSagDb = processor.sagDb.load();
    }

    return result;
}

/** Power at a frequency over the last second of the signal (a single DFT bin). */
double powerAt (const std::vector<float>& signal, double frequency)
{
    const auto window = (size_t) rate;
    std::complex<double> sum;

    for (size_t i = signal.size() - window; i < signal.size(); ++i)
        sum += (double) signal[i] * std::polar (1.0, -juce::MathConstants<double>::twoPi * frequency * (double) i / rate);

    return std::norm (sum) / (double) (window * window);
}

double rmsDb (const std::vector<float>& signal)
{
    double sum = 0.0;
    const auto window = (size_t) rate;

    for (size_t i = signal.size() - window; i < signal.size(); ++i)
        sum += (double) signal[i] * signal[i];

    return 10.0 * std::log10 (sum / (double) window);
}

/** Power of the partials the input does not have (7 to 20), against its fundamental, in dB. */
double newPartialsDb (const std::vector<float>& signal)
{
    double added = 0.0;

    for (int partial = 7; partial <= 20; ++partial)
        added += powerAt (signal, fundamentalHz * partial);

    return 10.0 * std::log10 (added / powerAt (signal, fundamentalHz));
}

/** Brightness: the power-weighted mean partial number of the first twenty. */
double spectralCentroid (const std::vector<float>& signal)
{
    double weighted = 0.0, total = 0.0;

    for (int partial = 1; partial <= 20; ++partial)
    {
        const auto power = powerAt (signal, fundamentalHz * partial);
        weighted += partial * power;
        total += power;
    }

    return weighted / total;
}

void selectChannel (TarnelAmpProcessor& processor, int item)
{
    processor.apvts.getParameter ("tarnel_channel")->setValueNotifyingHost ((float) item);
}

constexpr int twoSeconds = (int) (2 * rate / blockSize);

TEST (TarnelAmpSound, GuitarAtMinusTwelveDecibelsComesOutFiniteAndDistorted)
{
    TarnelAmpProcessor processor;
    const auto output = render (processor, twoSeconds, juce::Decibels::decibelsToGain (-12.0f));

    EXPECT_TRUE (std::all_of (output.left.begin(), output.left.end(), [] (float s) { return std::isfinite (s); }));
    EXPECT_GT (rmsDb (output.left), -40.0);

    // The input has partials 1 to 6 only; the amplifier adds strong higher ones.
    EXPECT_GT (newPartialsDb (output.left), -30.0);
}

TEST (TarnelAmpSound, ThePreampChannelsDifferInLevelAndColour)
{
    TarnelAmpProcessor pentode, dualTriode;
    selectChannel (pentode, 0);
    selectChannel (dualTriode, 1);
    const auto peak = juce::Decibels::decibelsToGain (-12.0f);
    const auto fromPentode = render (pentode, twoSeconds, peak);
    const auto fromDualTriode = render (dualTriode, twoSeconds, peak);

    const auto levelDifference = std::abs (rmsDb (fromPentode.left) - rmsDb (fromDualTriode.left));
    const auto colourRatio = spectralCentroid (fromPentode.left) / spectralCentroid (fromDualTriode.left);
    std::printf ("Pentode %.1f dB, centroid %.2f; Dual Triode %.1f dB, centroid %.2f\n", rmsDb (fromPentode.left),
                 spectralCentroid (fromPentode.left), rmsDb (fromDualTriode.left), spectralCentroid (fromDualTriode.left));

    EXPECT_GT (levelDifference, 0.5);
    EXPECT_GT (std::abs (colourRatio - 1.0), 0.05);
}

TEST (TarnelAmpSound, SupplySagsUnderALoudInputAndRecovers)
{
    TarnelAmpProcessor processor;
    const auto loud = render (processor, twoSeconds, 1.0f);
    EXPECT_LT (loud.lastSagDb, -0.5f);
    EXPECT_GE (loud.lastSagDb, juce::Decibels::gainToDecibels (0.55f) - 1.0e-3f);

    juce::AudioBuffer<float> silence (2, blockSize);
    juce::MidiBuffer midi;

    for (int block = 0; block < twoSeconds / 2; ++block)
    {
        silence.clear();
        processor.processBlock (silence, midi);
    }

    EXPECT_GT (processor.sagDb.load(), -0.01f);
}
} // namespace
