// The engine stage: the bank of six oversamplers, the engine prepared at the oversampled rate,
// the switch of factor or filter kind on the audio thread (the old output fades out, the switch
// happens in silence, the new configuration's input fades in, every turn a glide), and the
// latency of each bank entry.
#include "amp_dsp/chain/EngineHost.h"
#include "support/RecordingEngine.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 48000.0;
constexpr juce::uint32 blockSize = 512;

std::vector<float> testSignal (size_t length)
{
    std::vector<float> signal (length);

    for (size_t i = 0; i < length; ++i)
        signal[i] = 0.5f * std::sin (0.05f * (float) i) + 0.2f * std::sin (0.31f * (float) i);

    return signal;
}

/** Processes a mono signal through the host in one block and returns the output. */
std::vector<float> processMono (amp_dsp::EngineHost& host, std::vector<float> signal)
{
    float* channel = signal.data();
    host.process (juce::dsp::AudioBlock<float> (&channel, 1, signal.size()));
    return signal;
}

/** A lone oversampler of the kind the bank holds for a choice, prepared as the bank prepares it. */
std::unique_ptr<juce::dsp::Oversampling<float>> independentOversampler (int mode, int factor)
{
    const auto type = mode == 0 ? juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR
                                : juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple;
    auto oversampler = std::make_unique<juce::dsp::Oversampling<float>> (1, (size_t) factor + 1, type, true, false);
    oversampler->initProcessing (blockSize);
    return oversampler;
}

/** A mono signal up and down through a lone minimum-phase oversampler with nothing between: what
    a pass-through engine at that factor gives when no fade touches it. */
std::vector<float> throughOversamplerAlone (int factor, std::vector<float> signal)
{
    const auto oversampler = independentOversampler (0, factor);
    float* channel = signal.data();
    juce::dsp::AudioBlock<float> block (&channel, 1, signal.size());
    oversampler->processSamplesUp (block);
    oversampler->processSamplesDown (block);
    return signal;
}

struct Prepared
{
    explicit Prepared (int factor, int mode = 0, double sampleRate = rate)
    {
        host.setEngine (&engine);
        host.requestFactor (factor);
        host.requestMode (mode);
        host.prepare ({ sampleRate, blockSize, 1 });
    }

    emberlode_test::RecordingEngine engine;
    amp_dsp::EngineHost host;
};

TEST (EngineHost, PreparesTheEngineAtTheOversampledRate)
{
    const std::pair<int, double> cases[] = { { 0, 2.0 }, { 1, 4.0 }, { 2, 8.0 } };

    for (const auto& [factor, multiple] : cases)
    {
        Prepared prepared (factor);
        EXPECT_DOUBLE_EQ (prepared.engine.lastSpec.sampleRate, rate * multiple);
        EXPECT_EQ (prepared.engine.lastSpec.maximumBlockSize, (juce::uint32) (blockSize * multiple));
        EXPECT_EQ (prepared.engine.lastSpec.numChannels, 1u);

        processMono (prepared.host, testSignal (blockSize));
        EXPECT_EQ (prepared.engine.lastBlockSamples, (size_t) (blockSize * multiple));
    }
}

/** The ramps' gain after `step` of `length` samples on the way up: a raised cosine. */
float raisedCosine (size_t step, size_t length)
{
    return (float) (0.5 * (1.0 - std::cos (juce::MathConstants<double>::pi * (double) step / (double) length)));
}

TEST (EngineHost, SwitchFadesTheOldOutputOutAndTheNewInputIn)
{
    // With a pass-through engine the two configurations differ only in their oversamplers. The
    // subject runs at 4x, is asked for 8x, and must give: the 4x output faded out to silence over
    // 5 ms, then what a freshly prepared 8x host gives for the input faded in over 5 ms.
    Prepared oldReference (1);
    Prepared newReference (2);
    Prepared switched (1);
    const auto warmUp = testSignal (blockSize);
    processMono (oldReference.host, warmUp);
    processMono (switched.host, warmUp);

    const auto fadeLength = (size_t) std::floor (rate * 0.005); // 240 samples
    const auto signal = testSignal (blockSize);
    const auto oldOutput = processMono (oldReference.host, signal);
    auto fadedIn = std::vector<float> (signal.begin() + (long) fadeLength, signal.end());

    for (size_t i = 0; i < fadedIn.size(); ++i)
        fadedIn[i] *= i < fadeLength ? raisedCosine (i + 1, fadeLength) : 1.0f;

    const auto newOutput = processMono (newReference.host, fadedIn);

    switched.host.requestFactor (2);
    const auto output = processMono (switched.host, signal);
    EXPECT_EQ (switched.host.getActiveFactor(), 2);
    EXPECT_DOUBLE_EQ (switched.engine.lastSpec.sampleRate, 8.0 * rate);

    for (size_t i = 0; i < fadeLength; ++i)
        ASSERT_NEAR (output[i], oldOutput[i] * raisedCosine (fadeLength - 1 - i, fadeLength), 1.0e-6f) << i;

    EXPECT_EQ (output[fadeLength - 1], 0.0f);

    for (size_t i = fadeLength; i < blockSize; ++i)
        ASSERT_NEAR (output[i], newOutput[i - fadeLength], 1.0e-6f) << i;
}

