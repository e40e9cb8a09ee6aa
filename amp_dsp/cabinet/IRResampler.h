#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

namespace amp_dsp
{
/** The modified Bessel function of the first kind, order 0, summed as its power series; the Kaiser
    window of the rate converter is built from it. */
double besselI0 (double x);

/** Converts an impulse response from sourceRate to targetRate with a Kaiser-windowed sinc
    interpolator in double precision and removes the DC the conversion leaves. Within half a hertz
    the response comes back unchanged, DC included; a response or a rate that is empty gives an
    empty response. shouldStop, when given, is asked once per output frame and abandons the work
    (with an empty result) when it says so, so that a long conversion never delays shutdown. */
juce::AudioBuffer<float> resampleImpulseResponse (juce::AudioBuffer<float> response,
                                                  double sourceRate,
                                                  double targetRate,
                                                  const std::function<bool()>& shouldStop = {});
} // namespace amp_dsp
