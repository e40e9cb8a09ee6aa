#pragma once

#include "amp_dsp/cabinet/CabinetMixer.h"
#include "amp_dsp/cabinet/IRDecoder.h"
#include "amp_dsp/cabinet/IRRequestRecord.h"
#include "amp_dsp/cabinet/IRSlot.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace amp_dsp
{
/** The two-slot cabinet stage. Requests and queries come from the message thread (a stock request
    also from the audio thread under host automation) and never wait for a load (only
    waitForInstalls does, for callers that may block); a worker thread
    decodes, converts and installs each response in the slot's standby convolver; process and the
    setters run on the audio thread and never lock or allocate. */
class DualIRLoader : public juce::Thread
{
public:
    /** The two impulse-response slots. */
    enum Slot
    {
        A = 0,
        B = 1
    };

    /** Why the slot's most recent request, a user file, is not what it plays. */
    enum class FileProblem
    {
        none, // it plays (or is about to play) the file, or its request is a built-in cabinet
        missing, // there is no such file on this machine
        unreadable // the file exists but could not be decoded
    };

    /** Creates both slots and starts the worker; no response is loaded yet. */
    DualIRLoader();

    /** Stops the worker (waiting at most 3000 ms) before anything else goes. */
    ~DualIRLoader() override;

    /** Asks for a built-in cabinet; returns at once and shows its name at once. Takes no lock,
        allocates nothing and makes no system call, since host automation may call it on the
        audio thread: it does not wake the worker, which looks for it every few milliseconds. */
    void requestStockIR (Slot slot, int stockIndex);

    /** Asks for a user WAV file; ignored when the file does not exist as a file. */
    void requestFileIR (Slot slot, const juce::File& file);

    /** Asks for a user file that a restored state names, whether or not it exists here: the file
        stays the slot's request (and saved path), and where it cannot be used the slot plays the
        built-in cabinet stockIndex in its place. */
    void restoreFileIR (Slot slot, const juce::File& file, int stockIndex);

    /** Blocks until the worker has installed (or found it cannot use) the most recent request of
        each slot, at most timeoutMs; a slot still priming or fading in a response is not waited
        for, since that only advances with processed audio. True when nothing was left. May lock
        and wait: never call it on a real-time audio thread. */
    bool waitForInstalls (int timeoutMs);

    /** Whether the slot's most recent request is a user file that the worker could not use. */
    FileProblem getSlotFileProblem (Slot slot) const;

    /** The file of the slot's most recent request, or an empty file after a stock request. */
    juce::File getSlotFile (Slot slot) const;

    /** The slot's display name ("Loading..." until the first request). */
    juce::String getSlotName (Slot slot) const;

    /** Source sample rate of the response the slot plays or is about to play. */
    int getSlotSourceRate (Slot slot) const;

    /** The processing rate that response was converted to, at which it is heard (0 before any). */
    int getSlotPlaybackRate (Slot slot) const;

    /** True until the worker is done with the slot's most recent request: before the first prepare,
        while it decodes and converts, and while a slot fading in a response holds it back. */
    bool isSlotLoading (Slot slot) const;

    /** True while a newly loaded response of the slot waits for the next block to switch to it. */
    bool isResponseWaiting (Slot slot) const;

    /** True while the audio thread primes or fades in a new response of the slot. */
    bool isSlotSwapping (Slot slot) const;

    /** Takes the processing format; may allocate and lock; never called during a block. A new
        rate has both slots load their most recent request again. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears convolution history; keeps the loaded responses. Never called during a block. */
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
    /** A request as the worker took it. */
    struct Job
    {
        IRRequest request;
        juce::uint64 number;
    };

    /** The processing format as the worker read it. */
    struct FormatSnapshot
    {
        juce::dsp::ProcessSpec spec;
        juce::uint32 generation;
    };

    void run() override;
    bool serveSlot (Slot slot);
    std::optional<DecodedImpulseResponse> decodeOrStandIn (Slot slot, const IRRequest& request, bool& failed);
    void finishJob (Slot slot, juce::uint64 number, bool failed);
    bool installsAreSettled() const;
    std::optional<Job> takePendingRequest (Slot slot);
    FormatSnapshot readFormat();
    bool waitForStandby (IRSlot& slot);
    void handOver (Slot slot, juce::AudioBuffer<float>&& response, int responseSourceRate, const Job& job, juce::uint32 formatConvertedFor);
    bool isLatestRequest (Slot slot, juce::uint64 number) const;
    void requeueLastRequests();
    void processChunk (const juce::dsp::AudioBlock<float>& chunk);

    std::array<IRSlot, 2> slots;
    std::array<IRRequestRecord, 2> requests; // their file requests and the worker's side guarded by stateLock
    mutable std::mutex stateLock;
    std::condition_variable jobFinished; // with stateLock: the worker is done with a request

    // Held by the worker while it installs into a standby convolver, and by prepare and reset,
    // which re-prepare or clear all four: the two never overlap. The worker waits for a swap in
    // progress (priming, then fading) before taking it, so that wait never holds up prepare.
    std::mutex installLock;
    juce::dsp::ProcessSpec format {}; // set by the first prepare; guarded by installLock
    juce::uint32 formatGeneration = 0; // counts rate changes; guarded by installLock
    std::atomic<bool> prepared { false };

    juce::AudioBuffer<float> dryBuffer;
    CabinetMixer mixer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DualIRLoader)
};
} // namespace amp_dsp
