// Every text a user reads at 100 % is at least 7 px (em size) and stands
// at least 4.5:1 against what lies under it: the toolbar, the strip's
// stereo label, the lens keys lit and unlit, the serial tag and the VU face
// in every era (with a tip over it), the browser (alone and over the editor
// in every era), the guide and the plates. Each glyph is measured in the
// rendered picture.

#include "editor/AboutPlate.h"
#include "editor/AdvancedDrawer.h"
#include "editor/EditorLook.h"
#include "editor/NoticePlate.h"
#include "editor/Panel.h"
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

#include <functional>

namespace
{
using namespace torva::test;

constexpr float smallestSize = 7.0f;
constexpr double smallestContrast = 4.5;

/** How a glyph's contrast is taken: from its ink colour, or also from its
    strongest rendered pixel (for the smallest captions, whose thin strokes
    never reach their colour). */
enum class Measure
{
    ink,
    inkAndRendered
};

void expectReadable (const std::vector<TextReading>& readings, const juce::String& what,
                     juce::Rectangle<float> only = {}, Measure measure = Measure::ink)
{
    int counted = 0;

    for (const auto& r : readings)
    {
        if (! only.isEmpty() && ! only.intersects (r.bounds))
            continue;

        ++counted;
        EXPECT_GE (r.size, smallestSize) << what << " at " << r.bounds.toString();
        EXPECT_GE (r.contrast, smallestContrast) << what << " at " << r.bounds.toString();

        if (measure == Measure::inkAndRendered)
        {
            EXPECT_GE (r.rendered, smallestContrast) << what << ", as rendered, at " << r.bounds.toString();
        }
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

// The small word above the mode is read as rendered too: at 7 px its
// strokes never reach their colour, and on the light eras a toned-down ink
// read about 4:1 on the screen.
TEST (TextReadability, theStereoLabelIsReadableOnEveryErasStripAsRendered)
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
        expectReadable (readComponent (content), "stereo label, era " + juce::String (era), area, Measure::inkAndRendered);
    }
}

/** A small print painted alone, read in every era: what it is, the picture's
    size, the part the window shows (empty: all of it), how it is measured
    and how it is painted in an era. */
struct SmallPrint
{
    const char* what;
    int width, height;
    juce::Rectangle<float> shown;
    Measure measure;
    std::function<void (juce::Graphics&, int era)> paint;
};

// The VU's figures are read as rendered: a lighter weight's minus signs and
// thin strokes stood at 2.8:1 to 4.4:1 on the screen while their ink read
// 5.5:1 and more. The serial tag's 7 px lines are read by their ink: on the
// first era's blue no ink reaches 4.5:1 as rendered, and its dots are finer
// than a pixel in every era.
TEST (TextReadability, theSmallPrintOnThePlateAndTheMeterIsReadableInEveryEra)
{
    TorvaProcessor processor;
    torva::ui::VuMeter meter (processor);
    const auto serialTag = [] (int unit) {
        return [unit] (juce::Graphics& g, int era) { torva::ui::plate::paintSerialTag (g, { era, unit, 0, 1967 }); };
    };

    const SmallPrint prints[] {
        { "serial tag, unit 1", 60, 300, {}, Measure::ink, serialTag (1) },
        { "serial tag, unit 2", 60, 300, {}, Measure::ink, serialTag (2) },
        // Only what the window shows: the bezel hides the face's edges.
        { "VU face", 216, 196, { 19.0f, 19.0f, 178.0f, 141.0f }, Measure::inkAndRendered,
          [&meter] (juce::Graphics& g, int era) {
              meter.era = era;
              meter.drawFace (g);
          } },
    };

    for (const auto& print : prints)
        for (int era = 0; era < 4; ++era)
            expectReadable (readText (print.width, print.height, [&] (juce::Graphics& g) { print.paint (g, era); }),
                            juce::String (print.what) + ", era " + juce::String (era), print.shown, print.measure);
}

// A tip is as light as the VU's paper: its dark edge keeps it apart from the
// face (3:1 at least, for a boundary), and its text stays readable.
TEST (TextReadability, aTipOverTheVuFaceShowsItsEdgeAndReadableText)
{
    TorvaProcessor processor;
    torva::ui::VuMeter meter (processor);
    torva::editor::EditorLook look;
    const auto tip = juce::String::fromUTF8 ("VU \xc2\xb7 gain reduction");
    const auto size = look.getTooltipBounds (tip, {}, { 0, 0, 1000, 1000 });
    const juce::Rectangle<int> at (40, 50, size.getWidth(), size.getHeight());
    ASSERT_TRUE (juce::Rectangle<int> (19, 19, 178, 141).contains (at.expanded (1)));

    const auto paintTip = [&] (juce::Graphics& g) {
        juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (at.getPosition());
        look.drawTooltip (g, tip, at.getWidth(), at.getHeight());
    };

    for (int era = 0; era < 4; ++era)
    {
        meter.era = era;
        const auto what = "tip over the VU face, era " + juce::String (era);
        const auto face = recordInk (216, 196, [&] (juce::Graphics& g) { meter.drawFace (g); }, juce::Colours::black).image;

        // The face as a picture, so that only the tip's glyphs are read.
        const auto both = [&] (juce::Graphics& g) {
            g.drawImageAt (face, 0, 0);
            paintTip (g);
        };
        expectReadable (readText (216, 196, both), what, at.toFloat());

        // The tip's outermost ring of pixels against the ring of the face
        // just outside it, each averaged (the scale's marks run close by).
        const auto shown = recordInk (216, 196, both, juce::Colours::black).image;
        const auto ring = [] (const juce::Image& image, juce::Rectangle<int> r) {
            juce::Image strip (juce::Image::ARGB, 2 * (r.getWidth() + r.getHeight()), 1, false);
            int n = 0;
            for (int x = r.getX(); x < r.getRight(); ++x)
            {
                strip.setPixelAt (n++, 0, image.getPixelAt (x, r.getY()));
                strip.setPixelAt (n++, 0, image.getPixelAt (x, r.getBottom() - 1));
            }
            for (int y = r.getY(); y < r.getBottom(); ++y)
            {
                strip.setPixelAt (n++, 0, image.getPixelAt (r.getX(), y));
                strip.setPixelAt (n++, 0, image.getPixelAt (r.getRight() - 1, y));
            }
            return averageOver (strip, strip.getBounds());
        };
        const auto edge = contrastRatio (ring (shown, at), ring (face, at.expanded (1)));
        EXPECT_GE (edge, 3.0) << what << ": the edge against the face";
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

/** Reads the panel once and checks the labels on each lens key: every
    segmented control (named by its parameter), and the named keys. */
void expectLensLabelsReadable (torva::editor::Panel& panel, std::vector<std::pair<juce::String, juce::Component*>> keys,
                               const juce::String& what)
{
    for (auto& segment : panel.segments)
        keys.emplace_back (segment->getProperties()["paramId"].toString(), segment.get());

    const auto readings = readComponent (panel);

    for (const auto& [name, key] : keys)
        expectReadable (readings, what + ", " + name, panel.getLocalArea (key, key->getLocalBounds()).toFloat());
}

// Each row lights a different key of every selector, so each label is read
// both lit and unlit; the keys draw no hover or pressed look of their own.
TEST (TextReadability, theStripsLensKeyLabelsAreReadableLitAndUnlit)
{
    struct Row
    {
        int era, stereoMode, stereoEdit, dualUnit;
        bool unitLink, drawerOpen;
    };
    const Row rows[] { { 0, 0, 0, 0, false, false }, { 1, 0, 1, 1, true, true },
                       { 2, 2, 2, 2, false, false }, { 3, 2, 0, 1, false, true } };

    ToolbarRig rig;
    auto& content = *rig.editor->content;
    auto& strip = content.strip;

    for (const auto& row : rows)
    {
        rig.setPlain ("era", (float) row.era);
        rig.setPlain ("stereoMode", (float) row.stereoMode);
        rig.setPlain ("stereoEdit", (float) row.stereoEdit);
        rig.setPlain ("dualUnit", (float) row.dualUnit);
        rig.setPlain ("unitLink", row.unitLink ? 1.0f : 0.0f);
        content.setOpen (row.drawerOpen);

        // UNIT LINK without a second unit is an inactive key, dimmed on purpose.
        std::vector<std::pair<juce::String, juce::Component*>> keys { { "ADVANCED", &strip.advancedKey } };
        if (strip.linkKey.isEnabled())
            keys.emplace_back ("UNIT LINK", &strip.linkKey);

        expectLensLabelsReadable (strip, keys,
                                  "strip, era " + juce::String (row.era) + ", edit " + juce::String (row.stereoEdit)
                                      + ", dual " + juce::String (row.dualUnit));
    }
}

TEST (TextReadability, theDrawersLensKeyLabelsAreReadableLitAndUnlit)
{
    ToolbarRig rig;
    auto& content = *rig.editor->content;
    auto& drawer = content.advanced;
    content.setOpen (true);
    rig.setPlain ("dualUnit", 1.0f);
    rig.setPlain ("unitLink", 0.0f);

    for (int lit = 0; lit < 4; ++lit)
    {
        for (const auto* id : { "scHpfSlope", "os", "osRender", "era2" })
        {
            auto& p = rig.parameter (id);
            rig.setPlain (id, juce::jmin ((float) lit, p.convertFrom0to1 (1.0f)));
        }
        drawer.unitPicker.unit1Selected = lit % 2 == 0;
        drawer.unitPicker.unit2Selected = lit % 2 == 1;

        expectLensLabelsReadable (drawer, { { "SC HPF UNIT", &drawer.unitPicker } }, "drawer, key " + juce::String (lit) + " lit");
    }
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

// The browser's glass lets a little of the editor under it through: over a
// plate, a knob or the VU face the names and titles stood at 3.9:1. They are
// read on the editor's own picture in every era, the search prompt and the
// list's names as rendered too. (Where a stroke finer than two pixels falls decides whether
// it reaches its ink on any pixel: the counts', the footer's and some of
// the category names' strokes never do, so those are read by their ink.)
TEST (TextReadability, theBrowserIsReadableOverTheEditorInEveryEra)
{
    ToolbarRig rig;
    auto& content = *rig.editor->content;
    auto& browser = content.browser;
    const std::pair<const char*, juce::Rectangle<float>> asRendered[] { { "prompt", { 10.0f, 10.0f, 362.0f, 26.0f } },
                                                                        { "list", { 181.0f, 64.0f, 280.0f, 228.0f } } };

    for (int era = 0; era < 4; ++era)
    {
        rig.setPlain ("era", (float) era);
        ToolbarRig::pump (30);
        content.togglePresetBrowser (content.toolbar.presetField.toNearestInt());
        ASSERT_TRUE (browser.isVisible());
        browser.hoveredRow = 2;

        const auto what = "browser over the editor, era " + juce::String (era);
        const auto readings = readComponent (browser);
        expectReadable (readings, what);
        for (const auto& [part, area] : asRendered)
            expectReadable (readings, what + ", " + part, area, Measure::inkAndRendered);

        content.togglePresetBrowser (content.toolbar.presetField.toNearestInt());
    }
}

/** How far apart two figures look in a font at a scale: the summed
    brightness difference of their pictures on the browser's ground. */
double figureDistance (const juce::Font& font, juce::juce_wchar a, juce::juce_wchar b, float scale)
{
    const auto picture = [&] (juce::juce_wchar figure) {
        juce::Image image (juce::Image::ARGB, 16, 16, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff20262b));
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setFont (font);
        g.setColour (juce::Colour (0xd9e8e3d6));
        g.drawText (juce::String::charToString (figure), juce::Rectangle<float> (2.0f, 0.0f, 14.0f, 19.0f),
                    juce::Justification::centredLeft, false);
        return image;
    };

    const auto pa = picture (a), pb = picture (b);
    double distance = 0.0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            distance += static_cast<double> (std::abs (pa.getPixelAt (x, y).getBrightness() - pb.getPixelAt (x, y).getBrightness()));
    return distance;
}

// At 75 % the condensed face's 6, 8 and 9 ran together (16 read as 18;
// 6 and 8 lay 0.5 apart by this measure): the counts use figures that stay
// apart, and the browser draws every count in them.
TEST_F (BrowserReadability, theBrowsersCountsUseFiguresThatStayApartAt75Percent)
{
    const auto counts = torva::ui::PresetBrowser::countFont();

    for (juce::juce_wchar a = '0'; a <= '9'; ++a)
        for (auto b = static_cast<juce::juce_wchar> (a + 1); b <= '9'; ++b)
            EXPECT_GE (figureDistance (counts, a, b, 0.75f), 2.0) << (char) a << " and " << (char) b;

    browser.setVisible (true);
    showCategory ("Drums");
    const auto scale = 0.75f;
    const auto painted = paintRecordingInk (browser, scale);
    const juce::Rectangle<float> countColumn (120.0f, 64.0f, 40.0f, 228.0f);
    const juce::Rectangle<float> titleCount (214.0f, 44.0f, 100.0f, 20.0f); // after "DRUMS · "
    int figures = 0;

    for (const auto& ink : painted.inks)
        if ((countColumn * scale).contains (ink.origin) || (titleCount * scale).contains (ink.origin))
        {
            ++figures;
            EXPECT_EQ (ink.typeface, counts.getTypefaceName()) << "a count at " << ink.bounds.toString();
        }

    EXPECT_GT (figures, 12);
}
} // namespace
