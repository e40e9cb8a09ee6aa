// The framework's parameter listeners as this build changes them: a change made on an audio thread
// reaches the parameter's listeners and the value-tree state's listeners on that thread, with the
// state's raw value updated, and takes no lock and allocates nothing; a listener being removed on
// the message thread while another thread notifies is never called once remove has returned; a
// listener may remove another, or itself, while it is called, on either thread, also while the
// message thread is removing one.
#include "plugin/TarnelAmpProcessor.h"
#include "plugin/TarnelParameters.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace
{
/** Records where and with what its parameter's changes arrived. */
struct RecordingListener final : juce::AudioProcessorParameter::Listener, juce::AudioProcessorValueTreeState::Listener
{
    void parameterValueChanged (int, float newValue) override { record (newValue); }
    void parameterGestureChanged (int, bool) override {}
    void parameterChanged (const juce::String&, float newValue) override { record (newValue); }

    void record (float newValue)
    {
        ++calls;
        value = newValue;
        thread = std::this_thread::get_id();
    }

    int calls = 0;
    float value = -1.0f;
    std::thread::id thread;
};

juce::AudioParameterFloat makeParameter() { return { juce::ParameterID { "level", 1 }, "Level", 0.0f, 1.0f, 0.0f }; }

TEST (RealtimeListenerList, AChangeOnAnAudioThreadReachesEveryListenerThereWithoutLockOrAllocation)
{
    TarnelAmpProcessor processor;
    auto& parameter = *processor.apvts.getParameter (tarnel_parameters::gain.id);
    RecordingListener parameterListener, stateListener;
    parameter.addListener (&parameterListener);
    processor.apvts.addParameterListener (tarnel_parameters::gain.id, &stateListener);

    std::thread::id audioThread;
    emberlode_test::RealtimeCounts counts;
    std::thread ([&] {
        audioThread = std::this_thread::get_id();
        const emberlode_test::RealtimeGuard guard;
        parameter.setValueNotifyingHost (0.8f);
        counts = guard.counts();
    }).join();

    EXPECT_EQ (counts.violations(), "");
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (tarnel_parameters::gain.id)->load(), parameter.convertFrom0to1 (0.8f));

    for (const auto* listener : { &parameterListener, &stateListener })
    {
        EXPECT_EQ (listener->calls, 1);
        EXPECT_EQ (listener->thread, audioThread);
    }

    EXPECT_FLOAT_EQ (parameterListener.value, 0.8f);
    EXPECT_FLOAT_EQ (stateListener.value, parameter.convertFrom0to1 (0.8f));

    processor.apvts.removeParameterListener (tarnel_parameters::gain.id, &stateListener);
    parameter.removeListener (&parameterListener);
}

/** A listener that the test takes in and out of a parameter while another thread keeps notifying. */
struct WatchedListener final : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override
    {
        if (removed)
            ++callsAfterRemoval;

        ++calls;
    }

    void parameterGestureChanged (int, bool) override {}

    std::atomic<bool> removed { true };
    std::atomic<long> calls { 0 }, callsAfterRemoval { 0 };
};

TEST (RealtimeListenerList, NoListenerIsCalledOnceItsRemovalHasReturned)
{
    auto parameter = makeParameter();
    std::vector<WatchedListener> listeners (3);
    std::atomic<bool> stop { false };

    std::thread automation ([&] {
        for (int change = 0; ! stop; ++change)
            parameter.setValueNotifyingHost ((float) (change % 2));
    });

    constexpr int rounds = 2000;

    for (int round = 0; round < rounds; ++round)
    {
        // In one order, out in another, so that the calls meet every shape of the list.
        for (auto& listener : listeners)
        {
            listener.removed = false;
            parameter.addListener (&listener);
        }

        // Waits for a call that reaches the last one added, so that removal meets calls in flight.
        const auto seen = listeners.back().calls.load();
        while (listeners.back().calls == seen)
            std::this_thread::yield();

        for (size_t index = 0; index < listeners.size(); ++index)
        {
            auto& listener = listeners[(index + (size_t) round) % listeners.size()];
            parameter.removeListener (&listener);
            listener.removed = true;
        }
    }

    stop = true;
    automation.join();

    for (const auto& listener : listeners)
        EXPECT_EQ (listener.callsAfterRemoval, 0);
}

/** Calls an action the first time its parameter changes, then records its calls. */
struct ActingListener final : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override
    {
        ++calls;

        if (auto toRun = std::exchange (action, nullptr))
            toRun();
    }

    void parameterGestureChanged (int, bool) override {}

    std::function<void()> action;
    int calls = 0;
};

TEST (RealtimeListenerList, AListenerMayRemoveListenersWhileItIsCalledOnEitherThread)
{
    for (const auto onAudioThread : { false, true })
    {
        SCOPED_TRACE (onAudioThread ? "changed on an audio thread" : "changed on the message thread");
        auto parameter = makeParameter();
        ActingListener later, remover, earlier;

        // The most recently added is called first: remover, then later.
        parameter.addListener (&earlier);
        parameter.addListener (&later);
        parameter.addListener (&remover);
        remover.action = [&] {
            parameter.removeListener (&later);
            parameter.removeListener (&remover);
        };

        const auto change = [&] (float value) { parameter.setValueNotifyingHost (value); };

        if (onAudioThread)
            std::thread (change, 1.0f).join();
        else
            change (1.0f);

        EXPECT_EQ (remover.calls, 1);
        EXPECT_EQ (later.calls, 0);
        EXPECT_EQ (earlier.calls, 1);

        change (0.0f);
        EXPECT_EQ (remover.calls, 1);
        EXPECT_EQ (earlier.calls, 2);
        parameter.removeListener (&earlier);
    }
}

TEST (RealtimeListenerList, AListenerOnAnAudioThreadMayRemoveItselfWhileTheMessageThreadRemovesAnother)
{
    auto parameter = makeParameter();
    ActingListener other, remover;
    std::atomic<bool> inCall { false }, removing { false };
    parameter.addListener (&other);
    parameter.addListener (&remover);

    // The message thread's removal waits for this call, which removes a listener of its own meanwhile.
    remover.action = [&] {
        inCall = true;

        while (! removing)
            std::this_thread::yield();

        parameter.removeListener (&remover);
    };

    std::thread audioThread ([&] { parameter.setValueNotifyingHost (1.0f); });

    while (! inCall)
        std::this_thread::yield();

    removing = true;
    parameter.removeListener (&other);
    audioThread.join();

    const auto otherCalls = other.calls;
    parameter.setValueNotifyingHost (0.0f);
    EXPECT_EQ (remover.calls, 1);
    EXPECT_EQ (other.calls, otherCalls);
}
} // namespace
