#pragma once

#include "support/MessageLoop.h"
#include "support/QuietX.h"
#include "editor/EditorContent.h"
#include "editor/Toolbar.h"
#include "editor/TorvaEditor.h"
#include "model/FactoryPresets.h"
#include "model/Log.h"
#include "model/Settings.h"
#include "model/UserPresets.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <memory>
#include <vector>

namespace torva::test
{

/** A processor with its editor and a toolbar built as the content builds it.
    Nothing is handed to the system's opener: opened paths are recorded. */
struct ToolbarRig
{
    ToolbarRig()
    {
        quietenXErrors();

        // No first-run guide: its delayed call would outlive a short test.
        auto* settings = torva::settings::get();
        settings->setValue ("firstRunGuideDone", true);
        settings->saveIfNeeded();

        editor.reset (dynamic_cast<TorvaEditor*> (processor.createEditor()));
        toolbar = std::make_unique<TorvaEditor::Toolbar> (*editor, processor);
        toolbar->setBounds (0, 0, 900, 39);
        toolbar->openInSystem = [this] (const juce::File& f) {
            opened.push_back (f);
            return openerAccepts;
        };
    }

    ~ToolbarRig()
    {
        toolbar.reset();
        editor.reset();
    }

    static int factoryCount() { return static_cast<int> (torva::presets::factory().size()); }

    /** Writes a user preset file by the processor's own save. */
    juce::File addUserPreset (const juce::String& name)
    {
        EXPECT_TRUE (processor.saveUserPreset (name));
        return torva::presets::userDirectory().getChildFile (name + ".torva52");
    }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        return *processor.apvts.getParameter (id);
    }

    float plain (const juce::String& id)
    {
        auto& p = parameter (id);
        return p.convertFrom0to1 (p.getValue());
    }

    void setPlain (const juce::String& id, float value)
    {
        auto& p = parameter (id);
        p.beginChangeGesture();
        p.setValueNotifyingHost (p.convertTo0to1 (value));
        p.endChangeGesture();
    }

    static juce::String logText()
    {
        return torva::support::logFolder().getChildFile ("torva.log").loadFileAsString();
    }

    static void pump (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    /** The alert windows the toolbar put over the editor: on its content,
        which carries the UI scale, or on the editor over a card there. */
    std::vector<juce::AlertWindow*> alerts() const
    {
        std::vector<juce::AlertWindow*> found;

        for (auto* host : { static_cast<juce::Component*> (editor->content.get()), static_cast<juce::Component*> (editor.get()) })
            for (auto* child : host->getChildren())
                if (auto* a = dynamic_cast<juce::AlertWindow*> (child))
                    found.push_back (a);

        return found;
    }

    TorvaProcessor processor;
    std::unique_ptr<TorvaEditor> editor;
    std::unique_ptr<TorvaEditor::Toolbar> toolbar;
    std::vector<juce::File> opened;
    bool openerAccepts = true;
};
} // namespace torva::test
