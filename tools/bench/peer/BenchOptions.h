#pragma once

// What one run of the peer benchmark measures, from its command line.

#include <juce_core/juce_core.h>

#include <stdexcept>
#include <vector>

namespace emberlode_peer_bench
{
struct BenchOptions
{
    juce::String vst3Bundle;
    juce::String stereoPeer { "http://guitarix.sourceforge.net/plugins/gx_amp_stereo#GUITARIX_ST" };
    juce::String monoPeer { "http://guitarix.sourceforge.net/plugins/gx_amp#GUITARIX" };
    std::vector<juce::String> lv2Folders;
    int blockSize = 512;
    double seconds = 10.0;
    int repeats = 5;
    bool everyOversampling = true;
    int worstBlockSize = 64;
    double worstSeconds = 20.0;
};

/** A command line that cannot be run; its text is the reason. */
struct UsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

/** The options of a command line (arguments after the program's name); throws UsageError. */
BenchOptions parseOptions (const juce::StringArray& arguments, const juce::String& defaultBundle);

extern const char* const usageText;
} // namespace emberlode_peer_bench
