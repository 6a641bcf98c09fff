// Every text a user reads at 100 % is at least 7 px (em size) and stands
// at least 4.5:1 against what lies under it: the toolbar, the strip's
// stereo label, the serial tag and the VU face in every era, the browser,
// the guide and the plates. Each glyph is measured in the rendered picture.

#include "editor/AboutPlate.h"
#include "editor/NoticePlate.h"
#include "editor/PlateTestKit.h"
#include "editor/PresetBrowserTestKit.h"
#include "editor/QuickGuide.h"
#include "editor/StereoModeLabel.h"
#include "editor/TextReadabilityKit.h"
#include "editor/ToolbarTestKit.h"
#include "editor/UpdatePlate.h"
#include "processor/ProcessorTestKit.h"
#include "ui/PlateLegends.h"
#include "ui/PlateSurface.h"
#include "ui/VuMeter.h"

#include <gtest/gtest.h>

namespace
{
using namespace torva::test;

constexpr float smallestSize = 7.0f;
constexpr double smallestContrast = 4.5;

void expectReadable (const std::vector<TextReading>& readings, const juce::String& what,
                     juce::Rectangle<float> only = {})
{
    int counted = 0;

    for (const auto& r : readings)
    {
        if (! only.isEmpty() && ! only.intersects (r.bounds))
            continue;

        ++counted;
        EXPECT_GE (r.size, smallestSize) << what << " at " << r.bounds.toString();
        EXPECT_GE (r.contrast, smallestContrast) << what << " at " << r.bounds.toString();
    }

    EXPECT_GT (counted, 0) << what << ": no text found";
}

std::vector<TextReading> readComponent (juce::Component& c, juce::Colour ground = juce::Colours::black)
{
    return readText (c.getWidth(), c.getHeight(), [&c] (juce::Graphics& g) { c.paintEntireComponent (g, false); },
                     ground);
}

template <typename Type>
Type* findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Type*> (child))
            return found;
        if (auto* deeper = findChild<Type> (*child))
            return deeper;
    }
    return nullptr;
}

TEST (TextReadability, theToolbarsCaptionsAndKeysAreReadable)
{
    ToolbarRig rig;
    expectReadable (readComponent (*rig.toolbar), "toolbar");
}

TEST (TextReadability, theStereoLabelIsReadableOnEveryErasStrip)
{
    ToolbarRig rig;
    auto& content = *rig.editor->content;
    auto* label = findChild<torva::editor::StereoModeLabel> (content);
    ASSERT_NE (label, nullptr);
    const auto area = content.getLocalArea (label, label->getLocalBounds()).toFloat();

    for (int era = 0; era < 4; ++era)
    {
        rig.setPlain ("era", (float) era);
        ToolbarRig::pump (30);
        expectReadable (readComponent (content), "stereo label, era " + juce::String (era), area);
    }
}

TEST (TextReadability, theSerialTagIsReadableInEveryEraOnBothUnits)
{
    for (int era = 0; era < 4; ++era)
        for (const int unit : { 1, 2 })
        {
            const torva::ui::plate::PlateSpec spec { era, unit, 0, 1967 };
            expectReadable (readText (60, 300, [&spec] (juce::Graphics& g) { torva::ui::plate::paintSerialTag (g, spec); }),
                            "serial tag, era " + juce::String (era) + ", unit " + juce::String (unit));
        }
}

TEST (TextReadability, theVuFacesFiguresAreReadableInEveryEra)
{
    TorvaProcessor processor;
    torva::ui::VuMeter meter (processor);

    for (int era = 0; era < 4; ++era)
    {
        meter.era = era;
        // Only what the window shows: the bezel hides the face's edges.
        expectReadable (readText (216, 196, [&meter] (juce::Graphics& g) { meter.drawFace (g); }),
                        "VU face, era " + juce::String (era), { 19.0f, 19.0f, 178.0f, 141.0f });
    }
}

TEST (TextReadability, theGuideAndThePlatesAreReadable)
{
    const auto shown = guideAt (1);
    auto& guide = *shown;
    const auto ground = juce::Colour (0xff304050);

    for (int step = 1; step <= 3; ++step)
    {
        guide.step = step;
        expectReadable (readComponent (guide, ground), "guide step " + juce::String (step));
    }

    TorvaProcessor processor;
    torva::editor::AboutPlate about (processor, {});
    about.setSize (900, 405);
    expectReadable (readComponent (about, ground), "About plate");

    torva::online::UpdateInfo info;
    info.latest = "1.1.0";
    info.released = "2026-12-17";
    info.download = "https://example.invalid/torva";
    info.notes = { "A note" };
    torva::editor::UpdatePlate update (info, {});
    update.setSize (900, 405);
    expectReadable (readComponent (update, ground), "update plate");

    FlatHost host;
    auto* notice = torva::editor::NoticePlate::attach (host, "TORVA-52", "You're up to date.");
    expectReadable (readComponent (*notice, ground), "notice card");
    notice->close();
    runPendingCalls();
}

class BrowserReadability : public BrowserFixture
{
};

TEST_F (BrowserReadability, theBrowsersRowsCountsAndFooterAreReadable)
{
    browser.setVisible (true);
    showCategory ("Drums");
    browser.hoveredRow = 2;
    expectReadable (readComponent (browser, juce::Colour (0xff304050)), "browser");
}
} // namespace
