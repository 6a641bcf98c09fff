#pragma once

// A real editor on a real processor, with the update check and the first-run
// guide switched off, and helpers to reach parameters, catch the menus the
// content would show and feed the processor a controller message.

#include "editor/EditorContent.h"
#include "editor/TorvaEditor.h"
#include "model/Settings.h"
#include "processor/PluginProcessor.h"
#include "support/BroadcastCounter.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace torva::test
{
class ContentFixture : public ::testing::Test
{
protected:
    ContentFixture()
    {
        auto* settings = torva::settings::get();
        settings->setValue ("checkForUpdates", false);
        settings->setValue ("firstRunGuideDone", true);
        settings->saveIfNeeded();

        processor.setRateAndBufferSizeDetails (48000.0, 64);
        processor.prepareToPlay (48000.0, 64);
        editor.reset (dynamic_cast<TorvaEditor*> (processor.createEditor()));
        content().presentMenu = [this] (juce::PopupMenu menu, juce::PopupMenu::Options) { shown = std::move (menu); };
    }

    ~ContentFixture() override
    {
        editor.reset();
        processor.releaseResources();
    }

    TorvaEditor::Content& content() { return *editor->content; }

    juce::RangedAudioParameter& param (const char* id) { return *processor.apvts.getParameter (id); }

    /** Sets a parameter as the host would: one complete gesture. */
    void setPlain (const char* id, float plain)
    {
        auto& p = param (id);
        p.beginChangeGesture();
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
        p.endChangeGesture();
    }

    float plain (const char* id) { return param (id).convertFrom0to1 (param (id).getValue()); }

    /** One audio block carrying a control change, then the processor's tick. */
    void sendController (int controller, int value)
    {
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 0);
        processor.processBlock (buffer, midi);
        processor.timerCallback();
    }

    TorvaProcessor processor;
    std::unique_ptr<TorvaEditor> editor;
    std::optional<juce::PopupMenu> shown;
};

struct Row
{
    juce::String text;
    juce::String note;
    bool enabled = false;
    bool separator = false;
    std::function<void()> action;
};

inline std::vector<Row> rowsOf (const juce::PopupMenu& menu)
{
    std::vector<Row> rows;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        rows.push_back ({ item.text, item.shortcutKeyDescription, item.isEnabled, item.isSeparator, item.action });
    }

    return rows;
}

inline const Row* findRow (const std::vector<Row>& rows, const juce::String& text)
{
    for (const auto& row : rows)
        if (row.text == text)
            return &row;

    return nullptr;
}
} // namespace torva::test
