#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// What the framework's WAV reader can be handed without harm: it trusts the sizes and counts a
// file declares, so a few hostile bytes could make it allocate gigabytes, index far outside its
// arrays or read for ever.
namespace amp_dsp
{
/** Whether no metadata chunk of a RIFF or RF64 WAVE stream that the framework's WAV reader copies
    whole (bext, smpl, inst, cue) declares more bytes than the stream holds after its header. The
    reader allocates the declared size before it reads, so a few bytes claiming gigabytes would
    ask for gigabytes, and a failed allocation would be written through. Chunks are walked the way
    that reader walks them; a stream that is not WAVE passes (the reader refuses it itself). The
    stream is left where it was. */
bool metadataChunksFitInStream (juce::InputStream& stream);

/** Whether a reader can decode its own format: it reads 8, 16, 24 and 32-bit samples only (any
    other depth leaves the buffer as it found it), takes the channel count as a signed 16-bit
    field (so a large count wraps round to billions), and never gets through a frame wider than
    its read buffer. 64 channels is far beyond any file this program is given. */
bool hasDecodableFormat (const juce::AudioFormatReader& reader);
} // namespace amp_dsp
