#pragma once

// The reader of every uncompressed file: its header parser finds where the frames lie and how
// they are stored; from there on WAV, RF64, AIFF and AIFF-C read alike.

#include "InputFile.h"
#include "SampleCoding.h"

#include <vector>

namespace emberlode_audio
{
/** Where a file's frames lie and how they are stored, as its header declares. */
struct PcmLayout
{
    AudioFileFormat format;
    SampleEncoding encoding;
    std::int64_t dataStart = 0;
    std::int64_t dataBytes = 0; // what the data chunk declares; its frames may still be missing
};

/** Reads the frames of an uncompressed file in pieces of a fixed size. */
class PcmFileReader final : public AudioFileReader
{
public:
    /** Takes a layout whose parser has checked it; throws AudioFileError when the file declares no
        frame. */
    PcmFileReader (InputFile file, PcmLayout layout);

    const AudioFileFormat& format() const override { return layout.format; }
    int read (float* const* channels, int frames) override;

private:
    InputFile file;
    PcmLayout layout;
    int frameBytes = 0;
    std::int64_t framesInData = 0; // the declared frames that the data chunk has room for
    std::int64_t framesRead = 0;
    std::vector<unsigned char> piece;
};
} // namespace emberlode_audio
