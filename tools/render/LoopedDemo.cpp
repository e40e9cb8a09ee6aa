/*
 * Writes the one-channel phrase to every output channel, keeping its place between calls so that
 * consecutive blocks join up.
 */
#include "LoopedDemo.h"

#include "GuitarDemo.h"

namespace emberlode_render
{
LoopedDemo::LoopedDemo() : samples (renderGuitarDemo()) {}

void LoopedDemo::fill (float* const* channels, int numChannels, int frames)
{
    for (int frame = 0; frame < frames; ++frame)
    {
        for (int channel = 0; channel < numChannels; ++channel)
            channels[channel][frame] = samples[position];

        // Wraps inside a block too.
        if (++position == samples.size())
            position = 0;
    }
}
} // namespace emberlode_render
