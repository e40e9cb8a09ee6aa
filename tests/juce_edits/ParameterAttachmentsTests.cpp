// The editor's parameter attachments as this build changes them: with the editor open, a host
// automating every parameter from its audio thread takes no lock, allocates and frees nothing and
// makes no blocking call there, and once the message loop has run each control shows what it would
// show had the change been made on the message thread, where it shows at once; an editor opened
// and closed while another thread automates every parameter leaves nothing behind that runs after
// it has gone.
#include "support/MessageLoop.h"
#include "support/RealtimeGuard.h"
#include "support/TarnelEditorUnderTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{
using emberlode_test::TarnelEditorUnderTest;

/** Every parameter's normalised value, each moved to the far end of its range from where it is. */
std::vector<float> farEndsOf (const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    std::vector<float> targets;

    for (auto* parameter : parameters)
        targets.push_back (parameter->getValue() < 0.5f ? 1.0f : 0.0f);

    return targets;
}

/** What each slider, button and combo box of the editor shows, by member name. */
std::map<std::string, double> shownValues (amp_ui::AmpEditorBase& editor)
{
    std::map<std::string, double> shown;

    for (const auto& [name, component] : amp_ui::AmpEditorBaseTestAccess::controls (editor))
    {
        if (auto* slider = dynamic_cast<juce::Slider*> (component))
            shown[name] = slider->getValue();
        else if (auto* button = dynamic_cast<juce::Button*> (component))
            shown[name] = button->getToggleState() ? 1.0 : 0.0;
        else if (auto* box = dynamic_cast<juce::ComboBox*> (component))
            shown[name] = box->getSelectedItemIndex();
    }

    return shown;
}

size_t differences (const std::map<std::string, double>& a, const std::map<std::string, double>& b)
{
    size_t differing = 0;

    for (const auto& [name, value] : a)
        if (b.at (name) != value)
            ++differing;

    return differing;
}

TEST (ParameterAttachments, AutomationOnAnotherThreadWithTheEditorOpenTakesNoLockAndReachesTheControls)
{
    TarnelEditorUnderTest underTest;
    underTest.processor.prepareToPlay (48000.0, 512);
    const auto parameters = underTest.processor.getParameters();
    const auto targets = farEndsOf (parameters);
    const auto before = shownValues (*underTest.editor);

    // The same changes made on the message thread, where the attachments update their controls at once.
    TarnelEditorUnderTest reference;
    reference.processor.prepareToPlay (48000.0, 512);

    for (int index = 0; index < parameters.size(); ++index)
        reference.processor.getParameters()[index]->setValueNotifyingHost (targets[(size_t) index]);

    const auto expected = shownValues (*reference.editor);
    // Every parameter has a control, so each change shows on one.
    ASSERT_EQ (differences (before, expected), (size_t) parameters.size());

    // An idle message queue, as a host's mostly is: a post to it would wake the message thread.
    emberlode_test::runMessageLoopFor (20);

    std::vector<emberlode_test::RealtimeCounts> measured (targets.size());
    std::thread audioThread ([&] {
        for (size_t index = 0; index < targets.size(); ++index)
        {
            const emberlode_test::RealtimeGuard guard;
            parameters[(int) index]->setValueNotifyingHost (targets[index]);
            measured[index] = guard.counts();
        }
    });
    audioThread.join();

    for (size_t index = 0; index < measured.size(); ++index)
        EXPECT_EQ (measured[index].violations(), "") << parameters[(int) index]->getName (64);

    EXPECT_TRUE (emberlode_test::runMessageLoopUntil ([&] { return shownValues (*underTest.editor) == expected; }));
}

TEST (ParameterAttachments, AnEditorClosedWhileAnotherThreadAutomatesLeavesNothingRunning)
{
    TarnelAmpProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    const auto parameters = processor.getParameters();

    std::atomic<bool> running { true };
    std::thread automation ([&] {
        for (auto toTheTop = true; running.load(); toTheTop = ! toTheTop)
        {
            for (auto* parameter : parameters)
                parameter->setValueNotifyingHost (toTheTop ? 1.0f : 0.0f);

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    for (int round = 0; round < 20; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        auto* controls = dynamic_cast<amp_ui::AmpEditorBase*> (editor.get());
        ASSERT_NE (controls, nullptr);

        // The attachments' timers apply what arrived from the other thread: the editor closes
        // while its attachments are taking changes, not before any reached them.
        const auto opened = shownValues (*controls);
        EXPECT_TRUE (emberlode_test::runMessageLoopUntil ([&] { return shownValues (*controls) != opened; })) << "round " << round;
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    running = false;
    automation.join();
    // Whatever the closed editors' attachments had pending must not be delivered to them now. Such
    // a delivery would land in freed memory, which only the sanitizer builds see.
    emberlode_test::runMessageLoopFor (60);
}
} // namespace
