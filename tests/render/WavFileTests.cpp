// The tools' WAV files: 32-bit float keeps every sample exactly, overs included; 24-bit PCM
// keeps samples to its resolution and limits overs to full scale; the rate and channel count
// come back as written; a file that is missing, not a WAV file, empty of audio or cut short
// is refused with a reason instead of read as silence.
#include "ScratchFolder.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

namespace
{
using emberlode_host::AudioClip;
using emberlode_host::WavSampleFormat;

AudioClip rampClip (double sampleRate, int channels, int frames)
{
    AudioClip clip;
    clip.sampleRate = sampleRate;
    clip.channels.assign ((size_t) channels, std::vector<float> ((size_t) frames));

    // From -1.5 to 1.5, so that both ends lie beyond full scale.
    for (int channel = 0; channel < channels; ++channel)
        for (int frame = 0; frame < frames; ++frame)
            clip.channels[(size_t) channel][(size_t) frame] = -1.5f + 3.0f * (float) frame / (float) (frames - 1) + 0.01f * (float) channel;

    return clip;
}

struct RoundTripCase
{
    WavSampleFormat format;
    double sampleRate;
    int channels;
};

TEST (WavFile, WrittenClipsReadBackWithTheirRateChannelsAndSamples)
{
    const RoundTripCase cases[] = {
        { WavSampleFormat::float32, 44100.0, 1 },
        { WavSampleFormat::float32, 96000.0, 2 },
        { WavSampleFormat::pcm24, 48000.0, 2 },
        { WavSampleFormat::pcm24, 22050.0, 1 },
    };
    constexpr float pcmStep = 1.0f / 8388608.0f; // one step of 24-bit PCM

    for (const auto& entry : cases)
    {
        const render_test::ScratchFolder folder;
        const auto written = rampClip (entry.sampleRate, entry.channels, 1000);
        std::string error;
        ASSERT_TRUE (emberlode_host::writeWavFile (folder.file ("clip.wav"), written, entry.format, error)) << error;

        AudioClip read;
        ASSERT_TRUE (emberlode_host::readWavFile (folder.file ("clip.wav"), read, error)) << error;
        EXPECT_EQ (read.sampleRate, entry.sampleRate);
        ASSERT_EQ (read.channels.size(), written.channels.size());
        ASSERT_EQ (read.numFrames(), written.numFrames());

        for (size_t channel = 0; channel < read.channels.size(); ++channel)
            for (size_t frame = 0; frame < read.channels[channel].size(); ++frame)
            {
                const auto original = written.channels[channel][frame];

                if (entry.format == WavSampleFormat::float32)
                    ASSERT_EQ (read.channels[channel][frame], original);
                else
                    ASSERT_NEAR (read.channels[channel][frame], std::clamp (original, -1.0f, 1.0f), pcmStep);
            }
    }
}

TEST (WavFile, FilesThatHoldNoUsableAudioAreRefusedWithAReason)
{
    const render_test::ScratchFolder folder;
    std::string error;
    ASSERT_TRUE (emberlode_host::writeWavFile (folder.file ("whole.wav"), rampClip (48000.0, 2, 48000), WavSampleFormat::pcm24, error));
    const auto whole = render_test::fileBytes (folder.file ("whole.wav"));
    render_test::writeBytes (folder.file ("cut.wav"), std::string (whole.begin(), whole.end() - 3));
    render_test::writeBytes (folder.file ("text.wav"), "not audio");

    // A channel count the reader takes as negative (so billions), with a depth it then derives.
    const std::string wholeBytes (whole.begin(), whole.end());
    auto wrapped = wholeBytes;
    const auto format = wrapped.find ("fmt ");
    wrapped.replace (format + 10, 2, "\x81\x86", 2);
    wrapped.replace (format + 22, 2, "\x5b\x04", 2);
    render_test::writeBytes (folder.file ("wrapped.wav"), wrapped);

    AudioClip empty;
    empty.sampleRate = 48000.0;
    empty.channels.assign (1, {});
    ASSERT_TRUE (emberlode_host::writeWavFile (folder.file ("empty.wav"), empty, WavSampleFormat::pcm24, error));

    const std::pair<const char*, const char*> cases[] = {
        { "missing.wav", "no such file" },
        { "text.wav", "not a WAV file" },
        { "empty.wav", "holds no audio" },
        { "cut.wav", "truncated" },
        { "wrapped.wav", "not a WAV file" },
    };

    for (const auto& [name, fragment] : cases)
    {
        AudioClip clip;
        error.clear();
        EXPECT_FALSE (emberlode_host::readWavFile (folder.file (name), clip, error)) << name;
        EXPECT_NE (error.find (fragment), std::string::npos) << name << ": " << error;
    }
}
} // namespace
