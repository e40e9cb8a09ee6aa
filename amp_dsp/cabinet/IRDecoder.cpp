#include "amp_dsp/cabinet/IRDecoder.h"

#include "amp_dsp/FiniteSample.h"
#include "amp_dsp/cabinet/StockIR.h"
#include "amp_dsp/cabinet/WavReaderLimits.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <new>

namespace amp_dsp
{
namespace
{
static constexpr int bitsPerByte = 8;

/** True only for a regular file (symbolic links followed): opening a FIFO or a device for reading
    can block for ever, and juce::File::existsAsFile() says yes to both. */
bool isRegularFile (const juce::File& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file (file.getFullPathName().toStdString(), error);
}

/** Frames worth reading: the reader's length, no more than the time limit, and no more than the
    stream can hold, so that a header claiming a huge length or rate cannot demand a huge buffer. */
int framesToRead (const juce::AudioFormatReader& reader, juce::int64 streamBytes)
{
    const auto intLimit = (double) std::numeric_limits<int>::max();
    const auto timeLimit = (juce::int64) std::min (maximumImpulseSeconds * reader.sampleRate, intLimit);
    const auto bytesPerFrame = std::max<juce::int64> (1, (juce::int64) reader.numChannels * reader.bitsPerSample / bitsPerByte);
    const auto streamLimit = streamBytes / bytesPerFrame;
    const auto frames = std::min ({ reader.lengthInSamples, timeLimit, streamLimit });
    return (int) std::max<juce::int64> (0, frames);
}

void replaceNonFiniteSamples (juce::AudioBuffer<float>& buffer)
{
    for (auto channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (auto i = 0; i < buffer.getNumSamples(); ++i)
            samples[i] = finiteOrZero (samples[i]);
    }
}

std::optional<DecodedImpulseResponse> decodeStream (std::unique_ptr<juce::InputStream> stream)
{
    const auto streamBytes = stream->getTotalLength();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new MetadataHidingStream (std::move (stream)), true));

    if (reader == nullptr || ! hasDecodableFormat (*reader) || reader->lengthInSamples < 1 || ! (reader->sampleRate > 0))
        return std::nullopt;

    const auto frames = framesToRead (*reader, streamBytes);
    const auto channels = reader->numChannels > 1 ? 2 : 1;
    DecodedImpulseResponse decoded;
    decoded.sampleRate = reader->sampleRate;

    try
    {
        decoded.samples.setSize (channels, frames);
    }
    catch (const std::bad_alloc&)
    {
        return std::nullopt;
    }

    if (! reader->read (&decoded.samples, 0, frames, 0, true, channels > 1))
        return std::nullopt;

    replaceNonFiniteSamples (decoded.samples);
    return decoded;
}

std::unique_ptr<juce::InputStream> openRequest (const IRRequest& request)
{
    if (! request.isFile)
    {
        const auto entry = getStockIR (request.stockIndex);
        return std::make_unique<juce::MemoryInputStream> (entry.data, (size_t) entry.size, false);
    }

    if (! request.file.existsAsFile() || ! isRegularFile (request.file))
        return nullptr;

    auto stream = std::make_unique<juce::FileInputStream> (request.file);
    return stream->openedOk() ? std::move (stream) : nullptr;
}
} // namespace

std::optional<DecodedImpulseResponse> decodeImpulseResponse (const IRRequest& request)
{
    auto stream = openRequest (request);

    if (stream == nullptr)
        return std::nullopt;

    return decodeStream (std::move (stream));
}
} // namespace amp_dsp
