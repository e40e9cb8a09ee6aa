/*
 * Shows a plug-in editor in a desktop window of its own, which follows the editor's size and
 * destroys the editor when it goes.
 */
#include "EditorWindow.h"

namespace emberlode_host
{
EditorWindow::EditorWindow (std::unique_ptr<juce::AudioProcessorEditor> editorToShow) : editor (std::move (editorToShow))
{
    setOpaque (true);
    addAndMakeVisible (*editor);
    setBounds (editor->getLocalBounds());
    addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    setVisible (true);
}

EditorWindow::~EditorWindow()
{
    // The editor goes first, while the window holding it is still on the desktop.
    editor.reset();
    removeFromDesktop();
}

void EditorWindow::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }

void EditorWindow::childBoundsChanged (juce::Component* child)
{
    if (child == editor.get())
        setSize (child->getWidth(), child->getHeight());
}
} // namespace emberlode_host
