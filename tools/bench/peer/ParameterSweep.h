#pragma once

// Host automation for the worst-block measurement: every continuous parameter of a plug-in glides
// up and down its whole range, each at its own pace, with a new value before every block.

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace emberlode_peer_bench
{
class ParameterSweep
{
public:
    ParameterSweep (juce::AudioProcessor& plugin, double sampleRate);

    /** Sets every swept parameter to its value at this frame. */
    void applyAt (long long frame);

    int numSwept() const { return (int) swept.size(); }

private:
    std::vector<juce::AudioProcessorParameter*> swept;
    double rate;
};
} // namespace emberlode_peer_bench
