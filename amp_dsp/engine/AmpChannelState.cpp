#include "amp_dsp/engine/AmpChannelState.h"

#include <algorithm>
#include <limits>

namespace amp_dsp
{
namespace
{
constexpr double constructionTopCutResistance = 100000.0;
constexpr double constructionTopCutCap = 4.7e-9;
constexpr double constructionHighPassCap = 22e-9;
constexpr double constructionHighPassResistance = 1e6;
constexpr double outputHighPassHz = 12.0;
constexpr double outputHighPassResistance = 100000.0;
constexpr double maximumCutoffFraction = 0.45;
} // namespace

template <typename T>
AmpChannelStateT<T>::AmpChannelStateT()
    : topCut (constructionTopCutResistance, constructionTopCutCap),
      outputHighPass (constructionHighPassCap, constructionHighPassResistance),
      appliedTopCutHz (std::numeric_limits<double>::quiet_NaN())
{
}

template <typename T>
void AmpChannelStateT<T>::applyVoicing()
{
    pentodeStage.setParams (ValveStageParams::pentode());
    triodeStage1.setParams (ValveStageParams::firstTriode());
    triodeStage2.setParams (ValveStageParams::secondTriode());
    toneStack.setParams (wdf::ToneStackParams::engineVoicing());
    power.setParams (PowerStageParams::engineVoicing());
}

template <typename T>
void AmpChannelStateT<T>::prepare (double sampleRate)
{
    pentodeStage.prepare (sampleRate);
    triodeStage1.prepare (sampleRate);
    triodeStage2.prepare (sampleRate);
    toneStack.prepare (sampleRate);
    topCut.prepare (sampleRate);
    power.prepare (sampleRate);
    outputHighPass.prepare (sampleRate);
    outputHighPass.setCutoff (std::min (outputHighPassHz, maximumCutoffFraction * sampleRate), outputHighPassResistance);
    // The top-cut limits depend on the rate: write it afresh at the next sample.
    appliedTopCutHz = std::numeric_limits<double>::quiet_NaN();
}

template <typename T>
void AmpChannelStateT<T>::reset()
{
    pentodeStage.reset();
    triodeStage1.reset();
    triodeStage2.reset();
    toneStack.reset();
    triodeFadeCharges = {};
    crossfading = false;
    topCut.reset();
    power.reset();
    outputHighPass.reset();
}

template <typename T>
void AmpChannelStateT<T>::changeCrossfade (bool bothPaths, double crossfade)
{
    // The path that joins starts from the states of the one that was playing, so that neither
    // path sees the other's signal; the path that stays keeps its states in the stack.
    if (bothPaths)
        triodeFadeCharges = toneStack.getCharges();
    else if (triodeActive (crossfade))
        toneStack.setCharges (triodeFadeCharges);

    crossfading = bothPaths;
}

template class AmpChannelStateT<double>;
template class AmpChannelStateT<wdft::Double2>;
} // namespace amp_dsp
