// The render tool's audio-file readers on arbitrary bytes written to a file, as a user's folder of
// takes could hold them: every WAV, RF64, AIFF, AIFF-C and FLAC header field and chunk size at any
// value. Opening and reading to the end never crashes, never allocates by a size the file declares
// (the run's -malloc_limit_mb), never hangs, and ends either in a clean error or in exactly the
// frames the header declares, within the channel and rate limits the readers promise.
#include "FuzzSupport.h"

#include "AudioFiles.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    emberlode_fuzz::initialiseRuntime();
    static const juce::TemporaryFile fileForInput (".audio");

    const auto& file = fileForInput.getFile();
    file.replaceWithData (data, size);

    try
    {
        const auto reader = emberlode_audio::openAudioFile (file.getFullPathName().toStdString());
        const auto& format = reader->format();

        if (format.channels < 1 || format.channels > 64 || ! (format.sampleRate >= 1.0 && format.sampleRate <= 4.0e6) || format.frames < 0)
            emberlode_fuzz::fail ("opened a file of " + std::to_string (format.channels) + " channels at " + std::to_string (format.sampleRate)
                                  + " Hz and " + std::to_string (format.frames) + " frames");

        constexpr int blockFrames = 4096;
        std::vector<std::vector<float>> channels ((size_t) format.channels, std::vector<float> (blockFrames));
        std::vector<float*> pointers;

        for (auto& channel : channels)
            pointers.push_back (channel.data());

        std::int64_t total = 0;

        for (int got; (got = reader->read (pointers.data(), blockFrames)) > 0;)
            total += got;

        if (total != format.frames)
            emberlode_fuzz::fail ("read " + std::to_string (total) + " frames of the " + std::to_string (format.frames) + " declared");
    }
    catch (const emberlode_audio::AudioFileError&)
    {
    }

    return 0;
}
