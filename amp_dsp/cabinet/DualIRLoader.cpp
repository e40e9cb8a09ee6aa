/*
 * Runs the cabinet stage on the audio thread while a worker thread prepares its impulse responses.
 * A request is recorded per slot; the worker takes it, decodes it, converts it to the processing
 * rate and installs it in the slot's standby, and the audio thread then moves the slot over to it.
 * stateLock covers file requests and the worker's bookkeeping, installLock covers the format and
 * the convolvers. A job carries a request number and a format generation, so a result that has
 * become outdated on the way is dropped instead of installed.
 */
#include "amp_dsp/cabinet/DualIRLoader.h"

#include "amp_dsp/EngineRate.h"
#include "amp_dsp/cabinet/IRResampler.h"
#include "amp_dsp/cabinet/StockIR.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace amp_dsp
{
namespace
{
static constexpr int workerStopTimeoutMs = 3000;
static constexpr int unpreparedPollMs = 25;
static constexpr int standbyPollMs = 2;
// Stock requests wake the worker by no signal (host automation makes them on the audio thread,
// and waking a thread takes a lock), so the idle worker looks for them this often.
static constexpr int requestPollMs = 5;
static constexpr juce::uint32 minimumBlockSize = 64;
static constexpr juce::uint32 maximumChannels = 2;
static constexpr double unchangedRateTolerance = 0.5; // Hz

// Any value other than B maps to 0, so the index stays inside the two-element arrays.
size_t indexOf (DualIRLoader::Slot slot) { return slot == DualIRLoader::B ? 1 : 0; }

juce::dsp::ProcessSpec limitedFormat (const juce::dsp::ProcessSpec& spec)
{
    // Block sizes are unsigned here but are cast to int for the buffers; this cap keeps the cast
    // from turning negative.
    const auto largestBlock = (juce::uint32) std::numeric_limits<int>::max();
    return { trustedRate (spec.sampleRate),
             juce::jlimit (minimumBlockSize, largestBlock, spec.maximumBlockSize),
             juce::jlimit ((juce::uint32) 1, maximumChannels, spec.numChannels) };
}
} // namespace

DualIRLoader::DualIRLoader()
    : juce::Thread ("Vellumar_IRLoaderWorker")
{
    // Started in the constructor body, when all members exist, since run uses them at once.
    startThread (juce::Thread::Priority::background);
}

// The worker uses the slots, requests and locks, so it has to stop before those members are
// destroyed.
DualIRLoader::~DualIRLoader() { stopThread (workerStopTimeoutMs); }

void DualIRLoader::requestStockIR (Slot slot, int stockIndex) { requests[indexOf (slot)].requestStock (stockIndex); }

void DualIRLoader::requestFileIR (Slot slot, const juce::File& file)
{
    if (! file.existsAsFile())
        return;

    {
        const std::lock_guard<std::mutex> lock (stateLock);
        requests[indexOf (slot)].requestFile (file);
    }

    notify();
}

void DualIRLoader::restoreFileIR (Slot slot, const juce::File& file, int stockIndex)
{
    auto& record = requests[indexOf (slot)];
    // The built-in cabinet is recorded first, so that the file request made after it is the later
    // one.
    record.requestStock (stockIndex);

    {
        const std::lock_guard<std::mutex> lock (stateLock);
        record.requestFile (file, true);
    }

    notify();
}

bool DualIRLoader::waitForInstalls (int timeoutMs)
{
    // Before the first prepare the worker installs nothing.
    if (! prepared.load())
        return false;

    std::unique_lock<std::mutex> lock (stateLock);
    // The condition is checked under stateLock after each wake-up, and once more at the timeout,
    // which gives the return value.
    return jobFinished.wait_for (lock, std::chrono::milliseconds (timeoutMs), [this] { return installsAreSettled(); });
}

bool DualIRLoader::installsAreSettled() const
{
    for (size_t index = 0; index < slots.size(); ++index)
        if (! requests[index].isSettled() && ! slots[index].isSwapping())
            return false;

    return true;
}

DualIRLoader::FileProblem DualIRLoader::getSlotFileProblem (Slot slot) const
{
    juce::File unused;

    {
        const std::lock_guard<std::mutex> lock (stateLock);
        const auto& record = requests[indexOf (slot)];

        if (! record.hasFailed())
            return FileProblem::none;

        unused = record.latest()->request.file;
    }

    // The disk is asked after stateLock is released, so a slow drive does not hold up the worker
    // or other queries.
    return unused.existsAsFile() ? FileProblem::unreadable : FileProblem::missing;
}

juce::File DualIRLoader::getSlotFile (Slot slot) const
{
    const std::lock_guard<std::mutex> lock (stateLock);
    const auto last = requests[indexOf (slot)].latest();
    return last.has_value() && last->request.isFile ? last->request.file : juce::File();
}

juce::String DualIRLoader::getSlotName (Slot slot) const
{
    std::optional<IRRequestRecord::Numbered> last;

    {
        const std::lock_guard<std::mutex> lock (stateLock);
        last = requests[indexOf (slot)].latest();
    }

    if (! last.has_value())
        return "Loading...";

    // The name always follows the latest request, also while it loads or after it failed to load.
    const auto& request = last->request;
    return request.isFile ? request.file.getFileNameWithoutExtension() : juce::String (getStockIR (request.stockIndex).name);
}

int DualIRLoader::getSlotSourceRate (Slot slot) const { return slots[indexOf (slot)].getSourceRate(); }

int DualIRLoader::getSlotPlaybackRate (Slot slot) const { return slots[indexOf (slot)].getPlaybackRate(); }

bool DualIRLoader::isSlotLoading (Slot slot) const
{
    const std::lock_guard<std::mutex> lock (stateLock);
    return ! requests[indexOf (slot)].isSettled();
}

bool DualIRLoader::isResponseWaiting (Slot slot) const { return slots[indexOf (slot)].isResponseWaiting(); }

bool DualIRLoader::isSlotSwapping (Slot slot) const { return slots[indexOf (slot)].isSwapping(); }

void DualIRLoader::prepare (const juce::dsp::ProcessSpec& spec)
{
    const auto newFormat = limitedFormat (spec);

    {
        const std::lock_guard<std::mutex> installGuard (installLock);
        // The first prepare always counts as a change. Later, 44100 to 48000 Hz reloads both
        // slots, while a difference of 0.3 Hz keeps their responses.
        const auto rateChanged = ! prepared.load() || std::abs (newFormat.sampleRate - format.sampleRate) > unchangedRateTolerance;

        format = newFormat;
        dryBuffer.setSize ((int) format.numChannels, (int) format.maximumBlockSize);
        dryBuffer.clear();
        mixer.prepare (format.sampleRate);

        for (auto& slot : slots)
            slot.prepare (format);

        if (rateChanged)
        {
            // Makes handOver refuse a response still being converted for the old rate: a job that
            // read generation 3 finds 4 and gives up.
            ++formatGeneration;

            for (auto& slot : slots)
                slot.dropIncomingResponse();

            // Takes stateLock while installLock is held, as handOver does through isLatestRequest.
            // Taking the two in the opposite order anywhere could deadlock.
            requeueLastRequests();
        }

        // Set last, so the worker does not start on a request before the format and slots are
        // ready.
        prepared.store (true);
    }

    notify();
}

void DualIRLoader::reset()
{
    // The worker may be loading a standby convolver at this moment; clearing it meanwhile would race.
    const std::lock_guard<std::mutex> installGuard (installLock);

    for (auto& slot : slots)
        slot.reset();

    dryBuffer.clear();
}

void DualIRLoader::setBlend (float amount) { mixer.setBlend (amount); }

void DualIRLoader::setBypassed (bool bypassed) { mixer.setBypassed (bypassed); }

void DualIRLoader::setPhaseInvertB (bool inverted) { mixer.setPhaseInvertB (inverted); }

void DualIRLoader::process (const juce::dsp::AudioBlock<float>& block)
{
    // Channels beyond the prepared count stay untouched. Before the first prepare the dry buffer
    // is empty, so the whole block passes through unchanged.
    const auto numChannels = std::min ((size_t) dryBuffer.getNumChannels(), block.getNumChannels());
    const auto chunkLimit = (size_t) dryBuffer.getNumSamples();
    const auto numSamples = block.getNumSamples();

    if (numChannels == 0 || numSamples == 0 || chunkLimit == 0)
        return;

    const juce::ScopedNoDenormals noDenormals;
    const auto processed = block.getSubsetChannelBlock (0, numChannels);

    // A block longer than the prepared size is split to fit the dry buffer: 1200 samples with a
    // limit of 512 run as 512, 512 and 176.
    for (size_t start = 0; start < numSamples; start += chunkLimit)
        processChunk (processed.getSubBlock (start, std::min (chunkLimit, numSamples - start)));
}

void DualIRLoader::processChunk (const juce::dsp::AudioBlock<float>& chunk)
{
    const auto numChannels = chunk.getNumChannels();
    const auto numSamples = chunk.getNumSamples();
    const auto dry = juce::dsp::AudioBlock<float> (dryBuffer).getSubsetChannelBlock (0, numChannels).getSubBlock (0, numSamples);
    // The mixer overwrites the chunk, so both slots and the dry share read from this copy.
    dry.copyFrom (chunk);

    for (auto& slot : slots)
        slot.process (dry);

    mixer.mix (slots[A].getWet (numChannels, numSamples), slots[B].getWet (numChannels, numSamples), dry, chunk);
}

void DualIRLoader::run()
{
    // Denormal handling is a per-thread processor setting, so the worker needs its own.
    const juce::ScopedNoDenormals noDenormals;

    while (! threadShouldExit())
    {
        if (! prepared.load())
        {
            wait (unpreparedPollMs);
            continue;
        }

        auto didWork = false;

        // Each pass serves at most one request per slot, so a stream of requests for one slot
        // cannot starve the other.
        for (auto slot : { A, B })
        {
            if (threadShouldExit())
                break;

            if (serveSlot (slot))
                didWork = true;
        }

        // After any work the loop looks again at once; it sleeps only when neither slot had
        // something to do. notify ends the sleep early.
        if (! didWork)
            wait (requestPollMs);
    }
}

bool DualIRLoader::serveSlot (Slot slot)
{
    // A slot that primes or fades in a response waits for processed audio; leaving its request
    // pending meanwhile keeps it from holding up the other slot's.
    if (slots[indexOf (slot)].isSwapping())
        return false;

    const auto job = takePendingRequest (slot);

    if (! job.has_value())
        return false;

    auto failed = false;

    if (auto decoded = decodeOrStandIn (slot, job->request, failed))
    {
        // Read after decoding, so the conversion uses the latest rate. The generation read with it
        // lets handOver notice a change made during the conversion.
        const auto target = readFormat();
        auto response = resampleImpulseResponse (std::move (decoded->samples),
                                                 decoded->sampleRate,
                                                 target.spec.sampleRate,
                                                 [this] { return threadShouldExit(); });
        handOver (slot, std::move (response), (int) std::lround (decoded->sampleRate), *job, target.generation);
    }

    // Runs even if nothing was decoded or installed; otherwise the request would stay unsettled
    // and waitForInstalls would run to its timeout.
    finishJob (slot, job->number, failed);
    return true;
}

std::optional<DecodedImpulseResponse> DualIRLoader::decodeOrStandIn (Slot slot, const IRRequest& request, bool& failed)
{
    auto decoded = decodeImpulseResponse (request);
    // Only a file request can count as failed, and it stays failed when the built-in cabinet
    // stands in, so the interface can still report the problem.
    failed = request.isFile && ! decoded.has_value();

    // A file that cannot be used never leaves a slot without a cabinet.
    if (failed && (request.stockReplacesHeard || ! slots[indexOf (slot)].holdsResponse()))
        return decodeImpulseResponse ({ false, request.stockIndex, {} });

    // Empty when an ordinary file request fails while the slot holds a response: nothing is
    // installed, and the slot keeps what it has.
    return decoded;
}

void DualIRLoader::finishJob (Slot slot, juce::uint64 number, bool failed)
{
    {
        // Changing the record under the lock keeps waitForInstalls from missing the notification
        // between checking its condition and going to sleep.
        const std::lock_guard<std::mutex> lock (stateLock);
        requests[indexOf (slot)].finish (number, failed);
    }

    jobFinished.notify_all();
}

std::optional<DualIRLoader::Job> DualIRLoader::takePendingRequest (Slot slot)
{
    const std::lock_guard<std::mutex> lock (stateLock);

    if (auto taken = requests[indexOf (slot)].take())
        return Job { std::move (taken->request), taken->number };

    return std::nullopt;
}

DualIRLoader::FormatSnapshot DualIRLoader::readFormat()
{
    const std::lock_guard<std::mutex> installGuard (installLock);
    // Both values are copied under one lock, so the generation belongs to exactly this format.
    return { format, formatGeneration };
}

bool DualIRLoader::waitForStandby (IRSlot& slot)
{
    // Polls instead of waiting for a signal, since signalling could make the audio thread lock.
    // The result is false only when the thread is stopping.
    while (! threadShouldExit())
    {
        if (slot.tryClaimStandby())
            return true;

        wait (standbyPollMs);
    }

    return false;
}

void DualIRLoader::handOver (Slot slot,
                             juce::AudioBuffer<float>&& response,
                             int responseSourceRate,
                             const Job& job,
                             juce::uint32 formatConvertedFor)
{
    auto& target = slots[indexOf (slot)];

    if (! waitForStandby (target))
        return;

    const std::lock_guard<std::mutex> installGuard (installLock);

    // Converted for a rate that has changed since: prepare has queued the request again. Overtaken
    // by a newer request of the slot: that one is loaded instead, so this one is never heard. The
    // claim still holds, because once the slot is Idle only this worker moves it on.
    if (formatConvertedFor != formatGeneration || ! isLatestRequest (slot, job.number))
        return;

    // installLock is still held, so format is the one whose generation was just checked, and
    // neither prepare nor reset can touch the convolvers meanwhile.
    target.installInStandby (std::move (response), format, responseSourceRate);
}

bool DualIRLoader::isLatestRequest (Slot slot, juce::uint64 number) const
{
    const std::lock_guard<std::mutex> lock (stateLock);
    const auto latest = requests[indexOf (slot)].latest();
    return latest.has_value() && latest->number == number;
}

void DualIRLoader::requeueLastRequests()
{
    const std::lock_guard<std::mutex> lock (stateLock);

    // Both slots reload, because each response was converted for the previous rate.
    for (auto& record : requests)
        record.requestReload();
}
} // namespace amp_dsp
