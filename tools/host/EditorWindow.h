#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace emberlode_host
{
/** A top-level window holding a plug-in's editor at the editor's own size, as a DAW shows it.
    A VST3 editor draws into an X window of its own embedded in this one. */
class EditorWindow final : public juce::Component
{
public:
    /** Puts the editor on the desktop at the screen's top-left corner and shows it. */
    explicit EditorWindow (std::unique_ptr<juce::AudioProcessorEditor> editorToShow);

    /** Deletes the editor (which detaches the plug-in's view) before the window goes. */
    ~EditorWindow() override;

    /** Black behind the editor, where it has not drawn yet. */
    void paint (juce::Graphics& g) override;

    /** Follows the editor when it resizes itself. */
    void childBoundsChanged (juce::Component* child) override;

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorWindow)
};
} // namespace emberlode_host
