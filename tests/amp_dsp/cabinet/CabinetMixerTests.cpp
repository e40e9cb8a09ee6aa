// Pins down the mix of slot A, slot B and the dry signal: blend 0, 1 and 0.5, the limits of the
// blend, straight-line glides of blend (20 ms), polarity of B (15 ms) and wet share (20 ms) at
// their whole-sample lengths, no restart for an unchanged target, targets taking effect at once
// before the first prepare and jumping there on prepare, the bypass giving the dry input exactly,
// and non-finite results written as 0.
#include "amp_dsp/cabinet/CabinetMixer.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
using amp_dsp::CabinetMixer;

/** Constant slot and dry signals, mixed sample by sample into one output channel. */
struct MixInputs
{
    float a;
    float b;
    float dry;

    std::vector<float> render (CabinetMixer& mixer, int numSamples) const
    {
        juce::AudioBuffer<float> slotA (1, numSamples), slotB (1, numSamples), dryBuffer (1, numSamples), output (1, numSamples);
        juce::FloatVectorOperations::fill (slotA.getWritePointer (0), a, numSamples);
        juce::FloatVectorOperations::fill (slotB.getWritePointer (0), b, numSamples);
        juce::FloatVectorOperations::fill (dryBuffer.getWritePointer (0), dry, numSamples);
        mixer.mix (juce::dsp::AudioBlock<const float> (slotA),
                   juce::dsp::AudioBlock<const float> (slotB),
                   juce::dsp::AudioBlock<const float> (dryBuffer),
                   juce::dsp::AudioBlock<float> (output));
        return { output.getReadPointer (0), output.getReadPointer (0) + numSamples };
    }
};

enum class Control
{
    blend,
    polarity,
    bypass
};

TEST (CabinetMixer, BlendsSlotAToSlotBInAmplitude)
{
    struct Case
    {
        float blend;
        float expected;
    };

    const Case cases[] = { { 0.0f, 0.25f }, { 1.0f, 0.75f }, { 0.5f, 0.5f }, { -3.0f, 0.25f }, { 7.0f, 0.75f } };

    for (const auto& c : cases)
    {
        CabinetMixer mixer; // unprepared: a target applies at once
        mixer.setBlend (c.blend);

        for (const auto sample : MixInputs { 0.25f, 0.75f, -1.0f }.render (mixer, 16))
            ASSERT_EQ (sample, c.expected) << "blend " << c.blend;
    }
}

TEST (CabinetMixer, EachControlGlidesAlongAStraightLineOverItsWholeSampleLength)
{
    struct Case
    {
        Control control;
        double sampleRate;
        int steps;
    };

    // floor (0.020 x rate) for blend and bypass, floor (0.015 x rate) for polarity.
    const Case cases[] = {
        { Control::blend, 48000.0, 960 },
        { Control::blend, 44100.0, 882 },
        { Control::polarity, 48000.0, 720 },
        { Control::polarity, 44100.0, 661 },
        { Control::bypass, 48000.0, 960 },
        { Control::bypass, 44100.0, 882 },
    };

    for (const auto& c : cases)
    {
        CabinetMixer mixer;
        mixer.prepare (c.sampleRate);

        // Inputs chosen so that the output is the gliding value itself.
        auto inputs = MixInputs { 0.0f, 1.0f, 0.0f };
        auto from = 0.0f, to = 1.0f;

        if (c.control == Control::blend)
        {
            mixer.setBlend (1.0f);
        }
        else if (c.control == Control::polarity)
        {
            mixer.setBlend (1.0f);
            mixer.prepare (c.sampleRate);
            mixer.setPhaseInvertB (true);
            from = 1.0f;
            to = -1.0f;
        }
        else
        {
            inputs = MixInputs { 1.0f, 0.0f, 0.0f };
            mixer.setBypassed (true);
            from = 1.0f;
            to = 0.0f;
        }

        const auto output = inputs.render (mixer, c.steps + 100);

        for (auto i = 0; i < c.steps; ++i)
        {
            const auto expected = from + (to - from) * (float) (i + 1) / (float) c.steps;
            ASSERT_NEAR (output[(size_t) i], expected, 1.0e-5f) << c.sampleRate << " Hz, sample " << i;
        }

        for (auto i = (size_t) c.steps - 1; i < output.size(); ++i)
            ASSERT_EQ (output[i], to) << c.sampleRate << " Hz, sample " << i;
    }
}

TEST (CabinetMixer, TheSameTargetAgainDoesNotRestartAGlide)
{
    CabinetMixer mixer;
    mixer.prepare (48000.0);
    mixer.setBlend (1.0f);
    const MixInputs inputs { 0.0f, 1.0f, 0.0f };
    inputs.render (mixer, 480);

    mixer.setBlend (1.0f);
    const auto rest = inputs.render (mixer, 480);

    EXPECT_EQ (rest.back(), 1.0f); // still the first glide, which ends at sample 960
    EXPECT_NEAR (rest.front(), 481.0f / 960.0f, 1.0e-5f);
}

TEST (CabinetMixer, PrepareLetsAMovingControlJumpToItsTarget)
{
    CabinetMixer mixer;
    mixer.prepare (48000.0);
    mixer.setBlend (1.0f);
    const MixInputs inputs { 0.0f, 1.0f, 0.0f };
    inputs.render (mixer, 100);

    mixer.prepare (44100.0);

    EXPECT_EQ (inputs.render (mixer, 1).front(), 1.0f);
}

TEST (CabinetMixer, BypassGivesTheDryInputExactly)
{
    CabinetMixer mixer;
    mixer.prepare (48000.0);
    mixer.setBlend (0.3f);
    mixer.setPhaseInvertB (true);
    mixer.setBypassed (true);

    static constexpr int numSamples = 2000; // beyond the 960-sample glide
    juce::Random random (7);
    juce::AudioBuffer<float> slotA (2, numSamples), slotB (2, numSamples), dry (2, numSamples), output (2, numSamples);

    for (auto* buffer : { &slotA, &slotB, &dry })
        for (auto channel = 0; channel < 2; ++channel)
            for (auto i = 0; i < numSamples; ++i)
                buffer->setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);

    mixer.mix (juce::dsp::AudioBlock<const float> (slotA),
               juce::dsp::AudioBlock<const float> (slotB),
               juce::dsp::AudioBlock<const float> (dry),
               juce::dsp::AudioBlock<float> (output));

    for (auto channel = 0; channel < 2; ++channel)
        for (auto i = 960; i < numSamples; ++i)
            ASSERT_EQ (output.getSample (channel, i), dry.getSample (channel, i)) << "channel " << channel << " sample " << i;
}

TEST (CabinetMixer, WritesNonFiniteResultsAsZero)
{
    const auto infinity = std::numeric_limits<float>::infinity();
    const MixInputs cases[] = { { infinity, 0.5f, 0.5f }, { 0.5f, -infinity, 0.5f }, { std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.5f } };

    for (const auto& inputs : cases)
    {
        CabinetMixer mixer;
        mixer.setBlend (0.5f);

        for (const auto sample : inputs.render (mixer, 4))
            ASSERT_EQ (sample, 0.0f) << inputs.a << ", " << inputs.b;
    }
}
} // namespace
