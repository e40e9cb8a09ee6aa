// A built-in cabinet changed by host automation while a tone sustains, heard through the whole
// plug-in: compared with steady renders of the old and the new cabinet, the change adds no click
// (no sample-to-sample step much above theirs), no burst of high frequencies and no swell in
// level, for either slot and for small and large blocks; once it is over the output is the new
// cabinet's steady sound, clearly not the old one's.
#include "plugin/TarnelAmpProcessor.h"
#include "tests/render/PowerSpectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
using Slot = amp_dsp::DualIRLoader::Slot;

constexpr double rate = 48000.0;
constexpr double toneHz = 220.18; // a period of 218 samples
constexpr int tonePeriod = 218;
constexpr float toneLevel = 0.01f; // -40 dBFS
constexpr int changeAt = 48000; // 1.0 s
constexpr int renderLength = 72000;
constexpr int analysisLength = 12000; // from the change: the worker's load, the swap and some of the new sound
constexpr int settledFrom = changeAt + 18000; // long after any swap has ended
constexpr int spectrumSegment = 1024;
constexpr double highBandHz = 8000.0;
constexpr int levelWindow = tonePeriod; // one period: constant for a steady tone

struct SwapCase
{
    Slot slot;
    int from;
    int to;
    int blockSize;
};

const char* stockParameterOf (Slot slot) { return slot == Slot::A ? "ir_a_stock" : "ir_b_stock"; }

void setParameter (TarnelAmpProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

bool waitUntil (const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);

    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    return true;
}

/** Channel 0 of the tone through the plug-in, with the slot heard alone. The render does not
    depend on the worker's timing: it starts once both slots' first responses wait, and after the
    change it waits for the new response before the next block, which then takes it. With no
    change (to < 0) it is the steady sound of `from`. */
std::vector<float> render (const SwapCase& c, int startIndex, int changeTo)
{
    TarnelAmpProcessor processor;
    auto& cabinet = processor.chain.cabinet;
    setParameter (processor, "ir_blend", c.slot == Slot::A ? 0.0f : 1.0f);
    setParameter (processor, stockParameterOf (c.slot), (float) startIndex);
    processor.prepareToPlay (rate, c.blockSize);
    EXPECT_TRUE (waitUntil ([&] { return cabinet.isResponseWaiting (Slot::A) && cabinet.isResponseWaiting (Slot::B); }));

    juce::AudioBuffer<float> buffer (2, c.blockSize);
    juce::MidiBuffer midi;
    std::vector<float> out;

    for (auto start = 0; start < renderLength; start += c.blockSize)
    {
        for (auto i = 0; i < c.blockSize; ++i)
        {
            const auto phase = juce::MathConstants<double>::twoPi * toneHz * (double) (start + i) / rate;
            buffer.setSample (0, i, toneLevel * (float) std::sin (phase));
            buffer.setSample (1, i, buffer.getSample (0, i));
        }

        const auto changesHere = changeTo >= 0 && start <= changeAt && changeAt < start + c.blockSize;

        if (changesHere)
            setParameter (processor, stockParameterOf (c.slot), (float) changeTo); // on the audio thread, as automation

        processor.processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + c.blockSize);

        if (changesHere)
        {
            EXPECT_TRUE (waitUntil ([&] { return cabinet.isResponseWaiting (c.slot); }));
        }
    }

    out.resize (renderLength);
    return out;
}

float largestStep (const std::vector<float>& signal, int from, int length)
{
    auto largest = 0.0f;

    for (auto n = from + 1; n < from + length; ++n)
        largest = std::max (largest, std::abs (signal[(size_t) n] - signal[(size_t) (n - 1)]));

    return largest;
}

