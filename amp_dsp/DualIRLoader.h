#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <mutex>

namespace amp_dsp
{
/** The two-slot cabinet stage. Requests and queries come from the message thread (a stock request
    also from the audio thread under host automation); process and the setters run on the audio
    thread and never lock. */
class DualIRLoader : public juce::Thread
{
public:
    /** The two impulse-response slots. */
    enum Slot
    {
        A = 0,
        B = 1
    };

    /** Creates both slots and starts the worker; no response is loaded yet. */
    DualIRLoader();

    /** Stops the worker (waiting at most 3000 ms) before anything else goes. */
    ~DualIRLoader() override;

    /** Asks for a built-in cabinet; returns at once and shows its name at once. */
    void requestStockIR (Slot slot, int stockIndex);

    /** Asks for a user WAV file; ignored when the file does not exist as a file. */
    void requestFileIR (Slot slot, const juce::File& file);

    /** The file of the slot's most recent request, or an empty file after a stock request. */
    juce::File getSlotFile (Slot slot) const;

    /** The slot's display name ("Loading..." until the first request). */
    juce::String getSlotName (Slot slot) const;

    /** Source sample rate of the response the slot plays or is about to play. */
    int getSlotSourceRate (Slot slot) const;

    /** Takes the processing format; may allocate and lock; never called during a block. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears convolution history; keeps the loaded responses. */
    void reset();

    /** Target of the A/B blend: 0 = slot A only, 1 = slot B only. */
    void setBlend (float amount);

    /** True fades the stage to its dry input. */
    void setBypassed (bool bypassed);

    /** True fades slot B's share to inverted polarity. */
    void setPhaseInvertB (bool inverted);

    /** Processes the block in place at the host rate; never locks, never allocates. */
    void process (const juce::dsp::AudioBlock<float>& block);

private:
    void run() override;

    struct SlotRequestState
    {
        juce::File lastFile;
        bool lastIsFile = false;
        juce::String displayName { "Loading..." };
    };

    std::array<SlotRequestState, 2> slots;
    mutable std::mutex stateLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DualIRLoader)
};
} // namespace amp_dsp
