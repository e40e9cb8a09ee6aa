#pragma once

// One prepared plug-in instance fed the guitar demo from its start in every run, timed as a whole
// run or block by block.

#include "LoopedDemo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace emberlode_peer_bench
{
class Contender
{
public:
    /** Prepares the instance, with the main-bus layout it already has, and plays it warm. */
    Contender (std::unique_ptr<juce::AudioPluginInstance> plugin, double sampleRate, int blockSize);
    ~Contender();

    /** Seconds of audio processed per second of wall-clock time, over so many seconds of the
        demo rounded up to whole blocks. */
    double realTimeFactor (double audioSeconds);

    /** Wall-clock seconds of every block of a run; beforeBlock is called, untimed, with the
        frame each block starts at, as a host applies its automation. */
    std::vector<double> timeEachBlock (double audioSeconds, const std::function<void (long long frame)>& beforeBlock);

    juce::AudioPluginInstance& plugin() { return *instance; }

private:
    long long framesOf (double audioSeconds) const;
    void feed();

    std::unique_ptr<juce::AudioPluginInstance> instance;
    double rate;
    int blockSize;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    emberlode_render::LoopedDemo demo;
};
} // namespace emberlode_peer_bench
