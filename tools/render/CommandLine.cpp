/*
 * Turns the argument list into an Options value, or throws UsageError with a message for the user.
 * A single loop reads the arguments from left to right, stores each option's parsed value and
 * notes in Seen which kinds of option appeared. Rules that span several options wait until the
 * loop has ended, so the order on the command line does not affect them. Files are collected
 * separately and become inputs or output paths in that last step, since their meaning depends on
 * the chosen mode.
 */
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
constexpr double longestTailSeconds = 60.0;
constexpr double quietestNormalizeDbfs = -60.0;
// Also sets the bound for --shard, whose two numbers may go up to its square, 1048576.
constexpr int mostJobs = 1024;

/** Splits "--name=value" into its two parts; other arguments come back whole. */
std::pair<std::string, std::optional<std::string>> splitInlineValue (const std::string& argument)
{
    // Only the first equals sign splits, so "--set=os_factor=8x" gives "--set" and "os_factor=8x".
    // An argument without the leading "--", such as the file name "a=b.wav", is not split.
    const auto equals = argument.find ('=');

    if (argument.rfind ("--", 0) != 0 || equals == std::string::npos)
        return { argument, std::nullopt };

    return { argument.substr (0, equals), argument.substr (equals + 1) };
}

/** A whole number in a range, or UsageError with what the option needs. */
int parseWholeNumber (const std::string& option, const std::string& text, int lowest, int highest)
{
    // strtol sets errno on overflow but does not clear it on success, so an older error would
    // otherwise be taken for this one.
    errno = 0;
    char* end = nullptr;
    const auto value = std::strtol (text.c_str(), &end, 10);

    // Empty text needs its own test, as strtol would return 0 with end at the terminator. The end
    // test refuses trailing characters, as in "12x". The range test comes before the cast, so the
    // narrowing to int loses nothing.
    if (text.empty() || *end != '\0' || errno != 0 || value < lowest || value > highest)
        throw UsageError (option + " needs a whole number from " + std::to_string (lowest) + " to " + std::to_string (highest)
                          + ", not \"" + text + "\"");

    return (int) value;
}

/** A finite number in a range, or UsageError with what the option needs. */
double parseNumber (const std::string& option, const std::string& text, double lowest, double highest, const std::string& need)
{
    char* end = nullptr;
    const auto value = std::strtod (text.c_str(), &end);

    // strtod also accepts "inf" and "nan". NaN would slip through both range comparisons, as they
    // are false for it, so isfinite has to refuse it; a number too large for a double becomes
    // infinite and fails there too.
    if (text.empty() || *end != '\0' || ! std::isfinite (value) || value < lowest || value > highest)
        throw UsageError (option + " needs " + need + ", not \"" + text + "\"");

    return value;
}

// Splits ID=VALUE at the first equals sign, so the value may contain more of them. An empty ID is
// refused, while "x=" passes with an empty value. Whether the ID exists is not checked here.
ParameterSetting parseSetting (const std::string& text)
{
    const auto equals = text.find ('=');

    if (equals == std::string::npos || equals == 0)
        throw UsageError ("--set expects ID=VALUE, not \"" + text + "\"");

    return { text.substr (0, equals), text.substr (equals + 1) };
}

/** The value a word stands for among an option's choices, or UsageError listing them. */
template <typename Value>
Value chooseWord (const std::string& option, const std::string& text, std::initializer_list<std::pair<const char*, Value>> choices,
                  const std::string& need)
{
    // The comparison is by content and exact, so letter case matters: "WAV" does not match "wav".
    for (const auto& [word, value] : choices)
        if (text == word)
            return value;

    throw UsageError (option + " takes " + need + ", not \"" + text + "\"");
}

emberlode_audio::SampleFormat parseBits (const std::string& text)
{
    // The enum type is spelled out because the compiler cannot deduce Value from nested braces.
    return chooseWord<emberlode_audio::SampleFormat> (
        "--bits", text, { { "16", emberlode_audio::SampleFormat::pcm16 }, { "24", emberlode_audio::SampleFormat::pcm24 } },
        "16 or 24 (--float writes 32-bit float)");
}

TailLength parseTail (const std::string& text)
{
    // The word is tested before the number parser sees it. "0" is a fixed tail of no length, which
    // differs from "auto" even though both carry 0.0 seconds.
    if (text == "auto")
        return { TailLength::Kind::untilSilent, 0.0 };

    // The message states the range in words, so a change to longestTailSeconds has to be made in
    // this text as well.
    return { TailLength::Kind::fixed, parseNumber ("--tail", text, 0.0, longestTailSeconds, "seconds from 0 to 60 or \"auto\"") };
}

