#pragma once

#include "amp_dsp/AmpEngine.h"
#include "amp_dsp/EngineRate.h"
#include "amp_dsp/chain/ChainParameters.h"
#include "amp_dsp/chain/RaisedCosineRamp.h"
#include "amp_dsp/oversampling/Oversampler.h"

#include <array>
#include <atomic>
#include <memory>
#include <optional>

namespace amp_dsp
{
/** Runs the amplifier engine inside the active one of six prebuilt oversamplers. A change of
    factor or filter kind is made in silence: the running configuration's output fades out, the
    switch happens, and the new configuration starts from rest with its input fading in. */
class EngineHost
{
public:
    /** Number of oversampling factors and filter kinds: the choices of their parameters. */
    static constexpr int factorCount = chain_parameters::osFactor.count;
    static constexpr int modeCount = chain_parameters::osMode.count;

    /** A host with no engine, at the fallback format until prepared. */
    EngineHost() = default;

    /** The engine the host runs (not owned; may be null, and then the stage passes its input). */
    void setEngine (amp_dsp::AmpEngine* engineToRun) { engine = engineToRun; }

    /** Asks for an oversampling factor and a filter kind by choice index; the audio thread
        switches to them at its next block. Safe from any thread. */
    void requestFactor (int factor) { requestedFactor.store (factor, std::memory_order_relaxed); }
    void requestMode (int mode) { requestedMode.store (mode, std::memory_order_relaxed); }

    /** The choice last asked for, and the choice running now. Safe from any thread. */
    int getRequestedFactor() const { return requestedFactor.load(); }
    int getActiveFactor() const { return activeFactor.load(); }
    int getActiveMode() const { return activeMode.load(); }

    /** The host format the bank was built for. */
    const juce::dsp::ProcessSpec& getPreparedSpec() const { return baseSpec; }

    /** Samples left of the running configuration's fade-out before a switch; none when not fading out. */
    std::optional<size_t> samplesUntilSwitch() const { return outputFade.samplesUntilSilent(); }

    /** Builds the whole bank for the host format and prepares the engine for the requested
        choice; allocates. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears the oversamplers, the engine and the fades; frees nothing. */
    void reset();

    /** Runs the engine stage on the block, following a requested change of factor or filter
        kind; skipped when there is no engine or no bank. */
    void process (const juce::dsp::AudioBlock<float>& block);

    /** Latency in host-rate samples of the bank entry for a filter kind and factor, rounded. */
    int latencySamplesFor (int mode, int factor) const;

private:
    Oversampler* activeOversampler() const;
    void prepareEngineForFactor();
    void followRequest();
    void switchToRequested();
    void runEngine (const juce::dsp::AudioBlock<float>& block);

    amp_dsp::AmpEngine* engine = nullptr;
    juce::dsp::ProcessSpec baseSpec { amp_dsp::fallbackRate, 512, 2 };
    std::array<std::unique_ptr<Oversampler>, modeCount * factorCount> oversamplers;
    std::atomic<int> requestedFactor { chain_parameters::osFactor.defaultIndex };
    std::atomic<int> requestedMode { chain_parameters::osMode.defaultIndex };
    std::atomic<int> activeFactor { chain_parameters::osFactor.defaultIndex };
    std::atomic<int> activeMode { chain_parameters::osMode.defaultIndex };
    RaisedCosineRamp outputFade;
    RaisedCosineRamp inputFade;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EngineHost)
};
} // namespace amp_dsp
