/*
 * Serves the synthesised phrase through the same reader interface as a file: the samples are
 * rendered whole when the reader is built, and each read copies the next stretch and moves the
 * position forward.
 */
#include "DemoInput.h"

#include "GuitarDemo.h"

#include <algorithm>
#include <vector>

namespace emberlode_render
{
namespace
{
class DemoReader final : public emberlode_audio::AudioFileReader
{
public:
    DemoReader() : samples (renderGuitarDemo())
    {
        header.sampleRate = demoSampleRate;
        header.channels = 1;
        header.frames = (std::int64_t) samples.size();
        header.container = "built-in demo";
        header.encoding = "32-bit float";
    }

    const emberlode_audio::AudioFileFormat& format() const override { return header; }

    // Near the end it delivers fewer frames than asked, then 0: with 100 frames left, a request
    // for 512 copies and returns 100.
    int read (float* const* channels, int frames) override
    {
        const auto count = (int) std::min<std::int64_t> (frames, header.frames - position);
        std::copy_n (samples.begin() + position, count, channels[0]);
        position += count;
        return count;
    }

private:
    std::vector<float> samples;
    emberlode_audio::AudioFileFormat header;
    std::int64_t position = 0;
};
} // namespace

std::unique_ptr<emberlode_audio::AudioFileReader> openDemoInput() { return std::make_unique<DemoReader>(); }
} // namespace emberlode_render
