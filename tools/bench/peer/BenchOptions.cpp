/*
 * Turns the command line into a BenchOptions by walking the strings once, left to right:
 * parseOptions takes an option name, and its branch reads the value after it through the same
 * ArgumentReader. The struct's own defaults hold for options not given. A repeated option
 * overwrites its earlier value, except --lv2-path, which adds a folder. Input that cannot be used
 * throws UsageError, which main prints with usageText.
 */
#include "BenchOptions.h"

namespace emberlode_peer_bench
{
// The defaults are written out by hand, so a change to those in BenchOptions has to be made here
// too.
const char* const usageText =
    "usage: emberlode-peer-bench [options]\n"
    "  --vst3 BUNDLE         our plug-in (default: this build's Emberlode.vst3)\n"
    "  --stereo-peer URI     the LV2 plug-in compared in stereo (default: GxAmplifier-Stereo-X)\n"
    "  --mono-peer URI       the LV2 plug-in compared in mono (default: GxAmplifier-X)\n"
    "  --lv2-path FOLDER     a further folder of LV2 bundles to search (repeatable)\n"
    "  --block N             block size of the comparison (default 512)\n"
    "  --seconds S           seconds of audio per run (default 10)\n"
    "  --repeats N           runs of each plug-in per row, interleaved; the median is shown (default 5)\n"
    "  --oversampling all|default   our six oversampling choices, or only the default one (default all)\n"
    "  --worst-block N       block size of our worst-block pass, 0 to leave it out (default 64)\n"
    "  --worst-seconds S     seconds of automated audio in the worst-block pass (default 20)\n";

namespace
{
// A cursor over the command line. It keeps a reference, so the list must outlive the reader.
class ArgumentReader
{
public:
    explicit ArgumentReader (const juce::StringArray& given) : arguments (given) {}

    bool done() const { return next >= arguments.size(); }
    // Does not test for the end itself: valueOf and the loop in parseOptions ask done() first.
    juce::String take() { return arguments[next++]; }

    juce::String valueOf (const juce::String& option)
    {
        if (done())
            throw UsageError (("missing value after " + option).toStdString());

        return take();
    }

    int positiveIntegerOf (const juce::String& option, int smallest)
    {
        const auto text = valueOf (option);

        // getIntValue stops at the first character that is no digit, so 12x would read as 12
        // without the digits-only test, which also refuses a minus sign. An empty text passes that
        // test, hence the second one, which matters where 0 is allowed.
        if (! text.containsOnly ("0123456789") || text.isEmpty() || text.getIntValue() < smallest)
            throw UsageError ((option + " needs a whole number of at least " + juce::String (smallest)).toStdString());

        return text.getIntValue();
    }

    double secondsOf (const juce::String& option)
    {
        const auto text = valueOf (option);

        // 1e3 and -5 fail on their characters; an empty text passes that test but reads as 0 and
        // fails the second.
        if (! text.containsOnly ("0123456789.") || text.getDoubleValue() <= 0.0)
            throw UsageError ((option + " needs a positive number of seconds").toStdString());

        return text.getDoubleValue();
    }

private:
    const juce::StringArray& arguments;
    int next = 0;
};
} // namespace

BenchOptions parseOptions (const juce::StringArray& arguments, const juce::String& defaultBundle)
{
    BenchOptions options;
    // Set before the loop, so that --vst3 can replace it.
    options.vst3Bundle = defaultBundle;
    ArgumentReader reader (arguments);

    while (! reader.done())
    {
        const auto option = reader.take();

        if (option == "--vst3")
            options.vst3Bundle = reader.valueOf (option);
        else if (option == "--stereo-peer")
            options.stereoPeer = reader.valueOf (option);
        else if (option == "--mono-peer")
            options.monoPeer = reader.valueOf (option);
        else if (option == "--lv2-path")
            options.lv2Folders.push_back (reader.valueOf (option));
        else if (option == "--block")
            options.blockSize = reader.positiveIntegerOf (option, 1);
        else if (option == "--seconds")
            options.seconds = reader.secondsOf (option);
        else if (option == "--repeats")
            options.repeats = reader.positiveIntegerOf (option, 1);
        else if (option == "--worst-block")
            options.worstBlockSize = reader.positiveIntegerOf (option, 0);
        else if (option == "--worst-seconds")
            options.worstSeconds = reader.secondsOf (option);
        else if (option == "--oversampling")
        {
            const auto which = reader.valueOf (option);

            if (which != "all" && which != "default")
                throw UsageError ("--oversampling takes all or default");

            // Only the two words get this far, so false means default.
            options.everyOversampling = which == "all";
        }
        else
            throw UsageError (("unknown option " + option).toStdString());
    }

    return options;
}
} // namespace emberlode_peer_bench