TEST (EngineHost, FadeSpansBlocksAndHasAFloorOfThirtyTwoSamples)
{
    Prepared prepared (1, 0, 2000.0); // 5 ms would be 10 samples
    const auto preparesBefore = prepared.engine.prepareCount;
    prepared.host.requestMode (1);

    std::vector<float> ones (20, 1.0f);
    processMono (prepared.host, ones);
    EXPECT_EQ (prepared.host.getActiveMode(), 0);
    EXPECT_EQ (prepared.host.samplesUntilSwitch(), std::optional<size_t> (12));

    const auto output = processMono (prepared.host, ones);
    EXPECT_EQ (prepared.host.getActiveMode(), 1);
    EXPECT_EQ (prepared.engine.prepareCount, preparesBefore + 1);
    EXPECT_EQ (output[11], 0.0f);
}

/** Constant input through a pass-through engine: the output is the gain envelope itself, so a cut
    shows as a step of about 1. */
TEST (EngineHost, EveryTurnOfASwitchIsAGlide)
{
    struct Request
    {
        int atSample, factor, mode;
    };

    struct Case
    {
        const char* name;
        std::vector<Request> requests;
        int finalFactor, finalMode, switches;
    };

    const Case cases[] = {
        { "one change", { { 0, 2, 0 } }, 2, 0, 1 },
        { "taken back while fading out", { { 0, 2, 0 }, { 100, 1, 0 } }, 1, 0, 0 },
        { "taken back when nearly silent", { { 0, 0, 1 }, { 236, 1, 0 } }, 1, 0, 0 },
        { "another change while fading in", { { 0, 2, 0 }, { 300, 0, 1 } }, 0, 1, 2 },
        { "back to the start while fading in", { { 0, 2, 0 }, { 400, 1, 0 } }, 1, 0, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Prepared prepared (1);
        const auto preparesBefore = prepared.engine.prepareCount;
        processMono (prepared.host, std::vector<float> (blockSize, 1.0f));

        // Short blocks, so each request lands where the case says.
        constexpr int piece = 4;
        auto previous = 1.0f;
        auto largestStep = 0.0f;

        for (int start = 0; start < 4 * (int) blockSize; start += piece)
        {
            for (const auto& request : c.requests)
            {
                if (request.atSample == start)
                {
                    prepared.host.requestFactor (request.factor);
                    prepared.host.requestMode (request.mode);
                }
            }

            for (const auto sample : processMono (prepared.host, std::vector<float> (piece, 1.0f)))
            {
                largestStep = std::max (largestStep, std::abs (sample - previous));
                previous = sample;
            }
        }

        EXPECT_LT (largestStep, 0.02f);
        EXPECT_NEAR (previous, 1.0f, 1.0e-3f);
        EXPECT_EQ (prepared.host.getActiveFactor(), c.finalFactor);
        EXPECT_EQ (prepared.host.getActiveMode(), c.finalMode);
        EXPECT_EQ (prepared.engine.prepareCount, preparesBefore + c.switches);
    }
}

TEST (EngineHost, NoFadeAfterPrepareOrResetAndNoSwitchWithoutAChange)
{
    // Against a lone oversampler, not another host: a fade that every host made would show.
    Prepared prepared (1);
    const auto preparesBefore = prepared.engine.prepareCount;
    const auto signal = testSignal (blockSize);
    EXPECT_EQ (processMono (prepared.host, signal), throughOversamplerAlone (1, signal));
    EXPECT_EQ (prepared.engine.prepareCount, preparesBefore);

    // A reset in the middle of a fade-in (as releaseResources makes it) leaves nothing of the fade.
    prepared.host.requestFactor (0);
    processMono (prepared.host, testSignal (300));
    ASSERT_EQ (prepared.host.getActiveFactor(), 0);
    prepared.host.reset();
    EXPECT_EQ (processMono (prepared.host, signal), throughOversamplerAlone (0, signal));
}

TEST (EngineHost, LatencyOfEachEntryIsItsOversamplersRounded)
{
    Prepared prepared (1);

    for (int mode = 0; mode < amp_dsp::EngineHost::modeCount; ++mode)
    {
        for (int factor = 0; factor < amp_dsp::EngineHost::factorCount; ++factor)
        {
            const auto expected = (int) std::lround (independentOversampler (mode, factor)->getLatencyInSamples());

            EXPECT_EQ (prepared.host.latencySamplesFor (mode, factor), expected) << mode << " " << factor;
        }
    }

    EXPECT_EQ (prepared.host.latencySamplesFor (2, 0), 0);
    EXPECT_EQ (prepared.host.latencySamplesFor (0, -1), 0);
}

TEST (EngineHost, WithoutEngineOrBankTheSignalPassesUnprocessed)
{
    amp_dsp::EngineHost unprepared;
    emberlode_test::RecordingEngine engine;
    unprepared.setEngine (&engine);
    const auto signal = testSignal (64);
    EXPECT_EQ (processMono (unprepared, signal), signal);
    EXPECT_EQ (engine.processedSamples, 0u);

    amp_dsp::EngineHost engineless;
    engineless.prepare ({ rate, blockSize, 1 });
    EXPECT_EQ (processMono (engineless, signal), signal);
}
} // namespace
