#pragma once

#include "amp_dsp/chain/ChainParameters.h"

#include <juce_dsp/juce_dsp.h>

namespace amp_dsp
{
/** Input gain and a linked noise gate (one detector for all channels, 4 dB hysteresis, hold). */
class InputStage
{
public:
    /** At this threshold or below the gate is switched off: the bottom of the range means no gate. */
    static constexpr float gateOffAtOrBelowDb = -79.5f;

    /** Takes the gain in dB (clamped to the parameter's range) as the target of the 15 ms gain ramp. */
    void setInputGainDb (float dB);

    /** Takes the gate threshold in dB (clamped to the parameter's range); the gate closes 4 dB below it. */
    void setThresholdDb (float dB);

    /** Sets the time constants for the rate and starts from an open gate with no ramp pending. */
    void prepare (double rate);

    /** Returns the gate to its open rest state. */
    void clearGate();

    /** Applies gain and gate in place to the block's channels, sample by sample; a non-finite
        input sample becomes 0. */
    void process (const juce::dsp::AudioBlock<float>& block);

    /** Whether the gate is open (or holding) after the last sample. */
    bool isGateOpen() const { return gateOpen; }

    /** The gate's gain after the last sample: 1 open, 0 closed, between them while it moves. */
    float getGateGain() const { return gateGain; }

    /** The detector's level after the last sample. */
    float getEnvelope() const { return envelope; }

    /** How long the gate stays open after the level falls below the close threshold, in samples. */
    int getHoldSamples() const { return holdSamples; }

private:
    void advanceGate (float peak);

    float inputGainDb = chain_parameters::inputGain.defaultValue;
    float thresholdDb = chain_parameters::gateThreshold.defaultValue;
    float openThreshold = 1.0e-4f;
    float closeThreshold = 6.3e-5f;
    juce::SmoothedValue<float> inputGainSmoothed { 0.0f };
    float attackCoeff = 0.9f;
    float releaseCoeff = 0.999f;
    float openCoeff = 0.95f;
    float closeCoeff = 0.999f;
    int holdSamples = 1680;
    float envelope = 0.0f;
    float gateGain = 1.0f;
    int holdCounter = 0;
    bool gateOpen = true;
};
} // namespace amp_dsp