// Parses K/N, with K counted from 0: "3/8" gives index 3 and count 8, while "8/8" is refused
// because the last index is 7.
Shard parseShard (const std::string& text)
{
    const auto slash = text.find ('/');
    // Built before the checks, so that each way of failing reports the same message with the whole
    // text.
    const auto malformed = UsageError ("--shard needs K/N with 0 <= K < N, not \"" + text + "\"");

    if (slash == std::string::npos)
        throw malformed;

    // parseWholeNumber would complain about one half of the text alone; the handler below replaces
    // its error with the one about K/N. The index check's own throw passes through the same
    // handler and comes out unchanged.
    try
    {
        // A slash at the very end leaves an empty second part, which parseWholeNumber refuses. In
        // "1/2/3" the second part is "2/3", refused for its trailing characters. The lower bound
        // of 1 keeps a count of zero out.
        Shard shard { parseWholeNumber ("--shard", text.substr (0, slash), 0, mostJobs * mostJobs),
                      parseWholeNumber ("--shard", text.substr (slash + 1), 1, mostJobs * mostJobs) };

        if (shard.index >= shard.count)
            throw malformed;

        return shard;
    }
    catch (const UsageError&)
    {
        throw malformed;
    }
}

emberlode_host::StateFormat parseStateFormat (const std::string& text)
{
    return chooseWord<emberlode_host::StateFormat> (
        "--state-format", text, { { "plugin", emberlode_host::StateFormat::plugin }, { "vst3", emberlode_host::StateFormat::vst3 } },
        "plugin or vst3");
}

emberlode_audio::Container parseContainer (const std::string& text)
{
    return chooseWord<emberlode_audio::Container> (
        "--out-format", text, { { "wav", emberlode_audio::Container::wav }, { "flac", emberlode_audio::Container::flac } }, "wav or flac");
}

// Refuses a repeated option instead of letting the last one win. An empty value counts as given
// too, because the test is on the optional and not on its text. Options stored by plain
// assignment, such as --block, do take the last value.
void storeOnce (std::optional<std::string>& slot, const std::string& option, const std::string& value)
{
    if (slot)
        throw UsageError (option + " is given twice");

    slot = value;
}

/** The option flags seen, for the checks that follow parsing. */
struct Seen
{
    // Names are kept in the order given, so that error messages can quote what the user typed.
    std::vector<std::string> commandFlags;
    std::vector<std::string> renderOnlyOptions;
    std::vector<std::string> batchOnlyOptions;
    // Set when the option appears, because benchSeconds alone cannot tell a given value from the
    // default.
    bool seconds = false;
    // --bits and --float write the same sampleFormat field, so these two flags are what shows that
    // both were given.
    bool bits = false;
    bool floatOutput = false;
};

bool isOneOf (const std::string& name, std::initializer_list<const char*> names)
{
    // The elements are C strings but name is a std::string, so find compares text and not
    // pointers.
    return std::find (names.begin(), names.end(), name) != names.end();
}

// Decides what the positional arguments mean in each render mode, and stores them. The modes are
// tested in a fixed order: manifest, output folder, demo, then a plain pair of files. Each branch
// either throws or returns, so the later ones can rely on the earlier modes being absent.
void checkRenderFiles (Options& options, const std::vector<std::string>& positional)
{
    // Comes before the --out-dir branch because the two may be combined: a manifest's relative
    // outputs go into that folder. Inputs stay empty here, as the manifest names them.
    if (options.manifestPath)
    {
        if (! positional.empty())
            throw UsageError ("--manifest names the inputs itself; got \"" + positional.front() + "\" as well");

        if (options.demo)
            throw UsageError ("--demo and --manifest cannot be combined");

        return;
    }

    // Inputs are stored as given, folders included; nothing here looks at the disk.
    if (options.outDir)
    {
        if (options.demo)
            throw UsageError ("--demo renders into one file: give it OUT.wav instead of --out-dir");

        if (positional.empty())
            throw UsageError ("--out-dir needs input files or folders to render");

        options.inputs = positional;
        return;
    }

    // The demo takes the place of the input, so the one file is the output and inputs stays empty.
    if (options.demo)
    {
        if (positional.size() != 1)
            throw UsageError (positional.empty() ? "--demo needs the output file: --demo OUT.wav"
                                                 : "--demo takes only the output file, got \"" + positional.front() + "\" as well");

        options.outputPath = positional.front();
        return;
    }

    // Zero, one and more than two files each get their own message, which leaves exactly two for
    // the assignments at the end: first the input, then the output.
    if (positional.empty())
        throw UsageError ("no files given: IN.wav OUT.wav renders a file, --demo OUT.wav the built-in demo");

    if (positional.size() == 1)
        throw UsageError ("only one file given (\"" + positional.front()
                          + "\"): IN.wav OUT.wav renders a file, --demo OUT.wav the built-in demo");

    if (positional.size() > 2)
        throw UsageError ("several inputs need --out-dir DIR for their outputs");

    options.inputs = { positional[0] };
    options.outputPath = positional[1];
}

