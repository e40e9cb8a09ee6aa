#include "CommandLine.h"

#include "ToolError.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace emberlode_render
{
namespace
{
constexpr int largestBlock = 32768;
constexpr double longestBenchSeconds = 3600.0;

/** Splits "--name=value" into its two parts; other arguments come back whole. */
std::pair<std::string, std::optional<std::string>> splitInlineValue (const std::string& argument)
{
    const auto equals = argument.find ('=');

    if (argument.rfind ("--", 0) != 0 || equals == std::string::npos)
        return { argument, std::nullopt };

    return { argument.substr (0, equals), argument.substr (equals + 1) };
}

int parseBlockSize (const std::string& text)
{
    errno = 0;
    char* end = nullptr;
    const auto value = std::strtol (text.c_str(), &end, 10);

    if (text.empty() || *end != '\0' || errno != 0 || value < 1 || value > largestBlock)
        throw UsageError ("--block needs a whole number of samples from 1 to " + std::to_string (largestBlock) + ", not \"" + text + "\"");

    return (int) value;
}

double parseSeconds (const std::string& text)
{
    char* end = nullptr;
    const auto value = std::strtod (text.c_str(), &end);

    if (text.empty() || *end != '\0' || ! std::isfinite (value) || value <= 0.0 || value > longestBenchSeconds)
        throw UsageError ("--seconds needs a duration above 0 and at most 3600, not \"" + text + "\"");

    return value;
}

ParameterSetting parseSetting (const std::string& text)
{
    const auto equals = text.find ('=');

    if (equals == std::string::npos || equals == 0)
        throw UsageError ("--set expects ID=VALUE, not \"" + text + "\"");

    return { text.substr (0, equals), text.substr (equals + 1) };
}

void storeOnce (std::optional<std::string>& slot, const std::string& option, const std::string& value)
{
    if (slot)
        throw UsageError (option + " is given twice");

    slot = value;
}

/** The option flags and valued options seen, for the checks that follow parsing. */
struct Seen
{
    std::vector<std::string> commandFlags;
    std::vector<std::string> renderOnlyOptions;
    bool demo = false;
    bool seconds = false;
};

void checkCombination (Options& options, const Seen& seen, const std::vector<std::string>& positional)
{
    if (seen.commandFlags.size() > 1)
        throw UsageError (seen.commandFlags[0] + " and " + seen.commandFlags[1] + " cannot be combined");

    if (seen.seconds && options.command != Command::benchmark)
        throw UsageError ("--seconds only applies to --bench");

    if (options.command != Command::render && ! seen.renderOnlyOptions.empty())
        throw UsageError (seen.renderOnlyOptions.front() + " only applies to rendering");

    if (options.command == Command::listParameters || options.command == Command::benchmark
        || options.command == Command::switchClicks)
    {
        if (! positional.empty())
            throw UsageError (seen.commandFlags.front() + " takes no file, got \"" + positional.front() + "\"");

        return;
    }

    const auto needsOneFile = seen.demo || options.command == Command::writeDemoDi;

    if (positional.empty())
        throw UsageError ("no output file given");

    if (positional.size() > 2 || (needsOneFile && positional.size() > 1))
        throw UsageError ("too many files: \"" + positional.back() + "\"");

    if (positional.size() == 2)
        options.inputPath = positional[0];

    options.outputPath = positional.back();
}
} // namespace

Options parseCommandLine (const std::vector<std::string>& arguments)
{
    Options options;
    Seen seen;
    std::vector<std::string> positional;

    for (size_t index = 0; index < arguments.size(); ++index)
    {
        const auto split = splitInlineValue (arguments[index]);
        const auto& name = split.first;
        const auto& inlineValue = split.second;

        const auto value = [&]() -> std::string
        {
            if (inlineValue)
                return *inlineValue;

            if (index + 1 >= arguments.size())
                throw UsageError (name + " needs a value");

            return arguments[++index];
        };

        const auto command = [&] (Command chosen)
        {
            options.command = chosen;
            seen.commandFlags.push_back (name);
        };

        if (name == "--help" || name == "-h")
        {
            options.command = Command::help;
            return options;
        }

        if (name == "--list-params")
            command (Command::listParameters);
        else if (name == "--bench")
            command (Command::benchmark);
        else if (name == "--switch-clicks")
            command (Command::switchClicks);
        else if (name == "--demo-di")
            command (Command::writeDemoDi);
        else if (name == "--demo")
            seen.demo = true;
        else if (name == "--set")
            options.settings.push_back (parseSetting (value()));
        else if (name == "--ir-a")
            storeOnce (options.irAPath, name, value());
        else if (name == "--ir-b")
            storeOnce (options.irBPath, name, value());
        else if (name == "--state")
            storeOnce (options.statePath, name, value());
        else if (name == "--save-state")
            storeOnce (options.saveStatePath, name, value());
        else if (name == "--plugin")
            storeOnce (options.pluginPath, name, value());
        else if (name == "--block")
            options.blockSize = parseBlockSize (value());
        else if (name == "--seconds")
        {
            options.benchSeconds = parseSeconds (value());
            seen.seconds = true;
        }
        else if (name == "--float")
            options.floatOutput = true;
        else if (name.size() > 1 && name[0] == '-')
            throw UsageError ("unknown option \"" + name + "\"");
        else
            positional.push_back (name);

        const auto rendersOnly = { "--set", "--ir-a", "--ir-b", "--state", "--save-state", "--demo", "--block" };

        if (std::find (rendersOnly.begin(), rendersOnly.end(), name) != rendersOnly.end())
            seen.renderOnlyOptions.push_back (name);
    }

    checkCombination (options, seen, positional);
    return options;
}

std::string usageText()
{
    return R"(usage:
  emberlode-render [options] IN.wav OUT.wav    run a WAV file through the plug-in
  emberlode-render [options] [--demo] OUT.wav  run the built-in guitar demo through it
  emberlode-render --demo-di [--float] DI.wav  write the built-in demo itself (dry, 48 kHz mono)
  emberlode-render --list-params               show every parameter ID with its range and default
  emberlode-render --bench [--seconds S]       measure the plug-in's real-time factor
  emberlode-render --switch-clicks             measure whether automated switches click
  emberlode-render --help

Rendering runs Emberlode.vst3 through its VST3 interface at the input's sample rate, mono or
stereo as the input is, into a stereo file of the input's length plus the plug-in's tail. The
plug-in's latency is removed, so the output lines up with the input.

options:
  --set ID=VALUE    set a parameter before rendering (repeatable): a number in the parameter's
                    unit (--set tarnel_gain=7.5, --set input_gain=-6dB), a choice
                    (--set os_factor=8x, --set "os_mode=Linear Phase") or a switch
                    (--set cab_bypass=on). Values outside a range are refused.
  --ir-a FILE.wav   load a user impulse response into cabinet slot A
  --ir-b FILE.wav   the same for slot B (blend with --set ir_blend=1)
  --state FILE      start from a saved plug-in state, as a host stores it; --set and --ir-a/-b
                    then change it
  --save-state FILE write the final state, loadable with --state
  --block N         samples per processing block (default 512)
  --float           write 32-bit float samples instead of 24-bit PCM
  --plugin PATH     the Emberlode.vst3 bundle to run (default: the build tree's, next to this
                    program, else ~/.vst3/Emberlode.vst3)
  --seconds S       audio per benchmark run (default 8)

Output files appear only when complete: a failed run leaves none behind.
)";
}
} // namespace emberlode_render
