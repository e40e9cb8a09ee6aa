// A change of "os_factor" or "os_mode" during playback is heard as a short smooth dip, never as a
// click: for every pair of factors and for the filter kind, a sustained quiet tone through the
// whole plug-in, switched by automation, has no larger sample-to-sample step and not much more
// energy above 8 kHz than steady renders at the settings before and after, and ends on the new
// setting's steady sound.
#include "plugin/TarnelAmpProcessor.h"

#include "ClickMetrics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr double toneHz = 220.18;
constexpr float toneLevelDb = -40.0f;
constexpr int changeBlock = (int) rate / blockSize; // the block holding the 1 s mark
constexpr int changeSample = changeBlock * blockSize;
constexpr int analysedSamples = (int) (0.1 * rate); // the whole switch and the cabinet's tail
constexpr int totalBlocks = changeBlock + analysedSamples / blockSize + 2;
constexpr double highBandHz = 8000.0;
constexpr int highBandOrder = 8;

constexpr std::size_t settledSamples = 1024; // the end of the render, after the dip
constexpr double largestStepRatio = 1.3;
constexpr double largestHighBandRiseDb = 20.0;

/** An oversampling choice as the two parameters' item indices. */
struct Setting
{
    int factor; // "os_factor": 2x, 4x, 8x
    int mode; // "os_mode": IIR, linear phase (FIR)
};

std::string describe (Setting s) { return juce::String (2 << s.factor).toStdString() + "x " + (s.mode == 0 ? "IIR" : "FIR"); }

void setChoice (TarnelAmpProcessor& processor, const char* id, int item)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) item));
}

void select (TarnelAmpProcessor& processor, Setting setting)
{
    setChoice (processor, "os_factor", setting.factor);
    setChoice (processor, "os_mode", setting.mode);
}

/** Waits until the cabinet's worker has installed slot A's response (an impulse then no longer
    comes out unchanged), then clears all signal state so that every render starts alike. */
void waitForCabinet (TarnelAmpProcessor& processor)
{
    juce::AudioBuffer<float> probe (2, blockSize);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    auto installed = false;

    while (! installed && std::chrono::steady_clock::now() < deadline)
    {
        probe.clear();
        probe.setSample (0, 0, 1.0f);
        probe.setSample (1, 0, 1.0f);
        juce::dsp::AudioBlock<float> block (probe);
        processor.chain.cabinet.process (block);
        installed = std::abs (probe.getSample (0, 0) - 1.0f) > 1.0e-4f || std::abs (probe.getSample (0, 1)) > 1.0e-4f;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    ASSERT_TRUE (installed);

    // Past the crossfade to the installed response.
    for (int block = 0; block < 100; ++block)
    {
        probe.clear();
        juce::dsp::AudioBlock<float> audio (probe);
        processor.chain.cabinet.process (audio);
    }

    processor.releaseResources();
}

/** Left output of the tone through the plug-in prepared at `from`, automated to `to` at 1 s. */
std::vector<float> render (Setting from, Setting to)
{
    TarnelAmpProcessor processor;
    select (processor, from);
    processor.prepareToPlay (rate, blockSize);
    waitForCabinet (processor);

    const auto amplitude = juce::Decibels::decibelsToGain (toneLevelDb);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    std::vector<float> output;

    for (int block = 0; block < totalBlocks; ++block)
    {
        if (block == changeBlock)
            select (processor, to);

        for (int i = 0; i < blockSize; ++i)
        {
            const auto t = (double) (block * blockSize + i) / rate;
            const auto sample = (float) (amplitude * std::sin (juce::MathConstants<double>::twoPi * toneHz * t));
            buffer.setSample (0, i, sample);
            buffer.setSample (1, i, sample);
        }

        processor.processBlock (buffer, midi);
        output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }

    return output;
}

double largestStepAfterChange (const std::vector<float>& signal)
{
    double largest = 0.0;

    for (int i = changeSample; i < changeSample + analysedSamples; ++i)
        largest = std::max (largest, (double) std::abs (signal[(size_t) i] - signal[(size_t) i - 1]));

    return largest;
}

/** Energy above 8 kHz after the change: a steep high-pass run from the start, so it has settled
    on the tone long before, and summed over the analysed stretch. */
double highBandEnergyAfterChange (const std::vector<float>& signal)
{
    auto stages = juce::dsp::FilterDesign<double>::designIIRHighpassHighOrderButterworthMethod (highBandHz, rate, highBandOrder);
    std::vector<juce::dsp::IIR::Filter<double>> filters;

    for (auto& coefficients : stages)
        filters.emplace_back (coefficients);

    double energy = 0.0;

    for (int i = 0; i < changeSample + analysedSamples; ++i)
    {
        auto sample = (double) signal[(size_t) i];

        for (auto& filter : filters)
            sample = filter.processSample (sample);

        if (i >= changeSample)
            energy += sample * sample;
    }

    return energy;
}

TEST (TarnelAmpOversamplingSwitch, EveryChangeIsASmoothDipNotAClick)
{
    std::vector<std::pair<Setting, Setting>> changes;

    for (int mode = 0; mode < 2; ++mode)
        for (int from = 0; from < 3; ++from)
            for (int to = 0; to < 3; ++to)
                if (from != to)
                    changes.push_back ({ { from, mode }, { to, mode } });

    for (int factor = 0; factor < 3; ++factor)
    {
        changes.push_back ({ { factor, 0 }, { factor, 1 } });
        changes.push_back ({ { factor, 1 }, { factor, 0 } });
    }

    for (const auto& [from, to] : changes)
    {
        SCOPED_TRACE (describe (from) + " -> " + describe (to));
        const auto before = render (from, from);
        const auto after = render (to, to);
        const auto switched = render (from, to);

        const auto steadyStep = std::max (largestStepAfterChange (before), largestStepAfterChange (after));
        const auto steadyHighBand = std::max (highBandEnergyAfterChange (before), highBandEnergyAfterChange (after));
        const auto stepRatio = largestStepAfterChange (switched) / steadyStep;
        const auto highBandRiseDb = 10.0 * std::log10 (highBandEnergyAfterChange (switched) / steadyHighBand);
        const auto end = switched.size();
        const auto settledDifference = emberlode_render::relativeDifference (switched, after, end - settledSamples, end);
        const auto steadyDifference = emberlode_render::relativeDifference (before, after, end - settledSamples, end);
        std::printf ("%s -> %s: step ratio %.2f, energy above 8 kHz %+.1f dB, settled difference %.2g of the settings' %.2g\n",
                     describe (from).c_str(), describe (to).c_str(), stepRatio, highBandRiseDb, settledDifference, steadyDifference);

        EXPECT_LE (stepRatio, largestStepRatio);
        EXPECT_LE (highBandRiseDb, largestHighBandRiseDb);
        // A change that is never made would meet both limits: the render must end on the new
        // setting's steady sound, far closer to it than the two settings are to each other.
        EXPECT_LT (settledDifference, 0.05 * steadyDifference);
    }
}
} // namespace
