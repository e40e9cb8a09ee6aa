// A change of "tarnel_channel" under a sustained quiet tone, through the whole plug-in at its
// defaults, as a host automates it between blocks: the output has no step larger than 1.3 times
// the steady tone's own largest step, and no more energy above 8 kHz than 20 dB over the steady
// renders' at the channel before and after. The cabinet is bypassed so that its background load
// cannot land in one render and not in another; the cabinet itself does not move. The switch is
// made: the render ends on the new channel's steady sound.
#include "plugin/TarnelAmpProcessor.h"

#include "ClickMetrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr double toneHz = 220.18;
constexpr float toneDb = -40.0f;
constexpr int switchBlock = 94; // the first block starting at or after 1.0 s
constexpr int measuredBlocks = 24; // about a quarter of a second after the switch
constexpr double highBandHz = 8000.0;
constexpr std::size_t settledSamples = 4096; // the end of the render, long after the crossfade

void setChoice (TarnelAmpProcessor& processor, const char* id, int item)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) item));
}

/** The left output for a tone; the channel is fromItem until switchBlock, toItem from there on. */
std::vector<float> render (int fromItem, int toItem)
{
    TarnelAmpProcessor processor;
    setChoice (processor, "tarnel_channel", fromItem);
    processor.apvts.getParameter ("cab_bypass")->setValueNotifyingHost (1.0f);
    processor.prepareToPlay (rate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    std::vector<float> left;
    const auto amplitude = juce::Decibels::decibelsToGain (toneDb);

    for (int block = 0; block < switchBlock + measuredBlocks; ++block)
    {
        if (block == switchBlock)
            setChoice (processor, "tarnel_channel", toItem);

        for (int i = 0; i < blockSize; ++i)
        {
            const auto n = block * blockSize + i;
            const auto sample = (float) (amplitude * std::sin (juce::MathConstants<double>::twoPi * toneHz * n / rate));
            buffer.setSample (0, i, sample);
            buffer.setSample (1, i, sample);
        }

        processor.processBlock (buffer, midi);
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }

    return left;
}

struct SwitchCase
{
    const char* name;
    int fromItem, toItem;
};

class ChannelSwitchThroughThePlugin : public ::testing::TestWithParam<SwitchCase>
{
};
} // namespace

TEST_P (ChannelSwitchThroughThePlugin, DoesNotClick)
{
    const auto c = GetParam();
    const auto switched = render (c.fromItem, c.toItem);
    const auto first = (std::size_t) (switchBlock * blockSize), end = switched.size();
    const auto before = render (c.fromItem, c.fromItem), after = render (c.toItem, c.toItem);
    const auto click = emberlode_render::compareWithSteady (switched, before, after, rate, highBandHz, first, end);
    const auto settledFrom = end - settledSamples;
    const auto settledDifference = emberlode_render::relativeDifference (switched, after, settledFrom, end);
    const auto steadyDifference = emberlode_render::relativeDifference (before, after, settledFrom, end);

    RecordProperty ("stepRatio", std::to_string (click.stepRatio));
    RecordProperty ("highBandRiseDb", std::to_string (click.highBandRiseDb));
    RecordProperty ("settledDifference", std::to_string (settledDifference));
    EXPECT_LE (click.stepRatio, 1.3);
    EXPECT_LE (click.highBandRiseDb, 20.0);
    // Without a real switch both limits would hold trivially: the render must end on the new
    // channel's steady sound, far closer to it than the two channels are to each other.
    EXPECT_LT (settledDifference, 0.01 * steadyDifference);
}

INSTANTIATE_TEST_SUITE_P (Directions, ChannelSwitchThroughThePlugin,
                          ::testing::Values (SwitchCase { "PentodeToDualTriode", 0, 1 }, SwitchCase { "DualTriodeToPentode", 1, 0 }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
