// The engine stage: the bank of six oversamplers, the engine prepared at the oversampled rate,
// the switch of factor or filter kind on the audio thread with its linear fade-in, and the
// latency of each bank entry.
#include "amp_ui/EngineHost.h"
#include "support/RecordingEngine.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 48000.0;
// The largest block announced to prepare, counted at the base rate; the tests on a prepared host
// send no more than this at once.
constexpr juce::uint32 blockSize = 512;

// Two tones whose sum stays within 0.7, so the signal is below full scale.
std::vector<float> testSignal (size_t length)
{
    std::vector<float> signal (length);

    for (size_t i = 0; i < length; ++i)
        signal[i] = 0.5f * std::sin (0.05f * (float) i) + 0.2f * std::sin (0.31f * (float) i);

    return signal;
}

/** Processes a mono signal through the host in one block and returns the output. */
std::vector<float> processMono (amp_ui::EngineHost& host, std::vector<float> signal)
{
    // The audio block only points at this vector's samples and the host overwrites them in place.
    // Because the signal was passed by value, the caller's copy stays intact for comparison.
    float* channel = signal.data();
    host.process (juce::dsp::AudioBlock<float> (&channel, 1, signal.size()));
    return signal;
}

struct Prepared
{
    explicit Prepared (int factor, int mode = 0)
    {
        // The engine and both requests are set before prepare, so the host starts directly in the
        // wanted bank entry and no switch is left pending.
        host.engine = &engine;
        host.requestedFactor = factor;
        host.requestedMode = mode;
        host.prepare ({ rate, blockSize, 1 });
    }

    // Declared before the host, so it is destroyed after it and the host's pointer stays valid for
    // the host's whole life.
    emberlode_test::RecordingEngine engine;
    amp_ui::EngineHost host;
};

TEST (EngineHost, PreparesTheEngineAtTheOversampledRate)
{
    // The factor is an index, not a multiple: index n means 2 to the power n + 1. Index 1 gives
    // 4x, so the engine is prepared at 192 kHz with blocks of 2048 samples.
    const std::pair<int, double> cases[] = { { 0, 2.0 }, { 1, 4.0 }, { 2, 8.0 } };

    for (const auto& [factor, multiple] : cases)
    {
        Prepared prepared (factor);
        EXPECT_DOUBLE_EQ (prepared.engine.lastSpec.sampleRate, rate * multiple);
        EXPECT_EQ (prepared.engine.lastSpec.maximumBlockSize, (juce::uint32) (blockSize * multiple));
        EXPECT_EQ (prepared.engine.lastSpec.numChannels, 1u);

        processMono (prepared.host, testSignal (blockSize));
        // The prepared size is only a maximum, so the block the engine really received is checked
        // as well.
        EXPECT_EQ (prepared.engine.lastBlockSamples, (size_t) (blockSize * multiple));
    }
}

TEST (EngineHost, SwitchFadesTheEngineOutputInLinearly)
{
    // Reference: a host prepared straight at 8x. Subject: prepared at 4x, then switched to 8x.
    // The newly selected oversampler is reset and the engine passes audio unchanged, so the two
    // outputs differ exactly by the fade gain.
    Prepared reference (2);
    Prepared switched (1);
    // Silence runs the 4x path once without putting any signal into it before the switch.
    processMono (switched.host, std::vector<float> (blockSize, 0.0f));

    // Setting the request changes nothing by itself; applyPendingSwitch makes it active, prepares
    // the engine again at the new rate and starts the fade.
    switched.host.requestedFactor = 2;
    switched.host.applyPendingSwitch();
    EXPECT_EQ (switched.host.activeFactor.load(), 2);
    EXPECT_DOUBLE_EQ (switched.engine.lastSpec.sampleRate, 8.0 * rate);

    const auto fadeLength = (size_t) std::floor (rate * 0.008); // 384 samples
    ASSERT_EQ (switched.host.switchFadeLength, (int) fadeLength);

    const auto signal = testSignal (blockSize);
    const auto expected = processMono (reference.host, signal);
    const auto faded = processMono (switched.host, signal);

    EXPECT_EQ (faded[0], 0.0f);

    for (size_t i = 0; i < blockSize; ++i)
    {
        // The gain climbs from 0 at sample 0 through 0.5 at sample 192 to 383/384 at sample 383,
        // and is exactly 1 from sample 384 on.
        const auto gain = i < fadeLength ? 1.0f - (float) (fadeLength - i) / (float) fadeLength : 1.0f;
        ASSERT_NEAR (faded[i], expected[i] * gain, 1.0e-6f) << i;
    }
}

