#pragma once

#include <juce_dsp/juce_dsp.h>

namespace amp_dsp
{
/** Engine parameter indices, as passed to AmpEngine::setParameter. */
enum class AmpParam : unsigned
{
    Channel = 0, // preamp channel: 0 = "Pentode", 1 = "Dual Triode"
    Gain = 1,
    Bass = 2,
    Treble = 3,
    TopCut = 4,
    Master = 5
};

/** Number of engine parameters; indices at or above it are ignored. */
static constexpr unsigned ampParamCount = 6;

/** The amplifier model as the plug-in frame drives it. Every call comes from the audio thread
    (prepare also from the host's preparation, which never overlaps a block). */
class AmpEngine
{
public:
    /** Releases everything the engine holds. */
    virtual ~AmpEngine() = default;

    /** Takes the engine rate (host rate times the oversampling factor), the largest engine block
        and the channel count; may allocate; leaves the engine cleared with its parameter smoothing
        settled on the last values given. */
    virtual void prepare (const juce::dsp::ProcessSpec& spec) = 0;

    /** Clears all signal state; parameters and element values stay. */
    virtual void reset() = 0;

    /** Sets the target of one parameter; index is an AmpParam, larger indices are ignored, the
        value is limited to 0..1. */
    virtual void setParameter (unsigned index, float value) = 0;

    /** Processes the block in place at the engine rate: at most its first two channels, further
        channels are left as they are. Allocates nothing. */
    virtual void process (const juce::dsp::AudioBlock<float>& block) = 0;

    /** Supply-sag level in dB after the last processed sample of channel 0: 0 with no sag,
        negative while the supply sags. */
    virtual float getSagDb() const = 0;

    /** A constant descriptive text of the model. */
    virtual const char* getEngineName() const = 0;
};
} // namespace amp_dsp
