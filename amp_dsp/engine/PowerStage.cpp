/*
 * Turns the voicing and the sample rate into the coefficients that the per-sample step reads, and
 * clears the signal state. setParams and prepare both go through updateCoefficients, so they may
 * come in either order. Only prepare also resets the state.
 */
#include "amp_dsp/engine/PowerStage.h"

#include "amp_dsp/EngineRate.h"

namespace amp_dsp
{
namespace
{
constexpr double constructionHighPassCap = 22e-9;
constexpr double constructionHighPassResistance = 1e6;
constexpr double constructionLowPassResistance = 100000.0;
constexpr double constructionLowPassCap = 4.7e-9;
constexpr double constructionAttackCoef = 0.99;
constexpr double constructionReleaseCoef = 0.999;
constexpr double millisecondsPerSecond = 1000.0;
constexpr double decibelsPerDecade = 20.0;

// At 48000 Hz, 7.5 ms is 360 samples, which gives exp (-1 / 360), about 0.9972.
double envelopeCoefficient (double timeConstantMs, double rate)
{
    // Time constants shorter than one sample act as one sample.
    return std::exp (-1.0 / std::max (timeConstantMs / millisecondsPerSecond * rate, 1.0));
}
} // namespace

template <typename T>
PowerStageT<T>::PowerStageT()
    : rate (fallbackRate),
      highPass (constructionHighPassCap, constructionHighPassResistance),
      lowPass (constructionLowPassResistance, constructionLowPassCap),
      dcBlock (constructionHighPassCap, constructionHighPassResistance),
      attackCoef (constructionAttackCoef),
      releaseCoef (constructionReleaseCoef)
{
    updateCoefficients();
}

template <typename T>
void PowerStageT<T>::setParams (const PowerStageParams& newParams)
{
    params = newParams;
    updateCoefficients();
}

template <typename T>
void PowerStageT<T>::updateCoefficients()
{
    lowPass.setCutoff (params.lowPassHz, lowPassResistance);
    highPass.setCutoff (params.highPassHz, highPassResistance);
    dcBlock.setCutoff (dcBlockHz, highPassResistance);
    attackCoef = envelopeCoefficient (params.sagAttackMs, rate);
    releaseCoef = envelopeCoefficient (params.sagReleaseMs, rate);
    sourceDriveGain = (1.0 + feedbackDriveBoost * params.feedback) * params.drive;
    sourceFeedbackGain = feedbackShare * params.feedback;
    const auto e = expansionScale * params.expansion;
    expansionGain = 1.0 + e;
    // The expansion curve's value at the drive limit, so sourceVoltage reaches its clamp without a
    // step. With expansion 0.14, e is 0.021 and this is 16 + 0.021 * 256 / 17, about 16.32.
    limitedSourceVoltage = maximumDrive + e * maximumDrive * maximumDrive / (1.0 + maximumDrive);
}

template <typename T>
void PowerStageT<T>::prepare (double sampleRate)
{
    rate = trustedRate (sampleRate);
    couplingCapacitor.prepare (rate);
    couplingCapacitor.reset();
    lowPass.prepare (rate);
    highPass.prepare (rate);
    dcBlock.prepare (rate);
    // Needs the new rate stored first, as the envelope coefficients are computed from it.
    updateCoefficients();
    reset();
}

template <typename T>
void PowerStageT<T>::reset()
{
    forEachState ([] (T& state) { state = T (0); });
    // The visit above zeroed this too, but sourceVoltage divides by it and the sag reading takes
    // its logarithm.
    supplyFactor = 1;
}

template <typename T>
float PowerStageT<T>::getSagLevelDb (std::size_t lane) const
{
    return static_cast<float> (decibelsPerDecade * std::log10 (wdft::lanes::lane (supplyFactor, lane)));
}

template class PowerStageT<double>;
template class PowerStageT<wdft::Double2>;
} // namespace amp_dsp
