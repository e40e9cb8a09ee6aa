// The preamp channel crossfade as it is heard, through the engine: a channel switch under a
// sustained quiet tone makes no step larger than 1.3 times the steady tone's own largest step,
// and no more energy above 8 kHz than 20 dB over the steady renders' at the channel before and
// after. Each path goes through the tone stack as it would alone (a shared one run twice per
// sample advances at double speed on both signals), and the fade starts and ends without a
// corner. A switch back in the middle of a fade makes no step either. The engine runs at the
// rates the plug-in gives it at 48 kHz, 192 kHz with the default 4x oversampling and 96 kHz at
// 2x, on host blocks oversampled: parameters arrive between them.
#include "amp_dsp/engine/TarnelAmpEngine.h"

#include "ClickMetrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using amp_dsp::AmpParam;
using amp_dsp::TarnelAmpEngine;

constexpr double hostRate = 48000.0;
constexpr double toneHz = 220.18;
constexpr double toneAmplitude = 0.01; // -40 dBFS
constexpr double switchSeconds = 1.0;
constexpr double measuredSeconds = 0.25;
constexpr double highBandHz = 8000.0;
constexpr float pentode = 0.0f, dualTriode = 1.0f;

struct CrossfadeCase
{
    const char* name;
    int oversampling;
    int hostBlock;
    float from, to;
    int backAfterBlocks = 0; // a switch back to from this many blocks after the first, or none
};

/** The engine's block, and the first one at or after switchSeconds. */
struct Timing
{
    explicit Timing (const CrossfadeCase& c)
        : rate (hostRate * c.oversampling),
          block (c.hostBlock * c.oversampling),
          switchAt ((int) std::ceil (switchSeconds * rate / block) * block)
    {
    }

    double rate;
    int block, switchAt;
};

/** Channel 0 of the engine for a stereo tone, switched from c.from to c.to and maybe back. */
std::vector<float> render (const CrossfadeCase& c)
{
    const Timing timing (c);
    TarnelAmpEngine engine;
    const std::array<float, 6> raw { c.from, 0.55f, 0.5f, 0.6f, 0.25f, 0.6f };

    for (unsigned p = 0; p < raw.size(); ++p)
        engine.setParameter (p, raw[p]);

    engine.prepare ({ timing.rate, (juce::uint32) timing.block, 2 });

    const auto backAt = c.backAfterBlocks > 0 ? timing.switchAt + c.backAfterBlocks * timing.block : -1;
    const auto length = timing.switchAt + (int) (measuredSeconds * timing.rate);
    const auto omega = 2 * juce::MathConstants<double>::pi * toneHz / timing.rate;
    juce::AudioBuffer<float> buffer (2, length);

    for (int n = 0; n < length; ++n)
        for (int channel = 0; channel < 2; ++channel)
            buffer.setSample (channel, n, (float) (toneAmplitude * std::sin (omega * n)));

    juce::dsp::AudioBlock<float> whole (buffer);

    for (int start = 0; start < length; start += timing.block)
    {
        if (start == timing.switchAt)
            engine.setParameter ((unsigned) AmpParam::Channel, c.to);

        if (start == backAt)
            engine.setParameter ((unsigned) AmpParam::Channel, c.from);

        engine.process (whole.getSubBlock ((size_t) start, (size_t) std::min (timing.block, length - start)));
    }

    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + length };
}

emberlode_render::SwitchFigures measure (const CrossfadeCase& c)
{
    const Timing timing (c);
    const auto switched = render (c);
    auto steady = c;
    steady.backAfterBlocks = 0;
    steady.to = c.from;
    const auto before = render (steady);
    steady.from = steady.to = c.to;
    const auto after = render (steady);
    return emberlode_render::compareWithSteady (switched, before, after, timing.rate, highBandHz, (std::size_t) timing.switchAt,
                                                switched.size());
}

class ChannelCrossfade : public ::testing::TestWithParam<CrossfadeCase>
{
protected:
    emberlode_render::SwitchFigures measureAndRecord()
    {
        const auto click = measure (GetParam());
        RecordProperty ("stepRatio", std::to_string (click.stepRatio));
        RecordProperty ("highBandRiseDb", std::to_string (click.highBandRiseDb));
        return click;
    }
};

class ChannelSwitchBack : public ChannelCrossfade
{
};

std::string nameOf (const ::testing::TestParamInfo<CrossfadeCase>& info) { return info.param.name; }
} // namespace

TEST_P (ChannelCrossfade, NeitherStepsNorBurstsAboveTheSteadyTone)
{
    const auto click = measureAndRecord();
    EXPECT_LE (click.stepRatio, 1.3);
    EXPECT_LE (click.highBandRiseDb, 20.0);
}

INSTANTIATE_TEST_SUITE_P (RatesAndDirections, ChannelCrossfade,
                          ::testing::Values (CrossfadeCase { "PentodeToDualTriodeAt192k", 4, 512, pentode, dualTriode },
                                             CrossfadeCase { "DualTriodeToPentodeAt192k", 4, 512, dualTriode, pentode },
                                             CrossfadeCase { "PentodeToDualTriodeAt96k", 2, 512, pentode, dualTriode },
                                             CrossfadeCase { "DualTriodeToPentodeAt96k", 2, 512, dualTriode, pentode }),
                          nameOf);

TEST_P (ChannelSwitchBack, MakesNoStep)
{
    // The fade turns round where it stands; each path keeps its own tone-stack states through it.
    EXPECT_LE (measureAndRecord().stepRatio, 1.3);
}

// A switch back one 128-sample block after the first turns the fade round at about a fifth of
// its way, three blocks after at about half; one 512-sample block after at about 70 %.
INSTANTIATE_TEST_SUITE_P (WithinTheFade, ChannelSwitchBack,
                          ::testing::Values (CrossfadeCase { "PentodeBackAtAFifth", 4, 128, pentode, dualTriode, 1 },
                                             CrossfadeCase { "DualTriodeBackAtHalf", 4, 128, dualTriode, pentode, 3 },
                                             CrossfadeCase { "PentodeBackAt70Percent", 4, 512, pentode, dualTriode, 1 }),
                          nameOf);
