#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace emberlode_fuzz
{
/** Starts the framework runtime once for the whole fuzzing run, as a host would. */
void initialiseRuntime();

/** Stops the run with a message: libFuzzer keeps the input that got here as a crash. */
[[noreturn]] void fail (const std::string& message);

/** Every parameter holds a number inside its range, as the audio thread reads it; fails
    otherwise. */
void checkParametersInRange (juce::AudioProcessorValueTreeState& state);

/** Reads the fuzz input from the front, returning zeros once it is used up. */
class InputReader
{
public:
    InputReader (const std::uint8_t* bytes, std::size_t length) : data (bytes), size (length) {}

    bool exhausted() const { return position >= size; }
    std::uint8_t byte() { return position < size ? data[position++] : 0; }
    std::uint32_t word();
    float floatBits();

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
};
} // namespace emberlode_fuzz
