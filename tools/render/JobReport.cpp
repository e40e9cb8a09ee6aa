/*
 * Turns finished and failed jobs into text: the summary and total lines, the clipping warning, the
 * JSON of a whole run, and the single JSON line that carries a result from a worker. resultObject
 * builds the JSON form of a result for both runJson and resultLine, and parseResultLine reads the
 * same keys back into a JobResult. Infinite levels, as silence gives, travel as null and become
 * minus infinity again when parsed. The functions here keep no state between calls; the keys are
 * the only thing they share.
 */
#include "JobReport.h"

#include "ToolError.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace emberlode_render
{
namespace
{
// The writing and the parsing code share these keys, so renaming one keeps the worker line
// readable but changes the JSON a user receives.
const juce::Identifier inputKey { "input" };
const juce::Identifier outputKey { "output" };
const juce::Identifier formatKey { "format" };
const juce::Identifier sampleRateKey { "sample_rate" };
const juce::Identifier secondsKey { "seconds" };
const juce::Identifier processingKey { "processing_seconds" };
const juce::Identifier realTimeKey { "real_time_factor" };
const juce::Identifier peakKey { "peak_dbfs" };
const juce::Identifier rmsKey { "rms_dbfs" };
const juce::Identifier clippedKey { "clipped_samples" };
const juce::Identifier latencyKey { "latency_removed" };
const juce::Identifier settingsKey { "settings" };
const juce::Identifier reasonKey { "error" };

juce::String fromStd (const std::string& text) { return juce::String::fromUTF8 (text.c_str()); }

/** JSON has no infinities: they travel as null. */
juce::var finiteOrNull (double value) { return std::isfinite (value) ? juce::var (value) : juce::var(); }

// The reading half of finiteOrNull. A void var stands for a JSON null and also for a key that is
// absent, so both give the fallback.
double numberOr (const juce::var& value, double fallback) { return value.isVoid() ? fallback : (double) value; }

juce::var resultObject (const JobResult& result)
{
    auto* object = new juce::DynamicObject();
    // The holder takes a reference at once, so the object is counted from here on and is released
    // if a later step throws.
    const juce::var holder (object);
    object->setProperty (inputKey, fromStd (result.input));
    object->setProperty (outputKey, fromStd (result.output));
    object->setProperty (formatKey, fromStd (result.format));
    object->setProperty (sampleRateKey, result.sampleRate);
    object->setProperty (secondsKey, result.seconds);
    object->setProperty (processingKey, result.processingSeconds);
    // Written for readers of the JSON only; parseResultLine skips it because JobResult works it
    // out from seconds and processing time.
    object->setProperty (realTimeKey, finiteOrNull (result.realTimeFactor()));
    object->setProperty (peakKey, finiteOrNull (result.levels.peakDbfs));
    object->setProperty (rmsKey, finiteOrNull (result.levels.rmsDbfs));
    object->setProperty (clippedKey, (juce::int64) result.levels.clippedSamples);
    object->setProperty (latencyKey, result.latencyRemoved);

    auto* settings = new juce::DynamicObject();
    // Handing the new object to its parent before filling it gives it an owner; the pointer stays
    // good while the parent lives.
    object->setProperty (settingsKey, juce::var (settings));

    // The ids become property names, so an id that came twice would keep only its last value.
    for (const auto& [id, value] : result.settings)
        settings->setProperty (juce::Identifier (fromStd (id)), fromStd (value));

    return holder;
}

juce::var failedObject (const FailedJob& job)
{
    auto* object = new juce::DynamicObject();
    const juce::var holder (object);
    object->setProperty (inputKey, fromStd (job.input));
    object->setProperty (outputKey, fromStd (job.output));
    object->setProperty (reasonKey, fromStd (job.reason));
    return holder;
}

struct Totals
{
    double audioSeconds = 0.0;
};

// Sums rendered audio only; failed jobs are not passed in and add nothing.
Totals totalsOf (const std::vector<JobResult>& results)
{
    Totals totals;

    for (const auto& result : results)
        totals.audioSeconds += result.seconds;

    return totals;
}

// Speed against elapsed time, not against the jobs' summed processing time: 24 s of audio in 6 s
// gives 4. With no elapsed time it is infinite, which prints as text but must pass through
// finiteOrNull for JSON.
double wallRealTime (double audioSeconds, double wallSeconds)
{
    return wallSeconds > 0.0 ? audioSeconds / wallSeconds : std::numeric_limits<double>::infinity();
}
} // namespace

std::string summaryLine (const JobResult& result)
{
    // snprintf never writes past the buffer: text longer than 2047 characters, for example from a
    // very long output path, is cut there.
    char line[2048];
    std::snprintf (line, sizeof (line),
                   "%s: %.2f s, stereo, %.0f Hz, %s | %.1fx real time | peak %s, RMS %s | latency removed: %d samples | clipped: %zu samples",
                   result.output.c_str(), result.seconds, result.sampleRate, result.format.c_str(), result.realTimeFactor(),
                   dbfsText (result.levels.peakDbfs).c_str(), dbfsText (result.levels.rmsDbfs).c_str(), result.latencyRemoved,
                   result.levels.clippedSamples);
    return line;
}

void warnIfClipped (const JobResult& result)
{
    // The count can only rise when the meter limits, and runJob turns limiting off for float
    // output, so float files never warn.
    if (result.levels.clippedSamples > 0)
        std::fprintf (stderr,
                      "emberlode-render: warning: %s clipped: %zu samples were beyond full scale and limited to it; lower "
                      "output_level, use --normalize, or write --float\n",
                      result.output.c_str(), result.levels.clippedSamples);
}

std::string totalLine (const std::vector<JobResult>& results, const std::vector<FailedJob>& failed, double wallSeconds)
{
    const auto totals = totalsOf (results);
    char line[512];
    // The first number is both lists together: 3 results and 1 failure print as "4 jobs: 3
    // rendered, 1 failed".
    std::snprintf (line, sizeof (line), "%zu jobs: %zu rendered, %zu failed | %.1f s of audio in %.1f s (%.1fx real time)",
                   results.size() + failed.size(), results.size(), failed.size(), totals.audioSeconds, wallSeconds,
                   wallRealTime (totals.audioSeconds, wallSeconds));
    return line;
}

std::string runJson (const std::vector<JobResult>& results, const std::vector<FailedJob>& failed, double wallSeconds)
{
    juce::Array<juce::var> done, notDone;

    for (const auto& result : results)
        done.add (resultObject (result));

    for (const auto& job : failed)
        notDone.add (failedObject (job));

    auto* total = new juce::DynamicObject();
    const juce::var totalHolder (total);
    const auto totals = totalsOf (results);
    // A var has no constructor for size_t, so the counts are cast to a type it holds.
    total->setProperty ("jobs", (int) (results.size() + failed.size()));
    total->setProperty ("rendered", (int) results.size());
    total->setProperty ("failed", (int) failed.size());
    total->setProperty ("audio_seconds", totals.audioSeconds);
    total->setProperty ("wall_seconds", wallSeconds);
    total->setProperty (realTimeKey, finiteOrNull (wallRealTime (totals.audioSeconds, wallSeconds)));

    auto* run = new juce::DynamicObject();
    const juce::var runHolder (run);
    run->setProperty ("jobs", done);
    run->setProperty ("failed", notDone);
    run->setProperty ("total", totalHolder);
    // Without the one-line flag JUCE spreads the JSON over several indented lines, which suits a
    // reader but not the worker line.
    return juce::JSON::toString (runHolder).toStdString();
}

// The flag keeps the whole object on one line, so that a line is a complete result; newlines
// inside strings are escaped by JSON.
std::string resultLine (const JobResult& result) { return juce::JSON::toString (resultObject (result), true).toStdString(); }

JobResult parseResultLine (const std::string& line)
{
    juce::var parsed;

    // Valid JSON that is not an object, such as a number or an array, is refused too, since the
    // properties below are read through the object.
    if (juce::JSON::parse (fromStd (line), parsed).failed() || parsed.getDynamicObject() == nullptr)
        throw ToolError ("a worker sent a result that is not JSON: " + line);

    auto& object = *parsed.getDynamicObject();
    JobResult result;
    // A missing text key gives an empty string and a missing number gives 0; only the two levels
    // below have another fallback.
    result.input = object.getProperty (inputKey).toString().toStdString();
    result.output = object.getProperty (outputKey).toString().toStdString();
    result.format = object.getProperty (formatKey).toString().toStdString();
    result.sampleRate = object.getProperty (sampleRateKey);
    result.seconds = object.getProperty (secondsKey);
    result.processingSeconds = object.getProperty (processingKey);
    result.levels.peakDbfs = numberOr (object.getProperty (peakKey), -std::numeric_limits<double>::infinity());
    result.levels.rmsDbfs = numberOr (object.getProperty (rmsKey), -std::numeric_limits<double>::infinity());
    // Goes through int64, the type resultObject stored, because a var does not convert to size_t
    // directly.
    result.levels.clippedSamples = (std::size_t) (juce::int64) object.getProperty (clippedKey);
    result.latencyRemoved = object.getProperty (latencyKey);

    // Without a settings object the list simply stays empty.
    if (auto* settings = object.getProperty (settingsKey).getDynamicObject())
        for (const auto& setting : settings->getProperties())
            result.settings.emplace_back (setting.name.toString().toStdString(), setting.value.toString().toStdString());

    return result;
}
} // namespace emberlode_render
