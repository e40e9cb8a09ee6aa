#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

// What the framework's WAV reader can be handed without harm. It trusts the sizes and counts a
// file declares and parses every metadata chunk it knows, so a few hostile bytes could make it
// allocate gigabytes, read past the end of a buffer, index far outside its arrays or read for ever.
namespace amp_dsp
{
/** Passes a WAV stream through with every metadata chunk the framework's reader would parse
    (bext, smpl, inst, cue, axml, iXML, LIST, acid, Trkn) renamed to "JUNK", so that it steps over
    them as over any chunk it does not know. Only the format and the samples are ever used; the
    reader allocates those chunks at their declared size and runs them through its XML and text
    parsers, none of which copes with hostile input. Empty chunks keep their names: the reader
    stops at an unknown empty chunk, and an empty one holds nothing to parse. Anything that is not
    a RIFF or RF64 WAVE stream passes unchanged. */
class MetadataHidingStream final : public juce::InputStream
{
public:
    explicit MetadataHidingStream (std::unique_ptr<juce::InputStream> source);

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    bool isExhausted() override { return source->isExhausted(); }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition (juce::int64 newPosition) override { return source->setPosition (newPosition); }
    int read (void* destination, int maxBytesToRead) override;

private:
    std::unique_ptr<juce::InputStream> source;
    std::vector<juce::int64> hiddenIdPositions; // ascending
};

/** Whether a reader can decode its own format: it reads 8, 16, 24 and 32-bit samples only (any
    other depth leaves the buffer as it found it), takes the channel count as a signed 16-bit
    field (so a large count wraps round to billions), and never gets through a frame wider than
    its read buffer. 64 channels is far beyond any file this program is given. */
bool hasDecodableFormat (const juce::AudioFormatReader& reader);
} // namespace amp_dsp
