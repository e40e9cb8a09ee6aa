// The factory presets through the render tool: --list-presets shows every preset with what it is
// for; --preset NAME, or a manifest job's "preset", renders byte for byte what the same eighteen
// values given with --set render; and the presets sound as they are named: every output finite,
// the demo phrase's peaks in a sane window below full scale, the clean presets clean and the
// driven ones driven, measured as the harmonics' share of a sine's output.
#include "ScratchFolder.h"
#include "TestAudio.h"
#include "ToolProcess.h"

#include "plugin/presets/FactoryPresets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <map>

namespace
{
using render_test::ScratchFolder;
using tarnel_presets::FactoryPreset;

constexpr double rate = 48000.0;

// A sine whose period is a whole number of samples, so that each harmonic falls on one DFT bin
// of a stretch of whole periods.
constexpr int periodSamples = 256;
constexpr double sineFrequency = rate / periodSamples;
constexpr float sineAmplitude = 0.25f; // -12 dBFS, a hot pickup's peaks
constexpr int highestHarmonic = 10;

/** Every --set that gives a preset's values. */
std::vector<std::string> settingsOf (const FactoryPreset& preset)
{
    std::vector<std::string> arguments;

    for (const auto& value : preset.values)
    {
        arguments.push_back ("--set");
        arguments.push_back (std::string (value.parameterId) + "=" + value.value);
    }

    return arguments;
}

std::vector<std::string> joined (std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert (first.end(), second.begin(), second.end());
    return first;
}

/** The power of the harmonics 2 to 10 of the sine relative to its fundamental, in dB, over the
    second half of the left channel, after the amplifier has settled. */
double harmonicShareDb (const std::vector<float>& samples)
{
    const auto periods = (samples.size() / 2) / periodSamples;
    const auto start = samples.size() - periods * periodSamples;
    std::vector<double> power (highestHarmonic + 1);

    for (int harmonic = 1; harmonic <= highestHarmonic; ++harmonic)
    {
        std::complex<double> sum;

        for (size_t n = start; n < samples.size(); ++n)
            sum += (double) samples[n] * std::polar (1.0, -render_test::twoPi * harmonic * (double) (n % periodSamples) / periodSamples);

        power[(size_t) harmonic] = std::norm (sum);
    }

    double harmonics = 0.0;

    for (int harmonic = 2; harmonic <= highestHarmonic; ++harmonic)
        harmonics += power[(size_t) harmonic];

    return 10.0 * std::log10 (harmonics / power[1]);
}

bool allFinite (const emberlode_host::AudioClip& clip)
{
    for (const auto& channel : clip.channels)
        for (const auto sample : channel)
            if (! std::isfinite (sample))
                return false;

    return true;
}

TEST (PresetRender, ListPresetsShowsEveryPresetWithWhatItIsFor)
{
    const auto run = render_test::runTool ({ "--list-presets" });
    ASSERT_EQ (run.exitCode, 0) << run.standardError;
    const auto& presets = tarnel_presets::factoryPresets();
    EXPECT_GE (presets.size(), 12u);

    for (const auto& preset : presets)
    {
        const auto line = run.standardOutput.find ("\n" + std::string (preset.name) + " ");
        ASSERT_NE (line, std::string::npos) << preset.name << " is not listed:\n"
                                            << run.standardOutput;
        const auto end = run.standardOutput.find ('\n', line + 1);
        EXPECT_NE (run.standardOutput.substr (line, end - line).find (preset.comment), std::string::npos) << preset.name;
    }

    EXPECT_EQ (render_test::runTool ({ "--list-presets", "in.wav" }).exitCode, 2) << "it takes no file";
}

TEST (PresetRender, APresetRendersWhatItsEighteenSettingsRender)
{
    const ScratchFolder folder;
    render_test::writeClip (folder.file ("in.wav"), render_test::tone (rate, 1, (int) rate / 2, sineFrequency, sineAmplitude));

    for (const auto& preset : tarnel_presets::factoryPresets())
    {
        SCOPED_TRACE (preset.name);
        const std::vector<std::string> options { "--tail", "0.2", "--quiet", folder.file ("in.wav") };
        const auto named = render_test::runTool (joined (joined ({ "--preset", preset.name }, options), { folder.file ("preset.wav") }));
        const auto set = render_test::runTool (joined (joined (settingsOf (preset), options), { folder.file ("set.wav") }));
        ASSERT_EQ (named.exitCode, 0) << named.standardError;
        ASSERT_EQ (set.exitCode, 0) << set.standardError;
        EXPECT_EQ (render_test::fileBytes (folder.file ("preset.wav")), render_test::fileBytes (folder.file ("set.wav")));
    }

    // A manifest's job names a preset as the command line does, in any letter case.
    render_test::writeBytes (folder.file ("jobs.jsonl"), "{\"input\": \"in.wav\", \"output\": \"job.wav\", \"preset\": \"tight metal (GATE)\"}\n");
    const auto batch = render_test::runTool ({ "--manifest", folder.file ("jobs.jsonl"), "--tail", "0.2", "--quiet" });
    const auto alone = render_test::runTool ({ "--preset", "Tight Metal (gate)", folder.file ("in.wav"), folder.file ("alone.wav"), "--tail", "0.2", "--quiet" });
    ASSERT_EQ (batch.exitCode, 0) << batch.standardError;
    ASSERT_EQ (alone.exitCode, 0) << alone.standardError;
    EXPECT_EQ (render_test::fileBytes (folder.file ("job.wav")), render_test::fileBytes (folder.file ("alone.wav")));
}

TEST (PresetRender, ThePresetsSoundAsNamedAtASaneLevel)
{
    const ScratchFolder folder;
    render_test::writeClip (folder.file ("sine.wav"), render_test::tone (rate, 1, (int) rate, sineFrequency, sineAmplitude));
    std::map<std::string, double> shares;

    for (const auto& preset : tarnel_presets::factoryPresets())
    {
        SCOPED_TRACE (preset.name);
        const auto demo = render_test::runTool ({ "--preset", preset.name, "--demo", folder.file ("demo.wav"), "--float", "--quiet" });
        const auto sine = render_test::runTool ({ "--preset", preset.name, folder.file ("sine.wav"), folder.file ("sine-out.wav"), "--float",
                                                  "--tail", "0", "--quiet" });
        ASSERT_EQ (demo.exitCode, 0) << demo.standardError;
        ASSERT_EQ (sine.exitCode, 0) << sine.standardError;

        const auto demoOut = render_test::readClip (folder.file ("demo.wav"));
        const auto sineOut = render_test::readClip (folder.file ("sine-out.wav"));
        ASSERT_TRUE (allFinite (demoOut));
        ASSERT_TRUE (allFinite (sineOut));

        // Loud enough to use, with headroom left for a harder-played take than the demo.
        const auto peakDb = render_test::decibels (render_test::peakOf (demoOut));
        EXPECT_GT (peakDb, -4.0);
        EXPECT_LT (peakDb, -0.5);

        shares[preset.name] = harmonicShareDb (sineOut.channels[0]);
    }

    // Measured: the clean presets at -27 to -36 dB, the driven ones at -6 to -8 dB.
    for (const auto* clean : { "Clean Pentode", "Dark Jazz", "Bright Country" })
        EXPECT_LT (shares.at (clean), -22.0) << clean << " is not clean";

    for (const auto* driven : { "Cranked Master", "Lead", "Tight Metal (gate)" })
        EXPECT_GT (shares.at (driven), -12.0) << driven << " is not driven";

    EXPECT_GT (shares.at ("Cranked Master") - shares.at ("Clean Pentode"), 15.0);
    EXPECT_LT (shares.at ("Edge of Breakup"), shares.at ("Crunch")) << "the edge of breakup is short of crunch";

    for (const auto& [name, share] : shares)
        std::printf ("%-20s harmonics %6.1f dB\n", name.c_str(), share);
}
} // namespace
