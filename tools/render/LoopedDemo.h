#pragma once

// The demo phrase played in a loop, for measurements that need audio for longer than it lasts.

#include <cstddef>
#include <vector>

namespace emberlode_render
{
class LoopedDemo
{
public:
    LoopedDemo();

    /** Writes the next frames of the loop into every channel. */
    void fill (float* const* channels, int numChannels, int frames);

    /** Starts the loop again from the phrase's first sample. */
    void rewind() { position = 0; }

private:
    std::vector<float> samples;
    std::size_t position = 0;
};
} // namespace emberlode_render