/** The most energy above 8 kHz in any one short segment: a click is a short burst. */
double largestHighBandEnergy (const std::vector<float>& signal, int from, int length)
{
    const auto firstBin = (size_t) std::ceil (highBandHz / rate * spectrumSegment);
    auto largest = 0.0;

    for (auto start = from; start + spectrumSegment <= from + length; start += spectrumSegment / 4)
    {
        const auto power = render_test::powerSpectrum (signal, (size_t) start, spectrumSegment, spectrumSegment);
        double sum = 0.0;

        for (auto bin = firstBin; bin < power.size(); ++bin)
            sum += power[bin];

        largest = std::max (largest, sum);
    }

    return largest;
}

double rmsAround (const std::vector<float>& signal, int start)
{
    double sum = 0.0;

    for (auto n = start; n < start + levelWindow; ++n)
        sum += (double) signal[(size_t) n] * signal[(size_t) n];

    return std::sqrt (sum / levelWindow);
}

double decibels (double ratio) { return 20.0 * std::log10 (ratio); }

TEST (TarnelAmpCabinetSwap, AnAutomatedStockChangeNeitherClicksNorSwells)
{
    const SwapCase cases[] = {
        { Slot::A, 1, 2, 512 },
        { Slot::B, 0, 1, 512 },
        { Slot::A, 2, 0, 64 },
        { Slot::B, 2, 1, 2048 },
    };

    for (const auto& c : cases)
    {
        const auto label = juce::String ("slot ") + (c.slot == Slot::A ? "A " : "B ") + juce::String (c.from) + " to "
                           + juce::String (c.to) + ", block " + juce::String (c.blockSize);
        SCOPED_TRACE (label);
        const auto before = render (c, c.from, -1);
        const auto after = render (c, c.to, -1);
        const auto swapped = render (c, c.from, c.to);

        // Until the change, the same sound as the old cabinet's.
        for (auto n = 0; n < changeAt; ++n)
            ASSERT_EQ (swapped[(size_t) n], before[(size_t) n]) << "sample " << n;

        const auto steadyStep = std::max (largestStep (before, changeAt, analysisLength), largestStep (after, changeAt, analysisLength));
        const auto swapStep = largestStep (swapped, changeAt, analysisLength);
        const auto steadyHigh = std::max (largestHighBandEnergy (before, changeAt, analysisLength), largestHighBandEnergy (after, changeAt, analysisLength));
        const auto swapHigh = largestHighBandEnergy (swapped, changeAt, analysisLength);
        auto worstSwellDb = -100.0;

        for (auto n = changeAt; n + levelWindow <= changeAt + analysisLength; n += tonePeriod / 4)
        {
            const auto steadyRms = std::max (rmsAround (before, n), rmsAround (after, n));
            worstSwellDb = std::max (worstSwellDb, decibels (rmsAround (swapped, n) / steadyRms));
        }

        std::printf ("%s: largest step %.3f x steady, above 8 kHz %+.1f dB, level at most %+.2f dB over the louder steady sound\n",
                     label.toRawUTF8(),
                     swapStep / steadyStep,
                     10.0 * std::log10 (swapHigh / steadyHigh),
                     worstSwellDb);

        EXPECT_LE (swapStep, 1.3f * steadyStep);
        EXPECT_LE (swapHigh, 100.0 * steadyHigh); // 20 dB
        EXPECT_LE (worstSwellDb, 0.5);

        auto largestDifference = 0.0f, largestAfter = 0.0f, cabinetsDiffer = 0.0f;

        for (auto n = settledFrom; n < renderLength; ++n)
        {
            largestDifference = std::max (largestDifference, std::abs (swapped[(size_t) n] - after[(size_t) n]));
            largestAfter = std::max (largestAfter, std::abs (after[(size_t) n]));
            cabinetsDiffer = std::max (cabinetsDiffer, std::abs (before[(size_t) n] - after[(size_t) n]));
        }

        EXPECT_LT (largestDifference, 1.0e-4f * largestAfter) << "once over, the new cabinet's steady sound";
        // Were the change never heard, every figure above would hold with the old cabinet playing on.
        EXPECT_GT (cabinetsDiffer, 0.1f * largestAfter) << "the two cabinets sound alike";
    }
}
} // namespace
