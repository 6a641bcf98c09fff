#pragma once

// The stereo strip on a real processor and editor: the editor's content
// reacts to the stereo side being edited as it does in use, and the strip's
// ADVANCED key has a real content to open and an editor to size.

#include "editor/EditorContent.h"
#include "editor/Strip.h"
#include "editor/TorvaEditor.h"
#include "model/Settings.h"
#include "processor/PluginProcessor.h"
#include "ui/Buttons.h"

#include "ui/KnobTestKit.h"
#include "ui/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <memory>

namespace torva::test
{
struct StripBench : KnobBench
{
    std::unique_ptr<TorvaEditor> editor;
    std::unique_ptr<TorvaEditor::Strip> strip;

    StripBench()
    {
        auto* settings = torva::settings::get();
        settings->setValue ("checkForUpdates", false);
        settings->setValue ("firstRunGuideDone", true);
        settings->saveIfNeeded();

        editor.reset (dynamic_cast<TorvaEditor*> (processor.createEditor()));
        rebuild();
    }

    ~StripBench() { strip.reset(); }

    /** A fresh strip over the current parameter values, as a new editor
        would make it; the undo history starts here. */
    void rebuild()
    {
        strip.reset();
        strip = std::make_unique<TorvaEditor::Strip> (*editor, processor, bubble);
        surface.addAndMakeVisible (*strip);
        strip->setBounds (0, 0, 900, 73);
        settle();
    }

    /** A plain left click on segment i of a segmented control. */
    static void clickSegment (torva::ui::SegmentedControl& control, int i)
    {
        click (control, { control.left (i) + 5.0f, 12.0f }, leftButton);
    }

    static void clickButton (juce::Button& button, juce::ModifierKeys mods = leftButton)
    {
        click (button, button.getLocalBounds().toFloat().getCentre(), mods);
    }

    int choice (const char* id) { return static_cast<int> (std::lround (plain (id))); }
};
} // namespace torva::test
