/*
 * Adapts libFLAC's callback-driven decoder to the block-wise AudioFileReader interface. The
 * constructor decodes the metadata and checks it; read() then copies from a per-channel buffer and
 * decodes more whenever that buffer is used up. libFLAC pulls bytes through readBytes and delivers
 * samples through takeFrame. Exceptions and stream errors raised during callbacks are stored in
 * the object and thrown once libFLAC has returned.
 */
#include "FlacFileReader.h"

#include "FormatLimits.h"
#include "SampleCoding.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace emberlode_audio
{
namespace
{
struct DecoderDeleter
{
    void operator() (FLAC__StreamDecoder* decoder) const { FLAC__stream_decoder_delete (decoder); }
};

const char* describeStreamError (FLAC__StreamDecoderErrorStatus status)
{
    switch (status)
    {
        case FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC: return "lost sync";
        case FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER: return "bad frame header";
        case FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH: return "frame checksum mismatch";
        case FLAC__STREAM_DECODER_ERROR_STATUS_UNPARSEABLE_STREAM: return "unparseable stream";
        default: return "bad metadata";
    }
}

class FlacFileReader final : public AudioFileReader
{
public:
    explicit FlacFileReader (InputFile fileToRead) : file (std::move (fileToRead)), decoder (FLAC__stream_decoder_new())
    {
        if (decoder == nullptr)
            throw std::bad_alloc();

        // The file may already have been read to recognise its type, and libFLAC needs the stream
        // from its first byte.
        file.seek (0);

        // The seek, tell and length callbacks are null, so decoding runs strictly forwards.
        // Passing this as client data ties the decoder to the object's address, so the reader must
        // not be moved or copied.
        if (FLAC__stream_decoder_init_stream (decoder.get(), readBytes, nullptr, nullptr, nullptr, isAtEnd, takeFrame,
                                              takeMetadata, noteError, this)
            != FLAC__STREAM_DECODER_INIT_STATUS_OK)
            file.fail ("cannot be decoded (libFLAC does not start)");

        // The result is not tested here; a stored callback exception or a missing STREAMINFO block
        // reveals the failure in the checks that follow.
        FLAC__stream_decoder_process_until_end_of_metadata (decoder.get());
        rethrowCallbackFailure();

        if (! streamInfoSeen)
            file.fail (file.atEnd() ? readerMessages::truncated : "damaged FLAC header");

        if (const auto problem = formatLimitProblem (fileFormat.channels, fileFormat.sampleRate, "read"); ! problem.empty())
            file.fail ("holds " + problem);

        // A frame of a stream without its length stops the decoding with its own message.
        if (fileFormat.frames == 0 && ! decodeNextFrame())
            file.fail (readerMessages::noAudio);
    }

    // Finishing comes before the members are destroyed, while the file and buffers that the
    // callbacks use still exist.
    ~FlacFileReader() override { FLAC__stream_decoder_finish (decoder.get()); }

    const AudioFileFormat& format() const override { return fileFormat; }

    int read (float* const* channels, int frames) override
    {
        auto done = 0;

        while (done < frames)
        {
            // Decoding happens only when the buffer is used up, and not after the declared length
            // has been taken, so data behind the last frame is left alone. With 4096-frame blocks,
            // a read of 5000 copies 4096, decodes again, copies 904 and leaves 3192 for the next
            // call.
            if (nextDecoded == decodedFrames && (framesTaken == fileFormat.frames || ! decodeNextFrame()))
                break;

            const auto count = std::min (frames - done, decodedFrames - nextDecoded);

            for (int channel = 0; channel < fileFormat.channels; ++channel)
            {
                const auto* source = decoded[(std::size_t) channel].data() + nextDecoded;
                std::copy (source, source + count, channels[channel] + done);
            }

            nextDecoded += count;
            done += count;
        }

        return done;
    }

private:
    /** Decodes frames until one holds samples; false at the end of the stream. */
    bool decodeNextFrame()
    {
        // takeFrame appends to these vectors, so old samples must go before decoding; both
        // counters return to zero with them.
        for (auto& channel : decoded)
            channel.clear();

        decodedFrames = nextDecoded = 0;

        for (;;)
        {
            // One call may process metadata or deliver no samples, hence the loop.
            const auto ok = FLAC__stream_decoder_process_single (decoder.get());
            // A callback's exception goes first because it carries the real cause; libFLAC itself
            // only sees an abort.
            rethrowCallbackFailure();
            const auto state = FLAC__stream_decoder_get_state (decoder.get());
            const auto ended = state == FLAC__STREAM_DECODER_END_OF_STREAM;

            // A stream that ends early is short of frames, whatever libFLAC made of its last bytes.
            if (ended && framesTaken < fileFormat.frames)
                file.fail (readerMessages::truncated);

            if (streamError)
                file.fail (std::string ("damaged FLAC data (") + describeStreamError (*streamError) + ")");

            if (decodedFrames > 0)
                return true;

            if (ended)
                return false;

            // This is reached only if neither a callback exception nor a stream error explained
            // the failure, so the decoder's state supplies the text.
            if (! ok)
                file.fail (std::string ("cannot be decoded (") + FLAC__StreamDecoderStateString[state] + ")");
        }
    }

    void rethrowCallbackFailure()
    {
        // Clearing the pointer before throwing means each stored exception is reported once.
        if (callbackFailure)
            std::rethrow_exception (std::exchange (callbackFailure, nullptr));
    }

    static FLAC__StreamDecoderReadStatus readBytes (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* client)
    {
        auto& self = *static_cast<FlacFileReader*> (client);

        // libFLAC is C code, so no exception may pass through it; each one is kept for
        // rethrowCallbackFailure and the decoder is told to abort.
        try
        {
            *bytes = self.file.read (buffer, *bytes);
            // On entry *bytes is the buffer's capacity, on return the number of bytes read; zero
            // signals the end of the stream.
            return *bytes == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
        }
        catch (...)
        {
            self.callbackFailure = std::current_exception();
            *bytes = 0;
            return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
        }
    }

    static FLAC__bool isAtEnd (const FLAC__StreamDecoder*, void* client)
    {
        return static_cast<FlacFileReader*> (client)->file.atEnd();
    }

    static void takeMetadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* client)
    {
        auto& self = *static_cast<FlacFileReader*> (client);

        if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
            return;

        const auto& info = metadata->data.stream_info;
        self.streamInfoSeen = true;
        self.fileFormat.sampleRate = info.sample_rate;
        self.fileFormat.channels = (int) info.channels;
        // takeFrame indexes this vector by channel, so it must have its size before the first
        // audio frame arrives.
        self.decoded.resize (info.channels);
        // FLAC counts samples per channel, which makes this a frame count; 0 means the length is
        // unknown.
        self.fileFormat.frames = (std::int64_t) info.total_samples;
        self.fileFormat.container = "FLAC";
        self.fileFormat.encoding = std::to_string (info.bits_per_sample) + "-bit";
    }

    /** Appends a frame, converted; samples past the declared length are dropped. After lost
        sync libFLAC can deliver more than one frame in one call. */
    static FLAC__StreamDecoderWriteStatus takeFrame (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                     const FLAC__int32* const buffer[], void* client)
    {
        auto& self = *static_cast<FlacFileReader*> (client);

        try
        {
            const auto& header = frame->header;

            if (self.fileFormat.frames == 0)
                self.file.fail ("FLAC without its length in its header is not read");

            // This check also keeps the channel index below within the decoded buffers.
            if ((int) header.channels != self.fileFormat.channels)
                self.file.fail ("damaged FLAC data (a frame changes the channel count)");

            // The clamp keeps framesTaken from passing the declared length. For 10000 frames in
            // blocks of 4096, the third block contributes 10000 - 8192 = 1808.
            const auto frames = (int) std::min<std::int64_t> (header.blocksize, self.fileFormat.frames - self.framesTaken);

            for (unsigned channel = 0; channel < header.channels; ++channel)
            {
                auto& destination = self.decoded[channel];

                for (int i = 0; i < frames; ++i)
                    destination.push_back (integerToFloat (buffer[channel][i], (int) header.bits_per_sample));
            }

            // The counts add up rather than being set, because one decoding call can deliver
            // several frames.
            self.decodedFrames += std::max (frames, 0);
            self.framesTaken += std::max (frames, 0);
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        }
        catch (...)
        {
            self.callbackFailure = std::current_exception();
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }
    }

    static void noteError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* client)
    {
        auto& self = *static_cast<FlacFileReader*> (client);

        // Only the first error is kept, and it is not cleared afterwards.
        if (! self.streamError)
            self.streamError = status;
    }

    InputFile file;
    // Declared after the file, the decoder is destroyed before the file it reads from.
    std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder;
    AudioFileFormat fileFormat;
    bool streamInfoSeen = false;
    std::vector<std::vector<float>> decoded; // per channel, what the last decoding call delivered
    int decodedFrames = 0;
    int nextDecoded = 0;
    // Counts frames put into the buffer since the start, including those that read() has not yet
    // handed out.
    std::int64_t framesTaken = 0;
    std::exception_ptr callbackFailure;
    std::optional<FLAC__StreamDecoderErrorStatus> streamError;
};
} // namespace

std::unique_ptr<AudioFileReader> openFlacFile (InputFile file)
{
    return std::make_unique<FlacFileReader> (std::move (file));
}
} // namespace emberlode_audio
