// A mono input on a stereo output: both output channels are, sample for sample, what a stereo
// instance gives for the same signal on both of its inputs, at every oversampling choice, with
// the cabinet loaded and a control moving, whatever the host left in the second channel.
#include "plugin/TarnelAmpProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int blocks = 40;
constexpr int gainMoveBlock = 15;

float pluckedSample (int index)
{
    const auto t = (double) index / rate;
    const auto decay = std::exp (-4.0 * std::fmod (t, 0.25)); // a pluck every quarter second
    return (float) (0.6 * decay * (std::sin (juce::MathConstants<double>::twoPi * 110.0 * t) + 0.4 * std::sin (juce::MathConstants<double>::twoPi * 277.0 * t)));
}

/** The instance on the given input layout, stereo out, offline: a cabinet request is installed
    before the next block, so that two instances hear their cabinets from the same block. */
std::unique_ptr<TarnelAmpProcessor> instanceWithInput (const juce::AudioChannelSet& input, int factor, int mode)
{
    auto processor = std::make_unique<TarnelAmpProcessor>();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor->setBusesLayout (layout));
    processor->setNonRealtime (true);
    processor->apvts.getParameter ("os_factor")->setValueNotifyingHost ((float) factor / 2.0f);
    processor->apvts.getParameter ("os_mode")->setValueNotifyingHost ((float) mode);
    processor->prepareToPlay (rate, blockSize);
    return processor;
}

TEST (TarnelAmpMonoLayout, AMonoInputSoundsAsTheSameSignalOnBothStereoInputs)
{
    for (int factor = 0; factor < 3; ++factor)
    {
        for (int mode = 0; mode < 2; ++mode)
        {
            SCOPED_TRACE ("factor " + std::to_string (factor) + ", mode " + std::to_string (mode));
            auto mono = instanceWithInput (juce::AudioChannelSet::mono(), factor, mode);
            auto stereo = instanceWithInput (juce::AudioChannelSet::stereo(), factor, mode);
            juce::AudioBuffer<float> monoBuffer (2, blockSize), stereoBuffer (2, blockSize);
            juce::MidiBuffer midi;
            double loudest = 0.0;

            for (int block = 0; block < blocks; ++block)
            {
                if (block == gainMoveBlock)
                    for (auto* processor : { mono.get(), stereo.get() })
                        processor->apvts.getParameter ("tarnel_gain")->setValueNotifyingHost (0.9f);

                for (int i = 0; i < blockSize; ++i)
                {
                    const auto sample = pluckedSample (block * blockSize + i);
                    monoBuffer.setSample (0, i, sample);
                    monoBuffer.setSample (1, i, 0.7f); // whatever the host left in the second channel
                    stereoBuffer.setSample (0, i, sample);
                    stereoBuffer.setSample (1, i, sample);
                }

                mono->processBlock (monoBuffer, midi);
                stereo->processBlock (stereoBuffer, midi);

                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < blockSize; ++i)
                        ASSERT_EQ (monoBuffer.getSample (channel, i), stereoBuffer.getSample (channel, i)) << "block " << block << ", channel " << channel << ", sample " << i;

                loudest = std::max (loudest, (double) stereoBuffer.getMagnitude (0, 0, blockSize));
            }

            EXPECT_GT (loudest, 0.1) << "the amplifier was heard";
        }
    }
}
} // namespace