// Applies the rules that need the whole command line. Order matters: conflicting commands are
// refused first, so the checks after them deal with a single command. The branches for other
// commands return early, and only a render reaches the file checks.
void checkCombination (Options& options, const Seen& seen, const std::vector<std::string>& positional)
{
    // Counts flags and not distinct commands, so the same command given twice is refused as well.
    if (seen.commandFlags.size() > 1)
        throw UsageError (seen.commandFlags[0] + " and " + seen.commandFlags[1] + " cannot be combined");

    if (seen.seconds && options.command != Command::benchmark)
        throw UsageError ("--seconds only applies to --bench");

    if (seen.bits && seen.floatOutput)
        throw UsageError ("--bits and --float cannot be combined");

    if (options.command == Command::writeDemoDi)
    {
        if (positional.size() != 1)
            throw UsageError ("--demo-di needs exactly one output file");

        options.outputPath = positional.front();
        return;
    }

    // A worker returns before the test for render-only options, so options such as --block can be
    // given along with its job.
    if (options.command == Command::worker)
    {
        if (! positional.empty())
            throw UsageError ("--worker takes no file, got \"" + positional.front() + "\"");

        return;
    }

    // Here the command was set through the command lambda in parseCommandLine, which records the
    // flag as well, so commandFlags.front() exists. A new command has to go through that lambda
    // too.
    if (options.command != Command::render)
    {
        if (! seen.renderOnlyOptions.empty())
            throw UsageError (seen.renderOnlyOptions.front() + " only applies to rendering");

        if (! positional.empty())
            throw UsageError (seen.commandFlags.front() + " takes no file, got \"" + positional.front() + "\"");

        return;
    }

    // Either option makes the run a batch; --jobs, --shard and --out-format have no meaning for a
    // single file.
    const auto batch = options.outDir || options.manifestPath;

    if (! batch && ! seen.batchOnlyOptions.empty())
        throw UsageError (seen.batchOnlyOptions.front() + " only applies with --out-dir or --manifest");

    checkRenderFiles (options, positional);
}
} // namespace

