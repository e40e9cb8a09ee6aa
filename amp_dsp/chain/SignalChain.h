#pragma once

#include "amp_dsp/AmpEngine.h"
#include "amp_dsp/cabinet/DualIRLoader.h"
#include "amp_dsp/chain/EngineHost.h"
#include "amp_dsp/chain/InputStage.h"
#include "amp_dsp/chain/PostStage.h"

#include <memory>

namespace amp_dsp
{
/** All signal-processing state of one plug-in instance, in signal order. Declaration order is
    destruction order in reverse: post stage, cabinet, oversamplers, then the engine. */
struct SignalChain
{
    /** Takes ownership of the engine (which may be null) and asks the cabinet for the stock
        parameters' defaults. */
    explicit SignalChain (std::unique_ptr<amp_dsp::AmpEngine> ampEngine);

    /** Prepares every stage for the host format; allocates. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears every stage's state; frees nothing. */
    void reset();

    /** Reported latency of the active oversampler, in host-rate samples. */
    int activeLatencySamples() const;

    /** Runs input stage, engine, cabinet and post stage in place on at most two channels of a
        block no longer than the prepared maximum. */
    void process (const juce::dsp::AudioBlock<float>& block);

    /** The same for a mono source on a two-channel block: the input stage and the engine run on
        channel 0 alone, and their output is copied to channel 1 before the cabinet, as if both
        channels had carried the source. */
    void processMonoIntoStereo (const juce::dsp::AudioBlock<float>& block);

    std::unique_ptr<amp_dsp::AmpEngine> engine;
    InputStage input;
    EngineHost host;
    amp_dsp::DualIRLoader cabinet;
    PostStage post;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SignalChain)
};
} // namespace amp_dsp
