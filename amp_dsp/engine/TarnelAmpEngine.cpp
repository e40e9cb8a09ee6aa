/*
 * Runs a block of audio through two preamp paths, a tone stack with master and top cut, a power
 * stage and a DC blocker. setParameter only sets smoother targets; process then cuts the block
 * into chunks, derives the controls of each sample and takes either a skewed pipeline for one
 * preamp path or a stage-by-stage route during a channel fade. Stereo blocks use the two-lane
 * state directly, while mono blocks borrow its lane 0 through a one-lane state. prepare sets the
 * rate, the ramp lengths and the smoothers' starting values, so it has to come before process.
 */
#include "amp_dsp/engine/TarnelAmpEngine.h"

#include "amp_dsp/DecadeLaw.h"
#include "amp_dsp/EngineRate.h"
#include "amp_dsp/engine/SkewedSteps.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace amp_dsp
{
namespace
{
// rawParams, smoothers and lawInputs all share this order, and so does the plain index that
// setParameter takes.
constexpr std::size_t index (AmpParam p) { return static_cast<std::size_t> (p); }

constexpr float channelThreshold = 0.5f; // at or above: "Dual Triode"
constexpr double fastRampSeconds = 0.015; // channel, gain, top cut, master
constexpr double toneRampSeconds = 0.02; // bass, treble

// The channel is a switch, so its target is only ever 0 or 1: 0.49 gives 0 and 0.5 gives 1. Values
// between them occur only while the smoother ramps, and those are what make the crossfade.
float smootherTarget (std::size_t parameter, float clamped)
{
    if (parameter == index (AmpParam::Channel))
        return clamped >= channelThreshold ? 1.0f : 0.0f;

    return clamped;
}

// Lies outside the 0..1 range of real values, so it cannot be mistaken for a default.
constexpr float unset = -1.0f;

/** The values the engine starts from, as the parameters' defaults give them. */
constexpr std::array<float, ampParamCount> defaultParameters()
{
    std::array<float, ampParamCount> values {};

    // Marking each entry first lets noneUnset find one that has no assignment below.
    for (auto& value : values)
        value = unset;

    values[index (AmpParam::Channel)] = 1.0f; // "Dual Triode"
    values[index (AmpParam::Gain)] = 0.55f;
    values[index (AmpParam::Bass)] = 0.5f;
    values[index (AmpParam::Treble)] = 0.6f;
    values[index (AmpParam::TopCut)] = 0.25f;
    values[index (AmpParam::Master)] = 0.6f;
    return values;
}

constexpr bool noneUnset (const std::array<float, ampParamCount>& values)
{
    for (const auto value : values)
        if (value == unset)
            return false;

    return true;
}

// If ampParamCount grows without a matching line in defaultParameters, the new entry stays at -1
// and the build stops here.
static_assert (noneUnset (defaultParameters()), "every engine parameter needs its default");
} // namespace

TarnelAmpEngine::TarnelAmpEngine()
    : sampleRate (fallbackRate),
      encoding (availableEncoding (Encoding::avx2Fma)),
      rawParams (defaultParameters())
{
    channels.applyVoicing();
    monoChannel.applyVoicing();
    std::size_t stateCount = 0;
    // Counts the states by visiting them once, so that handedOver has its full size before any
    // audio runs and the mono hand-over need not allocate.
    channels.forEachState ([&stateCount] (AmpChannelState::Wave&) { ++stateCount; });
    handedOver.resize (stateCount);
}

double TarnelAmpEngine::driveLaw (double g)
{
    constexpr double minimum = 0.2, range = 4.4, decades = 1.5;
    return minimum + range * decadeLaw (g, decades);
}

double TarnelAmpEngine::masterLaw (double m)
{
    constexpr double minimum = 0.08, range = 2.35, decades = 1.45;
    return minimum + range * decadeLaw (m, decades);
}

double TarnelAmpEngine::topCutLaw (double t)
{
    // Each equal step of t multiplies the frequency by the same factor: t = 0 gives 18000 Hz, t =
    // 0.5 about 5020 Hz and t = 1 gives 1400 Hz.
    constexpr double highest = 18000.0, lowestRatio = 7.0 / 90.0; // 18 kHz down to 1.4 kHz
    return highest * std::exp (std::log (lowestRatio) * t);
}

void TarnelAmpEngine::prepare (const juce::dsp::ProcessSpec& spec)
{
    // Has to come first, because the channel states and the ramp lengths below are all derived
    // from this rate.
    sampleRate = trustedRate (spec.sampleRate);

    channels.prepare (sampleRate);
    monoChannel.prepare (sampleRate);

    // The ramp length is counted in samples: 0.015 s at 48 kHz is 720 samples, and the 0.02 s of
    // the tone controls is 960.
    for (const auto p : { AmpParam::Channel, AmpParam::Gain, AmpParam::TopCut, AmpParam::Master })
        smoothers[index (p)].reset (sampleRate, fastRampSeconds);

    for (const auto p : { AmpParam::Bass, AmpParam::Treble })
        smoothers[index (p)].reset (sampleRate, toneRampSeconds);

    // Starts at the stored values without a ramp, so settings made before playback do not fade in.
    snapSmoothers();
    // The snapped values may differ from those the laws were last evaluated for.
    lawsValid = false;
    // Clears signal states only; the parameters and smoothers keep the values just set.
    reset();
}

void TarnelAmpEngine::snapSmoothers()
{
    for (std::size_t p = 0; p < ampParamCount; ++p)
        smoothers[p].setCurrentAndTargetValue (smootherTarget (p, rawParams[p]));
}

void TarnelAmpEngine::reset()
{
    channels.reset();
    monoChannel.reset();
}

void TarnelAmpEngine::setParameter (unsigned parameterIndex, float value)
{
    // The index is used on two arrays unchecked below, so one out of range is dropped here.
    if (parameterIndex >= ampParamCount)
        return;

    // NaN counts as 0, like a value below the range.
    const auto clamped = value > 1.0f ? 1.0f : (value > 0.0f ? value : 0.0f);
    // Keeps the value as given apart from the clamp: a channel value of 0.7 reads back as 0.7
    // although its smoother heads for 1.
    rawParams[parameterIndex] = clamped;
    smoothers[parameterIndex].setTargetValue (smootherTarget (parameterIndex, clamped));
}

// Moves each smoother by one sample and brings controls up to date. It has to run exactly once per
// sample while anything ramps, or the ramps would change length.
void TarnelAmpEngine::advanceControls()
{
    std::array<float, ampParamCount> now;

    for (std::size_t p = 0; p < ampParamCount; ++p)
        now[p] = smoothers[p].getNextValue();

    // An exact comparison is enough, because a smoother that has arrived keeps returning the same
    // target. The exponential in the top-cut law, for one, is then skipped while that control is
    // still.
    const auto moved = [&] (AmpParam p) { return ! lawsValid || now[index (p)] != lawInputs[index (p)]; };

    if (moved (AmpParam::Gain))
        controls.drive = driveLaw (now[index (AmpParam::Gain)]);

    if (moved (AmpParam::Master))
        controls.master = masterLaw (now[index (AmpParam::Master)]);

    if (moved (AmpParam::TopCut))
        controls.topCutHz = topCutLaw (now[index (AmpParam::TopCut)]);

    if (moved (AmpParam::Channel))
        controls.triodeShare = crossfadeLaw (now[index (AmpParam::Channel)]);

    // Adding up float steps can carry a ramp slightly past its end, so the tone values are held in
    // range.
    controls.bass = std::clamp<double> (now[index (AmpParam::Bass)], 0, 1);
    controls.treble = std::clamp<double> (now[index (AmpParam::Treble)], 0, 1);
    // The plain ramp value decides which preamp paths run, while triodeShare above holds the
    // curved share used for mixing.
    controls.crossfade = now[index (AmpParam::Channel)];
    // Must follow the moved tests, which compare against the values of the sample before.
    lawInputs = now;
    lawsValid = true;
}

// With samples 2, 3, 4 and 7 active out of 10, this calls run (2, 3) and then run (7, 1). With
// none active, run is not called.
template <typename Active, typename Run>
void TarnelAmpEngine::forEachRun (std::size_t count, Active&& active, Run&& run)
{
    for (std::size_t first = 0; first < count;)
    {
        if (! active (first))
        {
            ++first;
            continue;
        }

        auto end = first + 1;

        while (end < count && active (end))
            ++end;

        run (first, end - first);
        // Sample end is already known to be inactive or past the count, so the search goes on from
        // there.
        first = end;
    }
}

bool TarnelAmpEngine::controlsAtRest() const
{
    // Snapped smoothers are at rest before any law has been evaluated for them. Testing lawsValid
    // sends the first chunk after prepare through advanceControls instead of letting it use old
    // controls.
    return lawsValid && std::none_of (smoothers.begin(), smoothers.end(), [] (const auto& s) { return s.isSmoothing(); });
}

template <bool atRest, typename State>
void TarnelAmpEngine::processChunk (State& state, Chunk chunk)
{
    // Every sample's controls first; then the stages over the chunk. A stage's result for a
    // sample depends only on its own state and its input, so any order that keeps each stage's
    // samples in turn gives the same values as sample after sample. Smoothers at rest would
    // return their targets unchanged: every sample then has the controls of the last one.
    if constexpr (atRest)
    {
        // Once is enough for the chunk here; with moving controls mixToneAndTopCut does this for
        // each sample.
        state.applyFilterControls (controls);
    }
    else
    {
        for (std::size_t i = 0; i < chunk.count; ++i)
        {
            advanceControls();
            // The stages run after this loop and at different samples, so each sample needs its
            // own copy of the controls.
            chunkControls[i] = controls;
        }
    }

    if (! onePathThroughout<atRest> (chunk.count))
    {
        crossfadeChunk<atRest> (state, chunk);
        return;
    }

    // One preamp path for the whole chunk, as always between channel switches: every stage is a
    // step of one pipeline, so the recursions of all of them overlap. A fade that ended with the
    // chunk before hands its tone-stack states over first.
    state.followCrossfade (controlsAt<atRest> (0).crossfade);

    // Exactly one path is active at this point, so testing the triode alone settles the choice.
    if (State::triodeActive (controlsAt<atRest> (0).crossfade))
        pipeDualTriode<atRest> (state, chunk);
    else
        pipePentode<atRest> (state, chunk);
}

template <bool atRest>
const AmpControls& TarnelAmpEngine::controlsAt ([[maybe_unused]] std::size_t i) const
{
    if constexpr (atRest)
        return controls;
    else
        return chunkControls[i];
}

// True when exactly one preamp path is active and it stays the same for the whole chunk. Sample 0
// is read without a check, so count must be at least 1, which process ensures by returning early
// on empty blocks.
template <bool atRest>
bool TarnelAmpEngine::onePathThroughout (std::size_t count) const
{
    const auto pentodeAt = [this] (std::size_t i) { return AmpChannelState::pentodeActive (controlsAt<atRest> (i).crossfade); };
    const auto triodeAt = [this] (std::size_t i) { return AmpChannelState::triodeActive (controlsAt<atRest> (i).crossfade); };
    // Unequal means one path on and the other off. Both active, as within a fade, gives false and
    // leads to crossfadeChunk.
    bool onePath = pentodeAt (0) != triodeAt (0);

    if constexpr (! atRest)
        for (std::size_t i = 1; onePath && i < count; ++i)
            onePath = pentodeAt (i) == pentodeAt (0) && triodeAt (i) == triodeAt (0);

    return onePath;
}

template <bool atRest, typename Wave>
Wave TarnelAmpEngine::drivenInput (const Chunk& chunk, std::size_t i) const
{
    if constexpr (wdft::lanes::count<Wave> == 1)
        return chunk.left[i] * controlsAt<atRest> (i).drive;
    else
        return Wave (chunk.left[i], chunk.right != nullptr ? chunk.right[i] : 0.0f) * controlsAt<atRest> (i).drive;
}

template <bool atRest, typename State>
void TarnelAmpEngine::pipePentode (State& state, const Chunk& chunk)
{
    using Wave = typename State::Wave;
    // The run object works on copies of the stage's states and writes them back when it is
    // destroyed, so nothing else may touch pentodeStage until this method returns.
    typename ValveStageT<Wave>::Run pentode (state.pentodeStage);
    SignalOf<Wave> curveInput, preampOut;
    const auto settle = [&] (std::size_t i) { curveInput[i] = pentode.settle (drivenInput<atRest, Wave> (chunk, i)); };
    const auto shape = [&] (std::size_t i) { preampOut[i] = pentode.shape (curveInput[i]); };
    pipeFromPreampOutput<atRest> (state, chunk, preampOut, settle, shape);
}

template <bool atRest, typename State>
void TarnelAmpEngine::pipeDualTriode (State& state, const Chunk& chunk)
{
    using Wave = typename State::Wave;
    // Each stage needs its own run, and separate arrays hold what passes between the steps, since
    // at a given moment the steps are working on different samples.
    typename ValveStageT<Wave>::Run first (state.triodeStage1), second (state.triodeStage2);
    SignalOf<Wave> curveInput, stageOut, nextCurveInput, preampOut;
    const auto settleFirst = [&] (std::size_t i) { curveInput[i] = first.settle (drivenInput<atRest, Wave> (chunk, i)); };
    // The interstage gain is applied here, between the valves, just as dualTriodeWhereActive does;
    // the two routes must agree or the level would jump when a fade begins or ends.
    const auto shapeFirst = [&] (std::size_t i) { stageOut[i] = first.shape (curveInput[i]) * State::interstageGain; };
    const auto settleSecond = [&] (std::size_t i) { nextCurveInput[i] = second.settle (stageOut[i]); };
    const auto shapeSecond = [&] (std::size_t i) { preampOut[i] = second.shape (nextCurveInput[i]); };
    pipeFromPreampOutput<atRest> (state, chunk, preampOut, settleFirst, shapeFirst, settleSecond, shapeSecond);
}

// Appends the three steps common to both paths after the given preamp steps. For each sample,
// those steps must have filled preampOut[i] before the mix reads it, so the argument order is the
// signal order.
template <bool atRest, typename State, typename... PreampSteps>
void TarnelAmpEngine::pipeFromPreampOutput (State& state, const Chunk& chunk, const SignalOf<typename State::Wave>& preampOut,
                                            PreampSteps&... preampSteps)
{
    using Wave = typename State::Wave;
    SignalOf<Wave> mixed;
    typename PowerStageT<Wave>::Run power (state.power);
    runSkewed (
        chunk.count, preampSteps...,
        [&] (std::size_t i) { mixed[i] = mixToneAndTopCut<atRest, false> (state, i, preampOut[i], preampOut[i]); },
        [&] (std::size_t i) { mixed[i] = power.step (mixed[i]); },
        [&] (std::size_t i) { writeOutput (state, chunk, i, mixed[i]); });
}

template <bool atRest, typename State>
void TarnelAmpEngine::crossfadeChunk (State& state, const Chunk& chunk)
{
    // While the channels crossfade, each preamp path runs over the runs of consecutive samples in
    // which it is active, stage after stage.
    using Wave = typename State::Wave;
    SignalOf<Wave> x, pentodeOut, triodeOut;

    // The input is gathered in full first because both paths need it, and x is then reused for the
    // mix and the power stage.
    for (std::size_t i = 0; i < chunk.count; ++i)
        x[i] = drivenInput<atRest, Wave> (chunk, i);

    pentodeWhereActive<atRest> (state, x, pentodeOut, chunk.count);
    dualTriodeWhereActive<atRest> (state, x, triodeOut, chunk.count);

    for (std::size_t i = 0; i < chunk.count; ++i)
        x[i] = mixToneAndTopCut<atRest, true> (state, i, pentodeOut[i], triodeOut[i]);

    // Works in place over the whole chunk, so the mix of every sample has to be finished before
    // it.
    state.power.process (x.data(), chunk.count);

    for (std::size_t i = 0; i < chunk.count; ++i)
        writeOutput (state, chunk, i, x[i]);
}

template <bool atRest, typename State>
void TarnelAmpEngine::pentodeWhereActive (State& state, const SignalOf<typename State::Wave>& driven,
                                          SignalOf<typename State::Wave>& out, std::size_t count)
{
    const auto active = [this] (std::size_t i) { return State::pentodeActive (controlsAt<atRest> (i).crossfade); };

    forEachRun (count, active, [&] (std::size_t first, std::size_t length) {
        // The stage works in place, so it gets a copy; driven itself must survive for the other
        // path.
        std::copy_n (driven.begin() + first, length, out.begin() + first);
        state.pentodeStage.process (out.data() + first, length);
    });
}

// Runs both triode stages over one active run before looking for the next. The stage states
// advance only on active samples, so the path takes no time while it is switched off.
template <bool atRest, typename State>
void TarnelAmpEngine::dualTriodeWhereActive (State& state, const SignalOf<typename State::Wave>& driven,
                                             SignalOf<typename State::Wave>& out, std::size_t count)
{
    const auto active = [this] (std::size_t i) { return State::triodeActive (controlsAt<atRest> (i).crossfade); };

    forEachRun (count, active, [&] (std::size_t first, std::size_t length) {
        auto* run = out.data() + first;
        std::copy_n (driven.begin() + first, length, run);
        state.triodeStage1.process (run, length);

        for (std::size_t i = 0; i < length; ++i)
            run[i] *= State::interstageGain;

        state.triodeStage2.process (run, length);
    });
}

template <bool atRest, bool bothPathsMayRun, typename State>
typename State::Wave TarnelAmpEngine::mixToneAndTopCut (State& state, std::size_t i, typename State::Wave pentodeOut,
                                                        typename State::Wave triodeOut)
{
    // The preamp mix through the tone stack, then master and top cut.
    const auto& now = controlsAt<atRest> (i);

    // The filters have to match this sample's controls before the mix passes through them.
    if constexpr (! atRest)
        state.applyFilterControls (now);

    // Within a fade the active paths can change from one sample to the next, so this is followed
    // per sample; a chunk with one path does it once in processChunk.
    if constexpr (bothPathsMayRun)
        state.followCrossfade (now.crossfade);

    return state.applyTopCut (state.template mixPaths<bothPathsMayRun> (pentodeOut, triodeOut, now), now);
}

template <typename State>
void TarnelAmpEngine::writeOutput (State& state, const Chunk& chunk, std::size_t i, typename State::Wave powered)
{
    // The final DC blocker into the block.
    const auto out = state.blockDc (powered);

    // Lane c belongs to channel c. Writing over the block is possible because input sample i was
    // read by an earlier step. The data pointers are those of the whole block, hence the added
    // start.
    for (std::size_t c = 0; c < chunk.numChannels; ++c)
        chunk.data[c][chunk.start + i] = static_cast<float> (wdft::lanes::lane (out, c));
}

void TarnelAmpEngine::process (const juce::dsp::AudioBlock<float>& block)
{
    const auto numSamples = block.getNumSamples();

    if (numSamples == 0)
        return;

    // Decaying filter tails must not fall into denormals.
    const juce::ScopedNoDenormals noDenormals;
    // Channels beyond the lane count are left as they came.
    const auto numChannels = std::min<std::size_t> (block.getNumChannels(), laneCount);
    float* data[] = { numChannels > 0 ? block.getChannelPointer (0) : nullptr,
                      numChannels > 1 ? block.getChannelPointer (1) : nullptr };

    if (numChannels == 0)
    {
        // The smoothers move with time even when there is nothing to process.
        for (std::size_t i = 0; i < numSamples; ++i)
            advanceControls();

        return;
    }

    if (numChannels > 1)
    {
        processChunks (channels, data, numChannels, numSamples);
        return;
    }

    // A mono block runs channel 0 on a state of one lane; channel state 1 stays as it was.
    handOverToMono();
    // Must stand between the two hand-overs: before the first the mono state is out of date, and
    // without the second the two-lane state would miss this block.
    processChunks (monoChannel, data, numChannels, numSamples);
    handBackFromMono();
}

template <typename State>
void TarnelAmpEngine::processChunks (State& state, float* const* data, std::size_t numChannels, std::size_t numSamples)
{
    // A block of 150 samples becomes chunks of 64, 64 and 22; the arrays of a chunk hold 64 at
    // most.
    for (std::size_t start = 0; start < numSamples; start += chunkSize)
    {
        const auto count = std::min (chunkSize, numSamples - start);

        const Chunk chunk { data, numChannels, start, count, data[0] + start, numChannels > 1 ? data[1] + start : nullptr };

        // Nothing in a chunk throws: noexcept spares the flattened body the unwinding paths that
        // would split it into pieces, across which the compiler neither fuses nor schedules.
        runIn (encoding, [&]() noexcept {
            // Asked anew for each chunk, so a ramp costs only the chunks it touches. A 720-sample
            // ramp that starts with the block takes the per-sample route for 12 chunks, and the
            // thirteenth runs at rest.
            if (controlsAtRest())
                processChunk<true> (state, chunk);
            else
                processChunk<false> (state, chunk);
        });
    }
}

// Values are matched purely by position, so both states must visit the same number of states in
// the same order. The crossfading flag is not among the visited values and is carried over
// separately.
void TarnelAmpEngine::handOverToMono()
{
    auto kept = handedOver.begin();
    channels.forEachState ([&kept] (AmpChannelState::Wave& state) { *kept++ = state.lane (0); });
    kept = handedOver.begin();
    monoChannel.forEachState ([&kept] (double& state) { state = *kept++; });
    monoChannel.setCrossfading (channels.isCrossfading());
}

void TarnelAmpEngine::handBackFromMono()
{
    auto kept = handedOver.begin();
    monoChannel.forEachState ([&kept] (double& state) { *kept++ = state; });
    kept = handedOver.begin();
    // Rebuilds each wave from the new lane 0 and its own lane 1, which keeps the right channel's
    // state through mono blocks.
    channels.forEachState ([&kept] (AmpChannelState::Wave& state) { state = AmpChannelState::Wave (*kept++, state.lane (1)); });
    channels.setCrossfading (monoChannel.isCrossfading());
}

// Reads the two-lane state, which handBackFromMono brings up to date after a mono block.
float TarnelAmpEngine::getSagDb() const { return channels.power.getSagLevelDb (0); }

const char* TarnelAmpEngine::getEngineName() const { return "chowdsp_wdf (Emberlode)"; }
} // namespace amp_dsp