Options parseCommandLine (const std::vector<std::string>& arguments)
{
    Options options;
    Seen seen;
    std::vector<std::string> positional;
    // Sound options go into the defaults that each job starts from, not into one particular job.
    auto& job = options.jobDefaults;

    for (size_t index = 0; index < arguments.size(); ++index)
    {
        const auto split = splitInlineValue (arguments[index]);
        // Refers into split, which lives as long as this pass of the loop, so the lambdas below
        // may capture it by reference.
        const auto& name = split.first;
        const auto& inlineValue = split.second;

        // Fetches the option's value: the inline part if there is one, even if empty, otherwise
        // the next argument. The second case advances index, so it must be called at most once per
        // option, or it would swallow a further argument. The next argument is taken whatever it
        // looks like, which lets "--normalize -6" work.
        const auto value = [&]() -> std::string {
            if (inlineValue)
                return *inlineValue;

            if (index + 1 >= arguments.size())
                throw UsageError (name + " needs a value");

            return arguments[++index];
        };

        // Selects the command and records its flag together. A later command overwrites an earlier
        // one here, and checkCombination then refuses the pair.
        const auto command = [&] (Command chosen) {
            options.command = chosen;
            seen.commandFlags.push_back (name);
        };

        // Returns at once, so later arguments are not looked at and no combination is checked. A
        // malformed argument before it has already thrown.
        if (name == "--help" || name == "-h")
        {
            options.command = Command::help;
            return options;
        }

        if (name == "--version")
        {
            options.command = Command::version;
            return options;
        }

        // Names are matched whole, so abbreviations are not recognised. At the end of the chain,
        // other arguments that start with a dash are refused as unknown, except a lone "-", which
        // counts as a file like the remaining ones.
        if (name == "--list-params")
            command (Command::listParameters);
        else if (name == "--list-presets")
            command (Command::listPresets);
        else if (name == "--bench")
            command (Command::benchmark);
        else if (name == "--switch-clicks")
            command (Command::switchClicks);
        else if (name == "--demo-di")
            command (Command::writeDemoDi);
        else if (name == "--show-state")
        {
            command (Command::showState);
            options.showStatePath = value();
        }
        else if (name == "--worker")
        {
            command (Command::worker);
            options.workerJob = value();
        }
        else if (name == "--demo")
            options.demo = true;
        else if (name == "--set")
            job.settings.push_back (parseSetting (value()));
        else if (name == "--ir-a")
            storeOnce (job.irA, name, value());
        else if (name == "--ir-b")
            storeOnce (job.irB, name, value());
        else if (name == "--state")
            storeOnce (job.statePath, name, value());
        else if (name == "--preset")
            storeOnce (job.presetName, name, value());
        else if (name == "--save-state")
            storeOnce (options.saveStatePath, name, value());
        else if (name == "--state-format")
            options.saveStateFormat = parseStateFormat (value());
        else if (name == "--plugin")
            storeOnce (options.render.pluginPath, name, value());
        else if (name == "--block")
            options.render.blockSize = parseWholeNumber (name, value(), 1, largestBlock);
        else if (name == "--bits")
        {
            options.render.sampleFormat = parseBits (value());
            seen.bits = true;
        }
        else if (name == "--float")
        {
            options.render.sampleFormat = emberlode_audio::SampleFormat::float32;
            seen.floatOutput = true;
        }
        else if (name == "--tail")
            options.render.tail = parseTail (value());
        else if (name == "--normalize")
            options.render.normalizeDbfs = parseNumber (name, value(), quietestNormalizeDbfs, 0.0, "a peak level in dBFS from -60 to 0");
        else if (name == "--allow-missing-ir")
            options.render.allowMissingIr = true;
        else if (name == "--out-dir")
            storeOnce (options.outDir, name, value());
        else if (name == "--out-format")
            options.batchContainer = parseContainer (value());
        else if (name == "--manifest")
            storeOnce (options.manifestPath, name, value());
        else if (name == "--shard")
            options.shard = parseShard (value());
        else if (name == "--jobs")
            options.jobs = parseWholeNumber (name, value(), 1, mostJobs);
        else if (name == "--json")
            options.json = true;
        else if (name == "--quiet")
            options.quiet = true;
        else if (name == "--seconds")
        {
            // Kept in a variable because the text is needed again for the message, and a second
            // call of value could consume another argument.
            const auto text = value();
            options.benchSeconds = parseNumber (name, text, 0.0, longestBenchSeconds, "a duration above 0 and at most 3600");

            // parseNumber's range includes its lower end, so 0 gets past it and is refused here.
            if (options.benchSeconds <= 0.0)
                throw UsageError ("--seconds needs a duration above 0 and at most 3600, not \"" + text + "\"");

            seen.seconds = true;
        }
        else if (name.size() > 1 && name[0] == '-')
            throw UsageError ("unknown option \"" + name + "\"");
        else
            positional.push_back (name);

        // Reached after the option itself has been accepted. Options left out of this list, such
        // as --plugin and --quiet, are also accepted with the other commands. A new option that
        // only affects rendering belongs in the list, or --bench and the like would silently
        // ignore it.
        if (isOneOf (name, { "--set", "--ir-a", "--ir-b", "--state", "--preset", "--save-state", "--state-format", "--demo", "--block",
                             "--bits", "--tail", "--normalize", "--allow-missing-ir", "--out-dir", "--out-format", "--manifest",
                             "--shard", "--jobs", "--json" }))
            seen.renderOnlyOptions.push_back (name);

        // These names are in the list above too: that one guards against other commands, this one
        // against a render of a single file.
        if (isOneOf (name, { "--out-format", "--shard", "--jobs" }))
            seen.batchOnlyOptions.push_back (name);
    }

    // Runs after the loop because a later argument can still change the mode: "--jobs 4" may come
    // before "--out-dir".
    checkCombination (options, seen, positional);
    return options;
}

