#include "Contender.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace emberlode_peer_bench
{
namespace
{
// Long enough for caches, branch predictors and the plug-ins' own first-block work to settle.
constexpr double warmUpSeconds = 0.5;

using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start) { return std::chrono::duration<double> (Clock::now() - start).count(); }
} // namespace

Contender::Contender (std::unique_ptr<juce::AudioPluginInstance> plugin, double sampleRate, int maximumBlockSize)
    : instance (std::move (plugin)),
      rate (sampleRate),
      blockSize (maximumBlockSize),
      buffer (std::max (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()), maximumBlockSize)
{
    instance->setNonRealtime (false);
    instance->prepareToPlay (rate, blockSize);
    realTimeFactor (warmUpSeconds);
}

Contender::~Contender() { instance->releaseResources(); }

double Contender::realTimeFactor (double audioSeconds)
{
    const auto frames = framesOf (audioSeconds);
    demo.rewind();
    const auto start = Clock::now();

    // Feeding the input is timed too: a few nanoseconds per frame, far below any amplifier.
    for (long long frame = 0; frame < frames; frame += blockSize)
    {
        feed();
        instance->processBlock (buffer, midi);
    }

    return (double) frames / rate / secondsSince (start);
}

std::vector<double> Contender::timeEachBlock (double audioSeconds, const std::function<void (long long frame)>& beforeBlock)
{
    const auto frames = framesOf (audioSeconds);
    std::vector<double> seconds;
    seconds.reserve ((size_t) (frames / blockSize + 1));
    demo.rewind();

    for (long long frame = 0; frame < frames; frame += blockSize)
    {
        beforeBlock (frame);
        feed();
        const auto start = Clock::now();
        instance->processBlock (buffer, midi);
        seconds.push_back (secondsSince (start));
    }

    return seconds;
}

long long Contender::framesOf (double audioSeconds) const
{
    // Whole blocks only: a short last block would make some plug-ins (guitarix's amplifiers) rebuild
    // their convolvers for the new size, in the middle of a measurement.
    const auto blocks = (long long) std::ceil (audioSeconds * rate / blockSize);
    return blocks * blockSize;
}

void Contender::feed()
{
    // The same phrase on every input; the buffer's other channels carry the last block's output,
    // which the plug-in overwrites.
    demo.fill (buffer.getArrayOfWritePointers(), instance->getTotalNumInputChannels(), blockSize);
}
} // namespace emberlode_peer_bench
