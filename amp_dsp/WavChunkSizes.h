#pragma once

#include <juce_core/juce_core.h>

namespace amp_dsp
{
/** Whether no metadata chunk of a RIFF or RF64 WAVE stream that the framework's WAV reader copies
    whole (bext, smpl, inst, cue) declares more bytes than the stream holds after its header. The
    reader allocates the declared size before it reads, so a few bytes claiming gigabytes would
    ask for gigabytes, and a failed allocation would be written through. Chunks are walked the way
    that reader walks them; a stream that is not WAVE passes (the reader refuses it itself). The
    stream is left where it was. */
bool metadataChunksFitInStream (juce::InputStream& stream);
} // namespace amp_dsp
