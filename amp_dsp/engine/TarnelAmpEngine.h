#pragma once

#include "amp_dsp/AmpEngine.h"
#include "amp_dsp/Encoding.h"
#include "amp_dsp/engine/AmpChannelState.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace amp_dsp
{
/** The Tarnel class-A amplifier: "Pentode" and "Dual Triode" preamp channels, passive tone stack,
    master volume, top cut and an EL84 power stage with supply sag, per sample in double precision. */
class TarnelAmpEngine final : public AmpEngine
{
public:
    /** Builds both channel states with the amplifier's voicing, at 48 kHz. */
    TarnelAmpEngine();

    /** Sets the engine rate, the ramp lengths, snaps the smoothers to the stored values and clears. */
    void prepare (const juce::dsp::ProcessSpec& spec) override;

    /** Clears the signal state of both channel states. */
    void reset() override;

    /** Stores the clamped value and makes it the target of that parameter's smoothing. */
    void setParameter (unsigned index, float value) override;

    /** Processes the first two channels of the block in place; a mono block costs one lane, not two. */
    void process (const juce::dsp::AudioBlock<float>& block) override;

    /** The supply sag of channel state 0 in dB. */
    float getSagDb() const override;

    /** "chowdsp_wdf (Emberlode)". */
    const char* getEngineName() const override;

    /** The last value given per parameter, clamped to 0..1. */
    float getRawParameter (AmpParam parameter) const { return rawParams[static_cast<std::size_t> (parameter)]; }

    /** The smoothed value of a parameter as the next sample would start from. */
    float getSmoothedParameter (AmpParam parameter) const
    {
        return smoothers[static_cast<std::size_t> (parameter)].getCurrentValue();
    }

    /** True while a parameter's smoothing is still moving. */
    bool isSmoothing (AmpParam parameter) const { return smoothers[static_cast<std::size_t> (parameter)].isSmoothing(); }

    /** The engine rate in use. */
    double getSampleRate() const { return sampleRate; }

    /** Both channel states: lane 0 is the left or mono channel, lane 1 the right. A mono block runs
        on a state of one lane, which takes lane 0 over at its start and hands it back at its end. */
    const AmpChannelState& getChannelStates() const { return channels; }

    /** The encoding process runs: AVX2 with FMA where the processor has both. */
    Encoding getEncoding() const { return encoding; }

    /** Selects an encoding; on a processor without AVX2 and FMA the baseline stays in use. */
    void setEncoding (Encoding wanted) { encoding = availableEncoding (wanted); }

    /** Preamp drive for a smoothed gain g. */
    static double driveLaw (double g);

    /** Master gain for a smoothed master m. */
    static double masterLaw (double m);

    /** Top-cut frequency in Hz for a smoothed top cut t. */
    static double topCutLaw (double t);

    /** The dual-triode path's share of the preamp mix at a smoothed channel crossfade h: a smooth
        step from 0 to 1, level at both ends, so that a fade starts and ends without a corner. */
    static double crossfadeLaw (double h) { return h * h * (3 - 2 * h); }

private:
    /** Samples per chunk: each stage runs over a chunk before the next, so that the recursions of
        independent stages and channels overlap in the processor. */
    static constexpr std::size_t chunkSize = 64;

    static constexpr std::size_t laneCount = wdft::lanes::count<AmpChannelState::Wave>;

    /** A wave per sample of a chunk. */
    template <typename Wave>
    using SignalOf = std::array<Wave, chunkSize>;

    /** Where a chunk lies in the block: count samples from start on. */
    struct Chunk
    {
        float* const* data; // the block's first two channels, the second null for a mono block
        std::size_t numChannels;
        std::size_t start;
        std::size_t count;
        const float* left; // channel 0 from start on
        const float* right; // channel 1 from start on, null for a mono block
    };

    void advanceControls();
    bool controlsAtRest() const;

    // The stages of a chunk in signal order, on the channel state of the block's layout; atRest
    // says that the controls of the last sample hold throughout.
    template <typename State>
    void processChunks (State& state, float* const* data, std::size_t numChannels, std::size_t numSamples);
    template <bool atRest, typename State>
    void processChunk (State& state, Chunk chunk); // a copy of its own, whose fields the loops keep in registers
    template <bool atRest>
    const AmpControls& controlsAt (std::size_t i) const;
    template <bool atRest>
    bool onePathThroughout (std::size_t count) const;
    template <bool atRest, typename Wave>
    Wave drivenInput (const Chunk& chunk, std::size_t i) const;
    template <bool atRest, typename State>
    void pipePentode (State& state, const Chunk& chunk);
    template <bool atRest, typename State>
    void pipeDualTriode (State& state, const Chunk& chunk);
    template <bool atRest, typename State, typename... PreampSteps>
    void pipeFromPreampOutput (State& state, const Chunk& chunk, const SignalOf<typename State::Wave>& preampOut,
                               PreampSteps&... preampSteps);
    template <bool atRest, typename State>
    void crossfadeChunk (State& state, const Chunk& chunk);
    template <bool atRest, typename State>
    void pentodeWhereActive (State& state, const SignalOf<typename State::Wave>& driven, SignalOf<typename State::Wave>& out,
                             std::size_t count);
    template <bool atRest, typename State>
    void dualTriodeWhereActive (State& state, const SignalOf<typename State::Wave>& driven,
                                SignalOf<typename State::Wave>& out, std::size_t count);
    template <bool atRest, bool bothPathsMayRun, typename State>
    typename State::Wave mixToneAndTopCut (State& state, std::size_t i, typename State::Wave pentodeOut,
                                           typename State::Wave triodeOut);
    template <typename State>
    void writeOutput (State& state, const Chunk& chunk, std::size_t i, typename State::Wave powered);

    /** Calls run (first, length) for each maximal run of samples below count where active (i) holds. */
    template <typename Active, typename Run>
    static void forEachRun (std::size_t count, Active&& active, Run&& run);
    void snapSmoothers();
    void handOverToMono();
    void handBackFromMono();

    double sampleRate;
    Encoding encoding;
    AmpChannelState channels;
    // A mono block runs on one lane: it takes lane 0 of every signal state and hands it back.
    MonoChannelState monoChannel;
    std::vector<double> handedOver; // lane 0 of every signal state; sized at construction
    std::array<float, ampParamCount> rawParams;
    std::array<juce::SmoothedValue<float>, ampParamCount> smoothers;

    // The laws of the last sample, and the smoothed values they came from: a law is evaluated
    // again only when its smoother moved.
    AmpControls controls;
    std::array<AmpControls, chunkSize> chunkControls {};
    std::array<float, ampParamCount> lawInputs {};
    bool lawsValid = false;
};
} // namespace amp_dsp
