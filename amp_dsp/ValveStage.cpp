/*
 * Turns a parameter record into the element values, filter cutoffs and curve constants that the
 * per-sample code uses. Construction and prepare both go through setParams, so limits and derived
 * constants have one source. prepare settles the rate first, then re-applies the record and clears
 * the signal states.
 */
#include "amp_dsp/ValveStage.h"

#include "amp_dsp/EngineRate.h"

namespace amp_dsp
{
namespace
{
constexpr double constructionFilterCap = 22e-9;
constexpr double constructionFilterResistance = 1e6;
} // namespace

ValveStage::ValveStage()
    : rate (fallbackRate),
      brightFilter (constructionFilterCap, constructionFilterResistance),
      outputFilter (constructionFilterCap, constructionFilterResistance)
{
    setParams (params);
}

void ValveStage::setParams (const ValveStageParams& newParams)
{
    params = newParams;
    // The limits reach the elements only: a sourceResistance of 200 gives a 1000 ohm source, while
    // getParams still returns 200.
    source.setResistanceValue (std::max (params.sourceResistance, minimumSourceResistance));
    couplingCapacitor.setCapacitanceValue (std::max (params.couplingCap, minimumCouplingCap));
    gridResistor.setResistanceValue (std::max (params.gridResistance, minimumGridResistance));
    gridCapacitor.setCapacitanceValue (std::max (params.gridCap, minimumGridCap));
    outputFilter.setCutoff (params.outputHighPassHz, filterResistance);
    brightFilter.setCutoff (params.brightHighPassHz, filterResistance);
    updateCurveConstants();
}

void ValveStage::updateCurveConstants()
{
    // Formed once per record, so the curve above u = 0 needs no division per sample;
    // saturationLimit must not be 0.
    slopeOverSaturation = params.slope / params.saturationLimit;
    // The curve's own tanh with the same operands, so that a grid at rest gives exactly 0.
    restOutputCompensation = params.saturationLimit * curve_math::tanh (params.bias * slopeOverSaturation);
}

void ValveStage::prepare (double sampleRate)
{
    rate = trustedRate (sampleRate);
    couplingCapacitor.prepare (rate);
    gridCapacitor.prepare (rate);
    couplingCapacitor.reset();
    gridCapacitor.reset();
    outputFilter.prepare (rate);
    brightFilter.prepare (rate);
    // The argument is the member itself, so the record stays as it was and only the values derived
    // from it are written again.
    setParams (params);
    reset();
}

void ValveStage::reset()
{
    couplingCapacitor.reset();
    gridCapacitor.reset();
    outputFilter.reset();
    brightFilter.reset();
}
} // namespace amp_dsp
