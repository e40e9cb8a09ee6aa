/*
 * Passes each call on to the stages of one plug-in instance, in signal order. Audio is changed in
 * place, so each stage reads what the one before it wrote. The chain must be prepared before it
 * processes.
 */
#include "amp_dsp/chain/SignalChain.h"

#include "amp_dsp/chain/ChainParameters.h"

namespace amp_dsp
{
SignalChain::SignalChain (std::unique_ptr<amp_dsp::AmpEngine> ampEngine) : engine (std::move (ampEngine))
{
    // The host gets a plain pointer; the engine member keeps ownership and, declared before the
    // host, outlives it.
    host.setEngine (engine.get());
    cabinet.requestStockIR (amp_dsp::DualIRLoader::Slot::A, chain_parameters::irAStock.defaultIndex);
    cabinet.requestStockIR (amp_dsp::DualIRLoader::Slot::B, chain_parameters::irBStock.defaultIndex);
}

void SignalChain::prepare (const juce::dsp::ProcessSpec& spec)
{
    input.prepare (spec.sampleRate);
    host.prepare (spec);
    cabinet.prepare (spec);
    post.prepare (spec);
}

void SignalChain::reset()
{
    input.clearGate();
    host.reset();
    cabinet.reset();
    post.reset();
}

int SignalChain::activeLatencySamples() const
{
    return host.latencySamplesFor (host.getActiveMode(), host.getActiveFactor());
}

void SignalChain::process (const juce::dsp::AudioBlock<float>& block)
{
    input.process (block);
    host.process (block);
    cabinet.process (block);
    post.process (block);
}

void SignalChain::processMonoIntoStereo (const juce::dsp::AudioBlock<float>& block)
{
    const auto source = block.getSingleChannelBlock (0);
    input.process (source);
    host.process (source);
    // The source is channel 0 itself, processed in place; what channel 1 held is overwritten
    // unread.
    block.getSingleChannelBlock (1).copyFrom (source);
    cabinet.process (block);
    post.process (block);
}
} // namespace amp_dsp
