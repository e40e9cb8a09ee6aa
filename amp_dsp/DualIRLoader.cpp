/*
 * Keeps, for each of two slots, the last requested source and the name to show for it. Requests
 * overwrite the slot's record under stateLock, then wake the worker; queries copy from it under
 * the same lock, so file and flag come from the same request. The worker thread starts and ends
 * with the object.
 */
#include "amp_dsp/DualIRLoader.h"

namespace amp_dsp
{
namespace
{
constexpr int workerStopTimeoutMs = 3000;
constexpr int idleWaitMs = 50;

const char* const stockNames[] = { "1x12 Open Ceramic", "1x12 Open Alnico", "4x12 Closed Heavy" };
} // namespace

DualIRLoader::DualIRLoader() : juce::Thread ("Vellumar_IRLoaderWorker")
{
    startThread (juce::Thread::Priority::background);
}

DualIRLoader::~DualIRLoader() { stopThread (workerStopTimeoutMs); }

void DualIRLoader::requestStockIR (Slot slot, int stockIndex)
{
    {
        const std::lock_guard<std::mutex> lock (stateLock);
        auto& state = slots[(size_t) slot];
        state.lastIsFile = false;
        state.lastFile = juce::File();
        // An index outside 0 to 2, such as -1 or 3, takes the first name; the 3 must match the
        // length of stockNames.
        state.displayName = stockNames[juce::isPositiveAndBelow (stockIndex, 3) ? stockIndex : 0];
    }
    notify();
}

void DualIRLoader::requestFileIR (Slot slot, const juce::File& file)
{
    // Returns before the record is touched, so the slot keeps its previous file and name.
    if (! file.existsAsFile())
        return;

    {
        const std::lock_guard<std::mutex> lock (stateLock);
        auto& state = slots[(size_t) slot];
        state.lastIsFile = true;
        state.lastFile = file;
        state.displayName = file.getFileNameWithoutExtension();
    }
    notify();
}

juce::File DualIRLoader::getSlotFile (Slot slot) const
{
    const std::lock_guard<std::mutex> lock (stateLock);
    const auto& state = slots[(size_t) slot];
    return state.lastIsFile ? state.lastFile : juce::File();
}

juce::String DualIRLoader::getSlotName (Slot slot) const
{
    const std::lock_guard<std::mutex> lock (stateLock);
    return slots[(size_t) slot].displayName;
}

int DualIRLoader::getSlotSourceRate (Slot) const { return 48000; }

void DualIRLoader::prepare (const juce::dsp::ProcessSpec&) { notify(); }

void DualIRLoader::reset() {}

void DualIRLoader::setBlend (float) {}

void DualIRLoader::setBypassed (bool) {}

void DualIRLoader::setPhaseInvertB (bool) {}

void DualIRLoader::process (const juce::dsp::AudioBlock<float>&) {}

void DualIRLoader::run()
{
    // Ends after about 50 ms, or sooner on notify, and the exit flag is then checked again.
    while (! threadShouldExit())
        wait (idleWaitMs);
}
} // namespace amp_dsp
