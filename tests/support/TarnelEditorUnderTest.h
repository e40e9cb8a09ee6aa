#pragma once

#include "plugin/TarnelAmpProcessor.h"
#include "support/AmpEditorBaseTestAccess.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace emberlode_test
{
/** A fresh amplifier with an editor on it; the editor goes first, as a host deletes it. */
struct TarnelEditorUnderTest
{
    /** The editor the amplifier's own createEditor builds. */
    TarnelEditorUnderTest() : owned (processor.createEditor()), editor (dynamic_cast<amp_ui::AmpEditorBase*> (owned.get())) {}

    /** An editor built on the same amplifier from other specs. */
    explicit TarnelEditorUnderTest (const std::vector<amp_ui::AmpKnobSpec>& specs)
        : owned (new amp_ui::AmpEditorBase (processor, "TITLE", "subtitle", amp_ui::AmpTheme(), specs)),
          editor (static_cast<amp_ui::AmpEditorBase*> (owned.get()))
    {
    }

    /** The control with the member name, as its own type; throws when there is no such control. */
    template <typename ComponentType>
    ComponentType& control (const std::string& name)
    {
        const auto all = amp_ui::AmpEditorBaseTestAccess::controls (*editor);
        const auto found = all.find (name);
        auto* typed = found == all.end() ? nullptr : dynamic_cast<ComponentType*> (found->second);

        if (typed == nullptr)
            throw std::runtime_error ("no control " + name + " of that type");

        return *typed;
    }

    TarnelAmpProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> owned;
    amp_ui::AmpEditorBase* editor = nullptr;
};
} // namespace emberlode_test
