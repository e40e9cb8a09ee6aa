#pragma once

#include "amp_dsp/cabinet/IRDecoder.h"

#include <atomic>
#include <optional>

namespace amp_dsp
{
/** The requests of one cabinet slot, of which the most recent wins whatever its kind. Every request
    draws the next number of the slot's count, so the higher number is the later request.

    A built-in cabinet request is a single atomic word: host automation makes it on the audio
    thread, where it must take no lock, allocate nothing and make no system call. A file request
    and everything the loader's worker and queries read are guarded by the loader's stateLock,
    which the caller holds. */
class IRRequestRecord
{
public:
    /** A request with the number it drew. */
    struct Numbered
    {
        IRRequest request;
        juce::uint64 number;
    };

    /** Any thread, no lock held: asks for a built-in cabinet (an index outside the table meaning
        the first one). */
    void requestStock (int stockIndex);

    /** Caller holds stateLock: asks for a user file, with the most recent built-in cabinet as the
        one to play when the file cannot be used (see IRRequest::stockReplacesHeard). */
    void requestFile (const juce::File& file, bool stockReplacesHeard = false);

    /** Caller holds stateLock: the most recent request, or none before the first. */
    std::optional<Numbered> latest() const;

    /** Caller holds stateLock: the most recent request when the worker has not taken it yet or is
        to load it again; it counts as taken from then on. */
    std::optional<Numbered> take();

    /** Caller holds stateLock: has the worker load the most recent request again. */
    void requestReload();

    /** Caller holds stateLock: the worker is done with the request it took last; failed says that
        it was a file it could not use. */
    void finish (juce::uint64 number, bool failed);

    /** Caller holds stateLock: true when the worker is done with the most recent request. */
    bool isSettled() const;

    /** Caller holds stateLock: true when the most recent request is a file the worker could not use. */
    bool hasFailed() const;

private:
    static constexpr int indexBits = 8;

    std::atomic<juce::uint64> requestCount { 0 };
    std::atomic<juce::uint64> latestStock { 0 }; // its number above indexBits, the table index below; 0 before any
    juce::File latestFile;
    juce::uint64 latestFileNumber = 0;
    bool latestFileReplacesHeard = false;
    juce::uint64 takenNumber = 0;
    juce::uint64 finishedNumber = 0;
    juce::uint64 failedNumber = 0;
    bool reloadWanted = false;
    bool inProgress = false;

    static_assert (std::atomic<juce::uint64>::is_always_lock_free, "a stock request must not lock");
};
} // namespace amp_dsp
