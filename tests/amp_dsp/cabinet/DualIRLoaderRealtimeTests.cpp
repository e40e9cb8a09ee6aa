// Pins down that the cabinet stage's audio-thread calls are real-time safe: process and the three
// setters allocate or free no memory and take no lock, through pass-through, first switches,
// crossfades, bypass and blend glides, the reloads after a rate change and chunked oversized
// blocks; a stock request, which host automation can make on the audio thread, allocates, frees,
// locks and blocks on nothing either, and still reaches the worker.
#include "amp_dsp/cabinet/IRDecoder.h"
#include "support/RealtimeGuard.h"
#include "tests/amp_dsp/cabinet/IRLoaderRig.h"

#include <gtest/gtest.h>

namespace
{
using emberlode_test::FixtureFolder;
using emberlode_test::LoaderRig;
using Slot = amp_dsp::DualIRLoader::Slot;

/** Totals of what the watched calls did on this thread. */
struct Tally
{
    long allocations = 0;
    long frees = 0;
    long locks = 0;

    /** Runs call on this thread while counting. */
    template <typename Call>
    void watch (Call&& call)
    {
        const emberlode_test::RealtimeGuard guard;
        call();
        allocations += guard.allocations();
        frees += guard.frees();
        locks += guard.locks();
    }
};

/** One host block: the three setters, then process, all watched. */
const juce::AudioBuffer<float>& hostBlock (LoaderRig& rig, Tally& tally, float blend, bool bypassed, bool invertB)
{
    for (auto channel = 0; channel < rig.block.getNumChannels(); ++channel)
        juce::FloatVectorOperations::fill (rig.block.getWritePointer (channel), 1.0f, rig.block.getNumSamples());

    tally.watch ([&] {
        rig.loader.setBlend (blend);
        rig.loader.setBypassed (bypassed);
        rig.loader.setPhaseInvertB (invertB);
        juce::dsp::AudioBlock<float> audio (rig.block);
        rig.loader.process (audio);
    });

    return rig.block;
}

bool hostBlocksUntil (LoaderRig& rig, Tally& tally, float expected, float blend = 0.5f)
{
    return emberlode_test::eventually ([&] { return emberlode_test::channelIs (hostBlock (rig, tally, blend, false, false), 0, expected); });
}

TEST (DualIRLoaderRealtime, ProcessAndTheSettersUseNoHeapAndTakeNoLock)
{
    const FixtureFolder folder;
    LoaderRig rig;
    Tally tally;
    rig.prepare (48000.0, 512, 2);

    for (auto block = 0; block < 4; ++block)
        hostBlock (rig, tally, 0.5f, false, false); // both slots pass their input through

    rig.loader.requestFileIR (Slot::A, folder.gain ("a.wav", 0.25f, 48000.0));
    rig.loader.requestFileIR (Slot::B, folder.gain ("b.wav", 0.75f, 48000.0));
    ASSERT_TRUE (hostBlocksUntil (rig, tally, 0.5f)); // first switches

    rig.loader.requestFileIR (Slot::A, folder.gain ("a2.wav", -0.25f, 48000.0));
    ASSERT_TRUE (hostBlocksUntil (rig, tally, 0.25f)); // through a whole crossfade

    for (auto block = 0; block < 8; ++block)
        hostBlock (rig, tally, (float) (block % 2), block >= 4, block % 3 == 0); // glides restarting

    rig.prepare (44100.0, 512, 2);
    rig.loader.requestFileIR (Slot::A, folder.gain ("a3.wav", 0.125f, 44100.0));
    rig.loader.requestFileIR (Slot::B, folder.gain ("b3.wav", 0.625f, 44100.0));
    ASSERT_TRUE (hostBlocksUntil (rig, tally, 0.375f)); // switches without a fade after the rate change

    auto oversized = emberlode_test::constantBuffer (2, 4096, 1.0f);
    tally.watch ([&] {
        juce::dsp::AudioBlock<float> audio (oversized);
        rig.loader.process (audio);
    });

    EXPECT_EQ (tally.allocations, 0);
    EXPECT_EQ (tally.frees, 0);
    EXPECT_EQ (tally.locks, 0);
}

TEST (DualIRLoaderRealtime, AStockRequestTakesNoLockAllocatesNothingAndStillReachesTheWorker)
{
    const FixtureFolder folder;
    LoaderRig rig;
    rig.prepare (48000.0);
    // The record holds a file's name when the stock requests come: none of them may release it.
    rig.loader.requestFileIR (Slot::A, folder.gain ("file.wav", 0.5f, 48000.0));

    for (const auto index : { 0, 2, 7, -1 })
    {
        const emberlode_test::RealtimeGuard guard;
        rig.loader.requestStockIR (Slot::A, index);
        EXPECT_EQ (guard.violations(), "") << "index " << index;
    }

    // The last one, outside the table, is the first cabinet; nothing woke the worker for it.
    EXPECT_EQ (rig.loader.getSlotName (Slot::A), "1x12 Open Ceramic");
    const auto first = amp_dsp::decodeImpulseResponse ({ false, 0, {} });
    ASSERT_TRUE (first.has_value());
    auto gain = 0.0f;

    for (auto i = 0; i < first->samples.getNumSamples(); ++i)
        gain += first->samples.getSample (0, i);

    EXPECT_TRUE (rig.processUntilOutput (gain, 1.0f, 1.0e-4f));
}

} // namespace
