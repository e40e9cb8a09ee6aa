/*
 * Sets up a valve stage: it turns a parameter record into element values, filter cutoffs and curve
 * constants, and fits them to a sample rate. The per-sample work in the header relies on these
 * being current, so both the constructor and prepare go through setParams.
 */
#include "amp_dsp/engine/ValveStage.h"

#include "amp_dsp/EngineRate.h"

namespace amp_dsp
{
namespace
{
// Only get the filters built; setParams replaces the cutoffs in the constructor body.
constexpr double constructionFilterCap = 22e-9;
constexpr double constructionFilterResistance = 1e6;
} // namespace

template <typename T>
ValveStageT<T>::ValveStageT()
    : rate (fallbackRate),
      brightFilter (constructionFilterCap, constructionFilterResistance),
      outputFilter (constructionFilterCap, constructionFilterResistance)
{
    setParams (params);
}

template <typename T>
void ValveStageT<T>::setParams (const ValveStageParams& newParams)
{
    params = newParams;
    // The limits apply to the circuit elements alone, so params still returns the record as given.
    source.setResistanceValue (std::max (params.sourceResistance, minimumSourceResistance));
    couplingCapacitor.setCapacitanceValue (std::max (params.couplingCap, minimumCouplingCap));
    gridResistor.setResistanceValue (std::max (params.gridResistance, minimumGridResistance));
    gridCapacitor.setCapacitanceValue (std::max (params.gridCap, minimumGridCap));
    outputFilter.setCutoff (params.outputHighPassHz, filterResistance);
    brightFilter.setCutoff (params.brightHighPassHz, filterResistance);
    updateCurveConstants();
}

template <typename T>
void ValveStageT<T>::updateCurveConstants()
{
    // Divides by both limits of the record, so neither may be 0.
    slopeOverSaturation = params.slope / params.saturationLimit;
    kneeScale = negativeSwingSlope * params.slope / params.cutoffLimit;
    // The curve's own tanh with the same operands, so that a grid at rest gives exactly 0.
    restOutputCompensation = params.saturationLimit * curve_math::tanh (params.bias * slopeOverSaturation);
}

template <typename T>
void ValveStageT<T>::prepare (double sampleRate)
{
    rate = trustedRate (sampleRate);
    couplingCapacitor.prepare (rate);
    gridCapacitor.prepare (rate);
    couplingCapacitor.reset();
    gridCapacitor.reset();
    outputFilter.prepare (rate);
    brightFilter.prepare (rate);
    // The filters already have the new rate when their cutoffs are set again.
    setParams (params);
    reset();
}

template <typename T>
void ValveStageT<T>::reset()
{
    forEachState ([] (T& state) { state = T (0); });
}

// The method bodies are visible only here, so another wave type needs its own line.
template class ValveStageT<double>;
template class ValveStageT<wdft::Double2>;
} // namespace amp_dsp
