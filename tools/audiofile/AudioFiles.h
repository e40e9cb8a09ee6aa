#pragma once

// Streaming reading and writing of the audio files the render tool takes and makes, with a
// standard-library interface. Files are read and written block by block, so memory does not grow
// with their length. Readers parse only what the samples need (format and data), never metadata.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace emberlode_audio
{
/** A file that cannot be opened, read or written; the text is one line naming the file. */
class AudioFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/** What a reader found in a file's header. */
struct AudioFileFormat
{
    double sampleRate = 0.0;
    int channels = 0;
    std::int64_t frames = 0;
    std::string container; // "WAV", "RF64", "AIFF", "AIFF-C" or "FLAC"
    std::string encoding; // "16-bit", "24-bit", "32-bit float", "64-bit float", ...
};

/** An open audio file, read from the start to the end in blocks. */
class AudioFileReader
{
public:
    virtual ~AudioFileReader() = default;

    /** The file's format, as its header declares it. */
    virtual const AudioFileFormat& format() const = 0;

    /** Reads up to `frames` frames as floats, one buffer per channel of the file; returns the
        frames read, fewer only at the end of the file. Integer samples convert exactly as the
        framework's readers convert them (a 24-bit sample s becomes s / 2^23). Throws
        AudioFileError when the file ends before its header says, or cannot be decoded. */
    virtual int read (float* const* channels, int frames) = 0;
};

/** Opens WAV (8/16/24/32-bit integer, 32/64-bit float, WAVE_FORMAT_EXTENSIBLE, RF64), AIFF and
    AIFF-C (uncompressed, byte-swapped or float) and FLAC files, recognised by their content, not
    their name. Throws AudioFileError with one line such as "take.txt: not an audio file this tool
    reads (WAV, AIFF or FLAC)". */
std::unique_ptr<AudioFileReader> openAudioFile (const std::string& path);

/** The containers the tool writes. */
enum class Container
{
    wav,
    flac
};

/** Sample formats of written files; FLAC holds integer samples only. */
enum class SampleFormat
{
    pcm16,
    pcm24,
    float32
};

/** The container a file name asks for by its extension (.wav, .wave, .flac, any case); none when
    the tool does not write that kind of file. */
std::optional<Container> containerForPath (const std::string& path);

/** A file being written block by block. Nothing is complete until finish() has returned. */
class AudioFileWriter
{
public:
    virtual ~AudioFileWriter() = default;

    /** Appends frames, one buffer per channel. Integer formats limit samples beyond full scale
        to it, converting as the framework's writers do. Throws AudioFileError when the disk
        refuses the data. */
    virtual void write (const float* const* channels, int frames) = 0;

    /** Completes the header (lengths; RF64 beyond 4 GiB) and flushes; throws AudioFileError on
        failure. */
    virtual void finish() = 0;
};

/** Creates (replacing) a file at a path. WAV: 16 or 24-bit PCM in the plain format chunk, 32-bit
    float in the float format chunk with its extension size and a 'fact' chunk. FLAC: 16 or 24-bit. Throws AudioFileError when the
    file cannot be created or the container cannot hold the sample format. */
std::unique_ptr<AudioFileWriter> createAudioFile (const std::string& path, Container container, SampleFormat format,
                                                  double sampleRate, int channels);
} // namespace emberlode_audio
