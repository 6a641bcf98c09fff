#pragma once

// A browser on a real processor inside a window-sized host, with helpers to
// make user preset files, press the buttons of the browser's dialogs and
// count the processor's preset broadcasts.

#include "support/QuietX.h"
#include "editor/PresetBrowser.h"
#include "editor/PresetMetaPlate.h"
#include "model/FactoryPresets.h"
#include "model/Settings.h"
#include "model/UserPresets.h"
#include "processor/PluginProcessor.h"
#include "support/BroadcastCounter.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <memory>
#include <vector>

namespace torva::test
{
inline void pumpMessages (int milliseconds = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}


inline int factorySize()
{
    return static_cast<int> (torva::presets::factory().size());
}

inline void setSetting (const juce::String& key, const juce::var& value)
{
    auto* settings = torva::settings::get();
    settings->setValue (key, value);
    settings->saveIfNeeded();
}

/** The browser's rows are 19 px high from y = 64. */
inline juce::Point<float> listRowPoint (int row, float x = 250.0f)
{
    return { x, 64.0f + 19.0f * static_cast<float> (row) + 9.0f };
}

inline juce::Point<float> categoryRowPoint (int row)
{
    return { 40.0f, 64.0f + 19.0f * static_cast<float> (row) + 9.0f };
}

class BrowserFixture : public ::testing::Test
{
protected:
    BrowserFixture()
    {
        quietenXErrors();
        host.setSize (900, 600);
        host.addChildComponent (browser);
        browser.setBounds (0, 0, 500, 328);
        browser.onClose = [this] { ++closes; };
        processor.presetChanged.addChangeListener (&broadcasts);
    }

    ~BrowserFixture() override
    {
        processor.presetChanged.removeChangeListener (&broadcasts);

        // Dialogs and plates live on the host; drop them before the browser.
        // (Popup menus there belong to the framework, which deletes them.)
        for (int i = host.getNumChildComponents(); --i >= 0;)
            if (auto* child = host.getChildComponent (i);
                dynamic_cast<juce::AlertWindow*> (child) != nullptr
                || dynamic_cast<torva::ui::PresetMetaPlate*> (child) != nullptr)
                delete child;
    }

    /** A user preset file with the given metadata; the list is rescanned. */
    juce::File makeUserPreset (const juce::String& name, const juce::String& storedCategory = "User",
                               const juce::StringArray& tags = {}, const juce::String& description = {})
    {
        const auto saved = processor.saveUserPreset (name);
        EXPECT_TRUE (saved) << name;
        const auto file = torva::presets::userPresetFile (name);
        torva::presets::UserMeta meta;
        meta.category = storedCategory;
        meta.tags = tags;
        meta.description = description;
        EXPECT_TRUE (torva::presets::writeUserMeta (file, meta));
        processor.refreshUserPresets();
        processor.currentPreset = -1;
        return file;
    }

    int userIndexOf (const juce::File& file) const
    {
        return factorySize() + processor.userPresets.indexOf (file);
    }

    static std::vector<juce::String> namesOf (const std::vector<torva::ui::PresetBrowser::Entry>& entries)
    {
        std::vector<juce::String> names;
        for (const auto& e : entries)
            names.push_back (e.name);
        return names;
    }

    static bool holdsIndex (const std::vector<torva::ui::PresetBrowser::Entry>& entries, int index)
    {
        for (const auto& e : entries)
            if (e.index == index)
                return true;
        return false;
    }

    template <typename Type>
    std::vector<Type*> hostChildren()
    {
        std::vector<Type*> found;
        for (auto* child : host.getChildren())
            if (auto* c = dynamic_cast<Type*> (child))
                found.push_back (c);
        return found;
    }

    /** Dismisses the one open alert window with the result, and lets its
        callback run. */
    void answerDialog (int result)
    {
        auto alerts = hostChildren<juce::AlertWindow>();
        ASSERT_EQ (alerts.size(), 1u);
        alerts.front()->exitModalState (result);
        pumpMessages();
    }

    /** Makes the browser show a category with an empty search. */
    void showCategory (const juce::String& name)
    {
        browser.category = name;
        browser.search.clear();
        browser.scroll = 0;
    }

    TorvaProcessor processor;
    juce::Component host;
    torva::ui::PresetBrowser browser { processor };
    BroadcastCounter broadcasts;
    int closes = 0;
};
} // namespace torva::test