TEST (EngineHost, FadeSpansBlocksAndHasAFloorOfThirtyTwoSamples)
{
    Prepared prepared (1);
    // Only the stored base rate is altered, to shorten the computed fade: 2000 * 0.008 is 16
    // samples, which the floor raises to 32. A change of filter kind alone is enough to trigger
    // the switch.
    prepared.host.baseSpec.sampleRate = 2000.0; // 8 ms would be 16 samples
    prepared.host.requestedMode = 1;
    prepared.host.applyPendingSwitch();
    EXPECT_EQ (prepared.host.switchFadeLength, 32);

    std::vector<float> ones (20, 1.0f);
    // Blocks of 20 samples split the fade: 32 - 20 leaves 12, and the second block uses those up
    // and stops at 0 instead of going to -8.
    processMono (prepared.host, ones);
    EXPECT_EQ (prepared.host.switchFadeRemaining, 12);
    processMono (prepared.host, ones);
    EXPECT_EQ (prepared.host.switchFadeRemaining, 0);
}

TEST (EngineHost, NoFadeAfterPrepareAndNoSwitchWithoutAChange)
{
    Prepared prepared (1);
    EXPECT_EQ (prepared.host.switchFadeRemaining, 0);
    const auto preparesBefore = prepared.engine.prepareCount;
    // The request already equals the active entry, so the call must neither prepare the engine
    // again nor start a fade.
    prepared.host.applyPendingSwitch();
    EXPECT_EQ (prepared.engine.prepareCount, preparesBefore);
    EXPECT_EQ (prepared.host.switchFadeRemaining, 0);
}

TEST (EngineHost, LatencyOfEachEntryIsItsOversamplersRounded)
{
    Prepared prepared (1);

    for (int mode = 0; mode < amp_ui::EngineHost::modeCount; ++mode)
    {
        for (int factor = 0; factor < amp_ui::EngineHost::factorCount; ++factor)
        {
            const auto type = mode == 0 ? juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR
                                        : juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple;
            // The second argument is the number of 2x stages, hence factor + 1. The last one
            // leaves integer latency off, so the reported latency can be fractional and needs the
            // rounding below.
            juce::dsp::Oversampling<float> independent (1, (size_t) factor + 1, type, true, false);
            independent.initProcessing (blockSize);
            const auto expected = (int) std::lround (independent.getLatencyInSamples());

            EXPECT_EQ (prepared.host.latencySamplesFor (mode, factor), expected) << mode << " " << factor;
        }
    }

    // An index outside the bank, past the end or negative, gives a latency of 0 instead of an
    // out-of-range access.
    EXPECT_EQ (prepared.host.latencySamplesFor (2, 0), 0);
    EXPECT_EQ (prepared.host.latencySamplesFor (0, -1), 0);
}

TEST (EngineHost, WithoutEngineOrBankTheSignalPassesUnprocessed)
{
    amp_ui::EngineHost unprepared;
    emberlode_test::RecordingEngine engine;
    unprepared.engine = &engine;
    const auto signal = testSignal (64);
    // Without prepare there is no oversampler to use: the samples come back bit for bit and the
    // engine is not called.
    EXPECT_EQ (processMono (unprepared, signal), signal);
    EXPECT_EQ (engine.processedSamples, 0u);

    amp_ui::EngineHost engineless;
    // Prepare has to accept a missing engine. The exact match shows that the oversampling filters
    // are skipped too, since a pass through them would alter the samples.
    engineless.prepare ({ rate, blockSize, 1 });
    EXPECT_EQ (processMono (engineless, signal), signal);
}
} // namespace
