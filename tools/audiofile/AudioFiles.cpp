/*
 * Chooses the reader or writer for an audio file. Opening looks at the first 12 bytes: WAV and
 * AIFF headers are parsed into a layout that a shared PCM reader uses, while FLAC goes to its own
 * reader. Creating checks the requested format before the output file is opened, then passes that
 * file to the writer for the container.
 */
#include "AudioFiles.h"

#include "AiffHeader.h"
#include "FlacFileReader.h"
#include "FlacFileWriter.h"
#include "FormatLimits.h"
#include "WavFileWriter.h"
#include "WavHeader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

namespace emberlode_audio
{
namespace
{
constexpr std::size_t leadingBytes = 12; // a RIFF or IFF file's id, size and form type

bool startsWith (const unsigned char* bytes, std::size_t count, std::size_t offset, const char (&text)[5])
{
    // The count check comes first, so a file shorter than the tested position simply does not
    // match and the unfilled part of the buffer is not compared.
    return count >= offset + 4 && std::memcmp (bytes + offset, text, 4) == 0;
}
} // namespace

std::unique_ptr<AudioFileReader> openAudioFile (const std::string& path)
{
    InputFile file (path);
    unsigned char bytes[leadingBytes];
    const auto count = file.read (bytes, sizeof (bytes));

    if (startsWith (bytes, count, 8, "WAVE") && (startsWith (bytes, count, 0, "RIFF") || startsWith (bytes, count, 0, "RF64")))
    {
        // The header is parsed in its own statement because the parser needs the open file, which
        // the next line moves into the reader.
        auto layout = parseWavHeader (file, startsWith (bytes, count, 0, "RF64"));
        return std::make_unique<PcmFileReader> (std::move (file), std::move (layout));
    }

    if (startsWith (bytes, count, 0, "FORM") && (startsWith (bytes, count, 8, "AIFF") || startsWith (bytes, count, 8, "AIFC")))
    {
        auto layout = parseAiffHeader (file, startsWith (bytes, count, 8, "AIFC"));
        return std::make_unique<PcmFileReader> (std::move (file), std::move (layout));
    }

    if (startsWith (bytes, count, 0, "fLaC"))
        return openFlacFile (std::move (file));

    // This call must leave by an exception, since no return follows it.
    file.fail ("not an audio file this tool reads (WAV, AIFF or FLAC)");
}

std::optional<Container> containerForPath (const std::string& path)
{
    auto extension = std::filesystem::path (path).extension().string();
    // The parameter is unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a plain char can hold for non-ASCII bytes.
    std::transform (extension.begin(), extension.end(), extension.begin(), [] (unsigned char c) { return (char) std::tolower (c); });

    if (extension == ".wav" || extension == ".wave")
        return Container::wav;

    if (extension == ".flac")
        return Container::flac;

    return std::nullopt;
}

std::unique_ptr<AudioFileWriter> createAudioFile (const std::string& path, Container container, SampleFormat format,
                                                  double sampleRate, int channels)
{
    // Both format checks precede the OutputFile, so a refused request does not touch a file
    // already at the path.
    if (const auto problem = formatLimitProblem (channels, sampleRate, "written"); ! problem.empty())
        throw AudioFileError (path + ": cannot be written with " + problem);

    if (container == Container::flac)
        if (const auto problem = flacFormatProblem (format, sampleRate, channels); ! problem.empty())
            throw AudioFileError (path + ": " + problem);

    OutputFile file (path);

    if (container == Container::flac)
        return createFlacFile (std::move (file), format, sampleRate, channels);

    return createWavFile (std::move (file), format, sampleRate, channels);
}
} // namespace emberlode_audio
