/*
 * Encodes float audio as FLAC by turning it into planar integer pieces and handing them to
 * libFLAC, which calls back into the same object to store the encoded bytes. The format check has
 * to come before creation, because the constructor already starts the stream. After that, write()
 * may run any number of times until finish() ends the stream and closes the file. Failures of the
 * encoder and of the disk meet in failEncoding(), which decides which of them the caller hears
 * about.
 */
#include "FlacFileWriter.h"

#include "SampleCoding.h"

#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace emberlode_audio
{
namespace
{
constexpr unsigned compressionLevel = 5;
// The most frames converted at a time. libFLAC gathers its own blocks from whatever it is given,
// so this bounds the buffer and does not set the FLAC block size.
constexpr int pieceFrames = 4096;

struct EncoderDeleter
{
    void operator() (FLAC__StreamEncoder* encoder) const { FLAC__stream_encoder_delete (encoder); }
};

// Everything but pcm16 becomes 24 bits, float32 included, so flacFormatProblem() has to turn
// float32 away first.
int bitsOf (SampleFormat format)
{
    return format == SampleFormat::pcm16 ? 16 : 24;
}

// libFLAC keeps the address of this object as its callback argument, so the object must stay where
// it was built; createFlacFile() constructs it on the heap in place.
class FlacFileWriter final : public AudioFileWriter
{
public:
    FlacFileWriter (OutputFile fileToWrite, SampleFormat format, double sampleRate, int channelCount)
        : file (std::move (fileToWrite)), encoder (FLAC__stream_encoder_new()), channels (channelCount), bits (bitsOf (format)),
          piece ((std::size_t) (channelCount * pieceFrames)), pieceChannels ((std::size_t) channelCount)
    {
        // libFLAC returns null when it cannot allocate, and the setters below would dereference
        // that.
        if (encoder == nullptr)
            throw std::bad_alloc();

        // The planes lie end to end: for stereo, channel 1 starts at sample 4096. These pointers
        // hold only as long as `piece` is never resized.
        for (int channel = 0; channel < channels; ++channel)
            pieceChannels[(std::size_t) channel] = piece.data() + channel * pieceFrames;

        // Settings count only before the stream is initialised; libFLAC's setters refuse them
        // afterwards.
        auto* flac = encoder.get();
        FLAC__stream_encoder_set_channels (flac, (unsigned) channels);
        FLAC__stream_encoder_set_bits_per_sample (flac, (unsigned) bits);
        FLAC__stream_encoder_set_sample_rate (flac, (unsigned) (int) sampleRate);
        FLAC__stream_encoder_set_compression_level (flac, compressionLevel);

        // This call already writes through writeBytes(), so `file` must be ready by now. Seek and
        // tell let libFLAC go back to STREAMINFO at the end; the null argument is the unused
        // metadata callback.
        const auto status = FLAC__stream_encoder_init_stream (flac, writeBytes, seekTo, tellPosition, nullptr, this);

        if (status != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
            failEncoding (FLAC__StreamEncoderInitStatusString[status]);
    }

    void write (const float* const* sources, int frames) override
    {
        if (finished)
            throw std::logic_error ("audio written to a finished file");

        // A call of 10000 frames is encoded as 4096, 4096 and 1808; zero frames encode nothing.
        for (int done = 0; done < frames;)
        {
            const auto count = std::min (frames - done, pieceFrames);

            for (int channel = 0; channel < channels; ++channel)
                std::transform (sources[channel] + done, sources[channel] + done + count, pieceChannels[(std::size_t) channel],
                                [this] (float sample) { return (FLAC__int32) toStoredInteger (sample, bits); });

            if (! FLAC__stream_encoder_process (encoder.get(), pieceChannels.data(), (unsigned) count))
                failEncoding (encoderState());

            done += count;
        }
    }

    void finish() override
    {
        // The flag is set before the work, so a second call returns quietly even if the first one
        // threw, and write() refuses from here on.
        if (std::exchange (finished, true))
            return;

        // Encodes the last partial block and updates STREAMINFO through the callbacks, so it must
        // come before the file is closed.
        if (! FLAC__stream_encoder_finish (encoder.get()))
            failEncoding (encoderState());

        if (! file.close())
            file.fail();
    }

private:
    const char* encoderState() const { return FLAC__StreamEncoderStateString[FLAC__stream_encoder_get_state (encoder.get())]; }

    /** A refused write is the disk's doing; anything else is the encoder's. */
    [[noreturn]] void failEncoding (const char* reason) const
    {
        const auto state = FLAC__stream_encoder_get_state (encoder.get());

        // file.fail() throws with the system's reason, so the message below is reached only in
        // other states.
        if (state == FLAC__STREAM_ENCODER_CLIENT_ERROR || state == FLAC__STREAM_ENCODER_IO_ERROR)
            file.fail();

        throw AudioFileError (file.path() + ": cannot be encoded (" + reason + ")");
    }

    // The callbacks are called from C code, so they report trouble as a status; libFLAC then fails
    // the running call, and failEncoding() throws outside it.
    static FLAC__StreamEncoderWriteStatus writeBytes (const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes,
                                                      uint32_t, uint32_t, void* client)
    {
        return static_cast<FlacFileWriter*> (client)->file.write (buffer, bytes) ? FLAC__STREAM_ENCODER_WRITE_STATUS_OK
                                                                                 : FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    }

    static FLAC__StreamEncoderSeekStatus seekTo (const FLAC__StreamEncoder*, FLAC__uint64 position, void* client)
    {
        return static_cast<FlacFileWriter*> (client)->file.seek ((std::int64_t) position) ? FLAC__STREAM_ENCODER_SEEK_STATUS_OK
                                                                                          : FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
    }

    static FLAC__StreamEncoderTellStatus tellPosition (const FLAC__StreamEncoder*, FLAC__uint64* position, void* client)
    {
        const auto where = static_cast<FlacFileWriter*> (client)->file.position();

        if (where < 0)
            return FLAC__STREAM_ENCODER_TELL_STATUS_ERROR;

        *position = (FLAC__uint64) where;
        return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
    }

    // Declared before the encoder and so destroyed after it, since the encoder's callbacks use it.
    OutputFile file;
    std::unique_ptr<FLAC__StreamEncoder, EncoderDeleter> encoder;
    int channels;
    int bits;
    std::vector<FLAC__int32> piece; // pieceFrames samples of each channel, one channel after another
    std::vector<FLAC__int32*> pieceChannels;
    bool finished = false;
};
} // namespace

std::string flacFormatProblem (SampleFormat format, double sampleRate, int channels)
{
    if (format == SampleFormat::float32)
        return "FLAC holds 16 or 24-bit integer samples";

    if (channels < 1 || channels > (int) FLAC__MAX_CHANNELS)
        return "FLAC holds 1 to " + std::to_string (FLAC__MAX_CHANNELS) + " channels";

    // libFLAC's encoder keeps to the streamable subset by default and would refuse other rates
    // when the stream starts. The fraction is cut off as in the constructor, so both judge the
    // same number.
    if (! FLAC__format_sample_rate_is_subset ((unsigned) (int) sampleRate))
        return "FLAC cannot hold a sample rate of " + std::to_string ((int) sampleRate) + " Hz";

    return {};
}

std::unique_ptr<AudioFileWriter> createFlacFile (OutputFile file, SampleFormat format, double sampleRate, int channels)
{
    return std::make_unique<FlacFileWriter> (std::move (file), format, sampleRate, channels);
}
} // namespace emberlode_audio