// Returns the help text as one literal, line breaks included. It is not generated from the parser,
// so a new option or a changed limit or default has to be entered here by hand. --worker is not
// listed, as a batch passes it to its own worker processes.
std::string usageText()
{
    // The text starts right after the parenthesis, so the output has no blank first line.
    return R"(usage:
  emberlode-render [options] IN OUT.wav             run an audio file through the plug-in
  emberlode-render [options] --demo OUT.wav         run the built-in guitar demo through it
  emberlode-render [options] --out-dir DIR IN...    run files, or every audio file in folders, into DIR
  emberlode-render [options] --manifest JOBS.jsonl  run the jobs a manifest lists (see below)
  emberlode-render --demo-di [--float] DI.wav       write the built-in demo itself (dry, 48 kHz mono)
  emberlode-render --show-state FILE                print the parameters and IR paths a state holds
  emberlode-render --list-params                    show every parameter ID with its range and default
  emberlode-render --list-presets                   show the factory presets with what each is for
  emberlode-render --bench [--seconds S]            measure the plug-in's real-time factor
  emberlode-render --switch-clicks                  measure whether automated switches click
  emberlode-render --version | --help

Rendering runs Emberlode.vst3 through its VST3 interface at the input's sample rate, mono or
stereo as the input is, into a stereo file of the input's length plus the plug-in's tail. The
plug-in's latency is removed, so the output lines up with the input. Inputs are WAV (8 to 32-bit
integer, 32 or 64-bit float, RF64), AIFF, AIFF-C or FLAC; the output's extension chooses WAV or
FLAC. An input is never written: an output that is the input, by its name or through a link, is
refused. Output files appear only when complete: a failed run leaves none behind.

sound:
  --set ID=VALUE    set a parameter (repeatable): a number in the parameter's unit
                    (--set tarnel_gain=7.5, --set input_gain=-6dB), a choice
                    (--set os_factor=8x, --set "os_mode=Linear Phase") or a switch
                    (--set cab_bypass=on). Values outside a range are refused.
  --ir-a FILE.wav   load a user impulse response into cabinet slot A;
  --ir-a stock:NAME return slot A to a built-in cabinet (--list-params shows the names)
  --ir-b ...        the same for slot B (blend with --set ir_blend=1)
  --state FILE      start from a saved state: the plug-in's own (as the standalone's "Save
                    current state..." writes it) or a VST3 host's; --set and --ir-a/-b change it
  --preset NAME     start from a factory preset (--list-presets shows them; letter case does
                    not matter): every parameter, stock cabinets in both slots; --set and
                    --ir-a/-b change it
  --allow-missing-ir  render with the stock cabinet when a state's IR file is missing or
                    unreadable (by default that is an error)
  --save-state FILE write the final state (one job only), loadable with --state and by the
                    standalone
  --state-format plugin|vst3  the form --save-state writes (default plugin)

output:
  --bits 16|24      integer sample size (default 24)
  --float           write 32-bit float samples (WAV only)
  --tail S|auto     seconds of tail after the input (default: the plug-in's 2.5 s); auto stops
                    once the output stays below -90 dBFS for 100 ms, after at most 2.5 s
  --normalize DB    scale the whole output so that its peak is DB dBFS (an offline step after
                    rendering, not a limiter)
  --block N         samples per processing block (default 512)
  --plugin PATH     the Emberlode.vst3 bundle to run (default: the build tree's, next to this
                    program, else a system install's ../lib/vst3 beside it, else
                    ~/.vst3/Emberlode.vst3)

batches:
  --out-dir DIR     where the outputs go: each input's name with the output format's extension
  --out-format wav|flac  the outputs' format in --out-dir (default wav)
  --manifest FILE   JSON Lines, one job per line: {"input": "take.wav", "output": "out.wav",
                    "set": {"tarnel_gain": 7.5}, "ir_a": "cab.wav", "ir_b": "stock:NAME",
                    "state": "song.state", "preset": "NAME"}; only "input" is needed. Relative
                    inputs, IRs and states are found beside the manifest, relative outputs in
                    --out-dir (else beside the manifest). Command-line sound options apply to
                    every job; a job's own settings come after them.
  --jobs N          jobs rendered side by side, each in its own process (default: one per core)
  --shard K/N       render only the K-th of N equal shares (K from 0): job i when i % N == K

reporting:
  --json            print the summary as JSON on stdout instead of lines
  --quiet           no progress bar and no summary; warnings and errors still go to stderr
  --seconds S       audio per benchmark run (default 8)

Exit codes: 0 when every job rendered, 1 when any failed (the others are completed), 2 for a
malformed command line.
)";
}
} // namespace emberlode_render
