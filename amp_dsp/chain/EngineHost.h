#pragma once

#include "amp_dsp/AmpEngine.h"
#include "amp_dsp/EngineRate.h"
#include "amp_dsp/chain/ChainParameters.h"
#include "amp_dsp/chain/RaisedCosineRamp.h"

#include <array>
#include <atomic>
#include <memory>

namespace amp_ui
{
/** Runs the amplifier engine inside the active one of six prebuilt oversamplers. A change of
    factor or filter kind is made in silence: the running configuration's output fades out, the
    switch happens, and the new configuration starts from rest with its input fading in. */
struct EngineHost
{
    /** Number of oversampling factors and filter kinds: the choices of their parameters. */
    static constexpr int factorCount = chain_parameters::osFactor.count;
    static constexpr int modeCount = chain_parameters::osMode.count;

    /** Builds the whole bank for the host format and prepares the engine for the requested
        choice; allocates. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears the oversamplers, the engine and the fades; frees nothing. */
    void reset();

    /** Runs the engine stage on the block, following a requested change of factor or filter
        kind; skipped when there is no engine or no bank. */
    void process (const juce::dsp::AudioBlock<float>& block);

    /** Prepares the engine for the active oversampling factor. */
    void prepareEngineForFactor();

    /** Latency in host-rate samples of the bank entry for a filter kind and factor, rounded. */
    int latencySamplesFor (int mode, int factor) const;

    amp_dsp::AmpEngine* engine = nullptr;
    juce::dsp::ProcessSpec baseSpec { amp_dsp::fallbackRate, 512, 2 };
    std::array<std::unique_ptr<juce::dsp::Oversampling<float>>, modeCount * factorCount> oversamplers;
    std::atomic<int> requestedFactor { 1 };
    std::atomic<int> requestedMode { 0 };
    std::atomic<int> activeFactor { 1 };
    std::atomic<int> activeMode { 0 };
    RaisedCosineRamp outputFade;
    RaisedCosineRamp inputFade;

private:
    juce::dsp::Oversampling<float>* activeOversampler() const;
    void followRequest();
    void switchToRequested();
    void runEngine (const juce::dsp::AudioBlock<float>& block);
};
} // namespace amp_ui
