// The impulse-response decoding path on arbitrary bytes written to a file, as a user or a saved
// project could name one: truncated headers, huge chunk sizes, odd bit depths, zero or absurd
// sample rates, no channels or dozens of them. It never crashes, never allocates beyond what
// two seconds of a sane response need (the run's -malloc_limit_mb), and yields either a clean
// failure or a valid response: one or two channels, at most two seconds of its rate (none at all
// when the file holds no complete frame, which the loader hands over as an empty response), every
// sample finite.
#include "FuzzSupport.h"

#include "amp_dsp/cabinet/IRDecoder.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    emberlode_fuzz::initialiseRuntime();
    static const juce::TemporaryFile fileForInput (".wav");

    const auto& file = fileForInput.getFile();
    file.replaceWithData (data, size);

    amp_dsp::IRRequest request;
    request.isFile = true;
    request.file = file;
    const auto decoded = amp_dsp::decodeImpulseResponse (request);

    if (! decoded.has_value())
        return 0;

    const auto& samples = decoded->samples;
    const auto channels = samples.getNumChannels(), frames = samples.getNumSamples();

    if (channels < 1 || channels > 2)
        emberlode_fuzz::fail ("decoded " + std::to_string (channels) + " channels");

    if (! (decoded->sampleRate > 0.0) || frames > (juce::int64) (amp_dsp::maximumImpulseSeconds * decoded->sampleRate) + 1)
        emberlode_fuzz::fail ("decoded " + std::to_string (frames) + " frames at " + std::to_string (decoded->sampleRate) + " Hz");

    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < frames; ++i)
            if (! std::isfinite (samples.getSample (channel, i)))
                emberlode_fuzz::fail ("a decoded sample is not finite");

    return 0;
}
