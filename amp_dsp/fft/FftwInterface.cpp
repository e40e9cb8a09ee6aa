// JUCE's FFT calls these seven functions of FFTW's interface when it is built with
// JUCE_DSP_USE_STATIC_FFTW. We serve them with our own real-time safe FourierTransform instead of
// linking FFTW, whose execute functions allocate and free memory. Only the calls JUCE makes are
// provided: plans are made for power-of-two sizes, and the planning flags mean nothing here.
// The symbols stay inside our binaries (hidden below, and the VST3 module exports only its entry
// points), so a host that loads the real FFTW never meets them.
#include "amp_dsp/fft/FourierTransform.h"

namespace
{
/** FFTW's sign of the forward transform's exponent. */
static constexpr int fftwForward = -1;

/** A plan is a transform of the planned size, made when planning: JUCE plans when it builds an
    FFT object, on a loader thread or in prepare, never while processing. */
struct Plan
{
    Plan (int size, bool inverseToUse) : transform (size), inverse (inverseToUse) {}

    amp_dsp::FourierTransform transform;
    const bool inverse; // for complex plans, the sign they were made with
};

Plan& planOf (void* plan) { return *static_cast<Plan*> (plan); }
} // namespace

#pragma GCC visibility push(hidden)

extern "C"
{
void* fftwf_plan_dft_1d (int size, void*, void*, int sign, int);
void* fftwf_plan_dft_r2c_1d (int size, void*, void*, int);
void* fftwf_plan_dft_c2r_1d (int size, void*, void*, int);
void fftwf_destroy_plan (void* plan);
void fftwf_execute_dft (void* plan, void* input, void* output);
void fftwf_execute_dft_r2c (void* plan, void* input, void* output);
void fftwf_execute_dft_c2r (void* plan, void* input, void* output);

void* fftwf_plan_dft_1d (int size, void*, void*, int sign, int)
{
    return new Plan (size, sign != fftwForward);
}

void* fftwf_plan_dft_r2c_1d (int size, void*, void*, int)
{
    return new Plan (size, false);
}

void* fftwf_plan_dft_c2r_1d (int size, void*, void*, int)
{
    return new Plan (size, true);
}

void fftwf_destroy_plan (void* plan)
{
    delete static_cast<Plan*> (plan);
}

void fftwf_execute_dft (void* plan, void* input, void* output)
{
    auto& p = planOf (plan);
    const auto* in = static_cast<const float*> (input);
    auto* out = static_cast<float*> (output);

    if (p.inverse)
        p.transform.inverse (in, out);
    else
        p.transform.forward (in, out);
}

void fftwf_execute_dft_r2c (void* plan, void* input, void* output)
{
    planOf (plan).transform.forwardReal (static_cast<const float*> (input), static_cast<float*> (output));
}

void fftwf_execute_dft_c2r (void* plan, void* input, void* output)
{
    planOf (plan).transform.inverseReal (static_cast<const float*> (input), static_cast<float*> (output));
}
}

#pragma GCC visibility pop
