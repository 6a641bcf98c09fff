// The editor content: the rack's layout for each unit and drawer state, the
// faceplates it builds and rebuilds as the layout parameters change, the
// scrolling that reveals new panels, the preset browser toggle, the image
// pruning that follows the eras and the grain tile.

#include "ContentTestKit.h"
#include "../ui/SyntheticMouse.h"

#include "model/FactoryPresets.h"
#include "support/MessageLoop.h"
#include "ui/Realism.h"

#include <cstddef>
#include <new>

namespace
{
using namespace torva::test;

using EditorContent = ContentFixture;

// Runs the message loop for a set time, so that posted calls, button clicks and timers get their
// turn before the next expectation. Where the wait depends on a condition, the tests use pumpUntil
// instead.
void pump (int ms = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

TEST_F (EditorContent, theRackStacksFaceplatesStripAndDrawerForEveryUnitAndDrawerState)
{
    struct Case
    {
        float dualUnit;
        bool drawer;
        int rackHeight, stripTop;
        bool unit2;
    };

    // The heights add up from a faceplate of 293, a gap of 5, a strip of 73 and a drawer of 194.
    // One unit closed gives 293 + 73 = 366, and the drawer makes it 560. Two units put the strip
    // at 293 + 5 + 293 = 591, so the rack is 664 high, or 858 with the drawer.
    const std::vector<Case> cases {
        { 0.0f, false, 366, 293, false },
        { 0.0f, true, 560, 293, false },
        { 1.0f, false, 664, 591, true },
        { 2.0f, true, 858, 591, true },
    };

    for (const auto& c : cases)
    {
        setPlain ("dualUnit", c.dualUnit);
        content().setOpen (c.drawer);

        EXPECT_EQ (content().rackHeight(), c.rackHeight) << c.dualUnit << c.drawer;
        // Moving the bounds to the origin leaves the rack's own position out of the comparison;
        // only its size matters here.
        EXPECT_EQ (content().rack.getBounds().withPosition (0, 0), juce::Rectangle<int> (0, 0, 900, c.rackHeight));
        EXPECT_EQ (content().rackGrain.getBounds(), juce::Rectangle<int> (0, 0, 900, c.rackHeight));
        EXPECT_EQ (content().unit1->getBounds(), juce::Rectangle<int> (0, 0, 900, 293));
        EXPECT_EQ (content().strip.getBounds(), juce::Rectangle<int> (0, c.stripTop, 900, 73));
        // The drawer keeps its place while closed. It then starts exactly where the rack ends, at
        // 293 + 73 = 366 for one unit, and is hidden as well.
        EXPECT_EQ (content().advanced.getBounds(), juce::Rectangle<int> (0, c.stripTop + 73, 900, 194));
        EXPECT_EQ (content().advanced.isVisible(), c.drawer);
        // Asserted rather than expected, because the block below dereferences unit 2.
        ASSERT_EQ (content().unit2 != nullptr, c.unit2);

        if (c.unit2)
        {
            EXPECT_EQ (content().unit2->getBounds(), juce::Rectangle<int> (0, 298, 900, 293));
            EXPECT_EQ (content().unit2->dualMode, juce::roundToInt (c.dualUnit));
        }

        // JUCE paints children in order, the last one in front. A unit 2 added later must
        // therefore go in below the grain.
        EXPECT_EQ (content().rack.getChildren().getLast(), &content().rackGrain) << "the grain stays on top";
    }
}

TEST_F (EditorContent, theGapBetweenTwoFaceplatesIsShadedOnlyWhileUnitTwoExists)
{
    // Calls the rack's own paint on a cleared image, without its children. The rows that
    // faceplates would cover therefore show the bare ground, and the shading can be read at the
    // middle column.
    const auto gapPixel = [this] (int y) {
        juce::Image image (juce::Image::ARGB, 900, content().rack.getHeight(), true);
        juce::Graphics g (image);
        content().rack.paint (g);
        return image.getPixelAt (450, y);
    };

    EXPECT_EQ (gapPixel (295).getARGB(), 0xff0a0a0bu) << "one unit: the rack's plain ground";

    setPlain ("dualUnit", 1.0f);
    const auto lit = gapPixel (295);
    // The gap covers rows 293 to 297, so row 295 lies (295 - 293) / 5 = 0.4 of the way down. Its
    // red must be above the ground's 10 and at most 22.
    EXPECT_GT (lit.getRed(), 0x0a) << "lightest two fifths down the gap";
    EXPECT_LE (lit.getRed(), 0x16);
    // Rows 292 and 298 are the last row of unit 1 and the first of unit 2, so these two checks
    // catch shading that spills over by a single pixel.
    EXPECT_EQ (gapPixel (292).getARGB(), 0xff0a0a0bu) << "above the gap";
    EXPECT_EQ (gapPixel (298).getARGB(), 0xff0a0a0bu) << "below the gap";
}

TEST_F (EditorContent, theDualUnitModeAddsChangesAndRemovesUnitTwoAndTheEditorFollows)
{
    const auto singleHeight = editor->getHeight();

    setPlain ("dualUnit", 1.0f);
    // The bare pointer is kept to tell the same component from a rebuilt one after the next mode
    // change.
    auto* serial = content().unit2.get();
    ASSERT_NE (serial, nullptr);
    EXPECT_EQ (serial->unit, 2);
    EXPECT_EQ (serial->dualMode, 1);

    // Before the message loop runs: the processor's tick unlinks a unit 2
    // that has just been turned on, which builds a new one.
    setPlain ("dualUnit", 2.0f);
    EXPECT_EQ (content().unit2.get(), serial) << "serial to parallel only changes the plate";
    EXPECT_EQ (serial->dualMode, 2);
    EXPECT_EQ (serial->cachedEra, -1) << "the plate layer is drawn again";

    // The window follows outside the parameter changes.
    EXPECT_EQ (editor->getHeight(), singleHeight);
    EXPECT_TRUE (pumpUntil ([&] { return editor->getHeight() > singleHeight; })) << "the editor did not grow for the second unit";

    // Unit 2 goes within the parameter change itself, while the window's new height needs the
    // message loop. Hence the direct check first and the wait after it.
    setPlain ("dualUnit", 0.0f);
    EXPECT_EQ (content().unit2, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return editor->getHeight() == singleHeight; })) << "the editor did not shrink back to one unit";
}

TEST_F (EditorContent, unitLinkRebuildsUnitTwoOnlyWhileItExists)
{
    // Kept to show that unit 1 is the same object after every link change in this test.
    auto* unit1 = content().unit1.get();
    setPlain ("unitLink", 0.0f);
    setPlain ("unitLink", 1.0f);
    EXPECT_EQ (content().unit2, nullptr);
    EXPECT_EQ (content().unit1.get(), unit1);

    setPlain ("dualUnit", 1.0f);
    ASSERT_NE (content().unit2, nullptr);
    // Read before the message loop runs, since the processor's tick would unlink a unit 2 that has
    // just been turned on.
    EXPECT_TRUE (content().unit2->linked);

    setPlain ("unitLink", 0.0f);
    ASSERT_NE (content().unit2, nullptr);
    EXPECT_FALSE (content().unit2->linked);
    // A rebuilt unit 2 must also be laid out again, below unit 1 and the gap: 293 + 5 = 298.
    EXPECT_EQ (content().unit2->getY(), 298);
    EXPECT_EQ (content().unit1.get(), unit1);
}

TEST_F (EditorContent, choosingAStereoSideSplitsAtOnceAndRebuildsTheFaceplatesForThatSide)
{
    setPlain ("dualUnit", 1.0f);

    for (const int side : { 2, 1, 0 })
    {
        setPlain ("stereoEdit", static_cast<float> (side));

        ASSERT_NE (content().unit1, nullptr);
        ASSERT_NE (content().unit2, nullptr);
        EXPECT_EQ (content().unit1->stereoEdit, side);
        EXPECT_EQ (content().unit2->stereoEdit, side);
        // A rebuilt faceplate has to be attached to the rack again, and beneath the grain, which
        // the next line checks.
        EXPECT_EQ (content().unit1->getParentComponent(), &content().rack);
        EXPECT_EQ (content().rack.getChildren().getLast(), &content().rackGrain);

        // Read straight after the parameter change with no pumping between, so a split left to the
        // timer would not be seen here. Side 1 is not checked.
        if (side != 1)
        {
            EXPECT_GT (plain ("stereoSplit"), 0.5f) << "split before the next timer tick";
        }
    }

    // The loop ends on side 0, where unit 1's input control must be bound to the parameter with
    // the plain ID.
    EXPECT_EQ (content().unit1->input.getParameter().getParameterID(), "input");
}

TEST_F (EditorContent, theAdvancedKeyOpensTheDrawerBelowTheStripAndScrollsItIntoView)
{
    auto& key = content().strip.advancedKey;
    const auto closedText = key.getButtonText();

    // triggerClick only posts the click, so nothing has changed until the loop has been pumped.
    key.triggerClick();
    pump();
    EXPECT_TRUE (processor.advancedOpen.load());
    EXPECT_TRUE (content().isDrawerOpen());
    EXPECT_TRUE (content().advanced.isVisible());
    EXPECT_TRUE (key.getToggleState());
    EXPECT_NE (key.getButtonText(), closedText);
    // The content is laid out in unscaled units and the editor's height is that height times the
    // UI scale, rounded. A content 400 high at a scale of 1.5 would need 600.
    EXPECT_EQ (editor->getHeight(), juce::roundToInt (processor.uiScale.load() * static_cast<float> (content().getHeight())));

    // Reopened in a short window: the drawer is brought into view.
    key.triggerClick();
    pump();
    // The toolbar takes the top 39 pixels, which leaves 339 - 39 = 300 for the view. The open rack
    // is 560 high, so it has to scroll.
    content().setSize (900, 339); // a view 300 pixels high
    content().setOpen (true);
    pump();
    EXPECT_EQ (content().viewport.getViewPositionY(), 560 - 300) << "the drawer's bottom at the view's bottom";
    EXPECT_EQ (key.getButtonText(), juce::String::fromUTF8 ("ADVANCED \xe2\x96\xb4"));

    content().setOpen (false);
    EXPECT_EQ (key.getButtonText(), closedText);
    EXPECT_FALSE (content().advanced.isVisible());
}

TEST_F (EditorContent, revealScrollsTheLeastNeededOnTheNextMessageTurn)
{
    content().setSize (900, 239); // a view 200 pixels high
    content().setOpen (true);     // rack 560 pixels
    // Opening the drawer posts a reveal of its own. It must be delivered here, or it would move
    // the view during the first case.
    pump();

    struct Case
    {
        const char* what;
        int viewTop, top, bottom, expected;
    };

    // The view is 200 high. For 366 to 500 the top moves to 500 - 200 = 300. The range 100 to 400
    // is 300 high and cannot fit, so its top wins. A view from 50 to 250 already holds 60 to 240.
    const std::vector<Case> cases {
        { "a range below the view brings its bottom to the view's bottom", 0, 366, 500, 300 },
        { "a range taller than the view shows its top", 0, 100, 400, 100 },
        { "a range inside the view does not scroll", 50, 60, 240, 50 },
        { "a range above the view does not scroll up", 300, 0, 100, 300 },
    };

    for (const auto& c : cases)
    {
        // Each case sets its own start, so none depends on where the last one ended. The starts
        // stay within the furthest scroll, 560 - 200 = 360, and are not clamped.
        content().viewport.setViewPosition (0, c.viewTop);
        content().revealLater (c.top, c.bottom);
        EXPECT_EQ (content().viewport.getViewPositionY(), c.viewTop) << c.what << ": not at once";
        pump();
        EXPECT_EQ (content().viewport.getViewPositionY(), c.expected) << c.what;
    }
}

TEST_F (EditorContent, pressingSerOnAScrolledRackKeepsTheKeyInViewWhileUnitTwoAppears)
{
    // At 200 % with the drawer open the display caps the window already:
    // the view keeps its height, and the rack scrolls to the strip.
    processor.uiScale = 2.0f;
    content().setOpen (true);
    editor->updateSize();
    pumpUntil ([&] { return content().viewport.getViewPositionY() > 0; });
    ASSERT_LT (content().viewport.getHeight(), content().rackHeight()) << "the rack must scroll for this test";
    const auto viewHeight = content().viewport.getHeight();
    // Rack height less view height is the furthest scroll, which puts the strip and the open
    // drawer at the bottom of the view.
    content().viewport.setViewPosition (0, content().rackHeight() - viewHeight);

    torva::ui::SegmentedControl* dual = nullptr;
    // The control is found by the parameter ID stored in its properties, so the test does not
    // depend on the order of the segments.
    for (auto& segment : content().strip.segments)
        if (segment->getProperties()["paramId"] == "dualUnit")
            dual = segment.get();
    ASSERT_NE (dual, nullptr);

    // The press as the framework delivers it: to the key, then to the
    // content, which listens to all its descendants; SER is the middle key.
    const juce::Point<float> ser (dual->getWidth() / 2.0f, dual->getHeight() / 2.0f);
    const auto press = mouseEvent (*dual, ser, leftButton, ser);
    dual->mouseDown (press);
    content().mouseDown (press);
    dual->mouseUp (press);
    content().mouseUp (press);
    ASSERT_NE (content().unit2, nullptr);

    // The reveal of unit 2 comes on the next turn; the key stays in view
    // with the whole strip, at the view's bottom, and as much of unit 2 as
    // fits above it (all of it, where the view is that tall).
    auto turned = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([turned] { *turned = true; });
    EXPECT_TRUE (pumpUntil ([turned] { return *turned; })) << "the message loop did not deliver a marker";
    EXPECT_EQ (content().viewport.getHeight(), viewHeight);

    const auto view = content().viewport.getViewArea();
    // The view area is in the rack's coordinates, so the key's bounds are converted to them before
    // the two are compared.
    const auto key = content().rack.getLocalArea (dual, dual->getLocalBounds());
    EXPECT_TRUE (view.contains (key)) << "view " << view.toString() << ", key " << key.toString();
    const auto strip = content().strip.getBounds();
    EXPECT_EQ (view.getBottom(), strip.getBottom()) << "view " << view.toString() << ", strip " << strip.toString();
    EXPECT_LE (view.getY(), strip.getY());

    // From the top of unit 2 to the bottom of the strip is 664 - 298 = 366 pixels. Only a view at
    // least that high can show all of unit 2 along with the strip.
    if (strip.getBottom() - content().unit2->getY() <= view.getHeight())
    {
        EXPECT_LE (view.getY(), content().unit2->getY()) << "view " << view.toString();
    }
}

TEST_F (EditorContent, aRevealForAContentThatIsGoneDoesNothing)
{
    content().revealLater (0, 1000);
    // The editor, and the content with it, goes while the reveal is still waiting in the message
    // queue.
    editor.reset();
    ASSERT_TRUE (runPostedCalls()) << "the message loop did not deliver a marker";

    // A content built in the memory of the one that asked, as a new editor's
    // often is: the reveal that arrives after the first is gone must not
    // scroll it.
    editor.reset (dynamic_cast<TorvaEditor*> (processor.createEditor()));
    // Building both contents in one aligned buffer gives them the same address for certain, rather
    // than by luck of the heap. A reveal that recognised its content by address alone would take
    // the second for the first.
    alignas (TorvaEditor::Content) std::byte place[sizeof (TorvaEditor::Content)];
    auto* first = new (place) TorvaEditor::Content (*editor, processor);
    first->setSize (900, 239);
    const auto bottom = first->rackHeight();
    ASSERT_GT (bottom, 239) << "the rack must be taller than the view";
    // The last 40 rows lie below a view that starts at the top, so this reveal would scroll
    // visibly if it were carried out.
    first->revealLater (bottom - 40, bottom);
    first->~Content();

    auto* successor = new (place) TorvaEditor::Content (*editor, processor);
    successor->setSize (900, 239);
    successor->viewport.setViewPosition (0, 0);
    // The results are stored and the content destroyed by hand before anything is asserted,
    // because a failing ASSERT returns at once and would skip the explicit destructor call.
    const auto delivered = runPostedCalls();
    const auto viewTop = successor->viewport.getViewPositionY();
    successor->~Content();

    ASSERT_TRUE (delivered) << "the message loop did not deliver a marker";
    EXPECT_EQ (viewTop, 0) << "the reveal of a content that is gone scrolled another";
}

TEST_F (EditorContent, thePresetFieldTogglesTheBrowserAndAClickOutsideClosesIt)
{
    const juce::Rectangle<int> field { 300, 8, 220, 24 };

    content().togglePresetBrowser (field);
    EXPECT_TRUE (content().browser.isVisible());
    EXPECT_TRUE (content().dismisser.isVisible());
    EXPECT_EQ (content().dismisser.getBounds(), content().getLocalBounds());
    // The browser lines up with the field's left edge and starts 6 pixels below it: 8 + 24 + 6 =
    // 38.
    EXPECT_EQ (content().browser.getBounds(), juce::Rectangle<int> (300, 38, 500, 328));
    // The backdrop image is held only while the browser is open; closing it must release the
    // picture, as checked below.
    EXPECT_TRUE (content().browser.backdrop.isValid());

    content().togglePresetBrowser (field);
    EXPECT_FALSE (content().browser.isVisible());
    EXPECT_FALSE (content().dismisser.isVisible());
    EXPECT_FALSE (content().browser.backdrop.isValid());

    content().togglePresetBrowser (field);
    // The dismisser covers the whole content, so these are content coordinates too. At x = 10 the
    // click is well left of the browser, which starts at 300.
    click (content().dismisser, { 10.0f, 300.0f }, leftButton);
    EXPECT_FALSE (content().browser.isVisible());
    EXPECT_FALSE (content().dismisser.isVisible());
}

TEST_F (EditorContent, aClickOnTheToolbarsPresetFieldOpensTheBrowserUnderItAndASecondClosesIt)
{
    auto& toolbar = content().toolbar;
    EXPECT_EQ (toolbar.getBounds(), juce::Rectangle<int> (0, 0, 900, 39));
    EXPECT_EQ (toolbar.overlayParent, &content());
    EXPECT_EQ (toolbar.menuLook, &content().menuLook);

    const auto field = toolbar.presetField.toNearestInt();
    click (toolbar, field.getCentre().toFloat(), leftButton);
    EXPECT_TRUE (content().browser.isVisible());
    EXPECT_EQ (content().browser.getPosition(), juce::Point<int> (field.getX(), field.getBottom() + 6));

    click (toolbar, field.getCentre().toFloat(), leftButton);
    EXPECT_FALSE (content().browser.isVisible());
    EXPECT_FALSE (content().dismisser.isVisible());
}

TEST_F (EditorContent, theBrowserOpensOnTheLoadedPresetsCategory)
{
    // Factory presets take the indices from 0 to the count less one, so the count itself is the
    // first index past them.
    const auto factoryCount = static_cast<int> (torva::presets::factory().size());
    processor.currentPreset = factoryCount; // a user preset
    content().togglePresetBrowser ({ 0, 0, 100, 30 });
    EXPECT_EQ (content().browser.category, "User");
}

TEST_F (EditorContent, anEraChangeDropsThePicturesOfErasNoLongerShown)
{
    setPlain ("era", 0.0f);
    auto& cache = torva::ui::realism::imageCache();
    const juce::Image picture (juce::Image::ARGB, 2, 2, true);

    // Keys that begin with e, a digit and a bar belong to one era. The other two name no era and
    // must survive every change.
    for (const auto* key : { "e0|s1|plate", "e1|s1|plate", "e2|s1|plate", "e3|s2|cap", "grain", "knob|x" })
        cache[key] = picture;

    setPlain ("era", 2.0f);

    for (const auto* key : { "e0|s1|plate", "e1|s1|plate", "e3|s2|cap" })
        EXPECT_EQ (cache.count (key), 0u) << key;
    for (const auto* key : { "e2|s1|plate", "grain", "knob|x" })
        EXPECT_EQ (cache.count (key), 1u) << key;

    setPlain ("dualUnit", 1.0f);
    setPlain ("era2", 3.0f);
    // Put in after the parameter changes, so that their own pruning cannot have removed these
    // entries before the check.
    cache["e3|s2|cap"] = picture;
    cache["e1|s1|plate"] = picture;
    setPlain ("era", 2.0f);
    // The era was 2 already, so the test calls the pruning itself rather than rely on a change.
    // Eras 2 and 3 are now shown: e3 stays and e1 goes.
    content().pruneImages();
    EXPECT_EQ (cache.count ("e3|s2|cap"), 1u) << "unit 2's era stays while unit 2 is shown";
    EXPECT_EQ (cache.count ("e1|s1|plate"), 0u);
}

TEST_F (EditorContent, theGrainTileIsAFaintFixedPatternMadeOnce)
{
    // Forces the tile to be drawn afresh; the cache could otherwise hand back a picture stored
    // earlier under this key.
    torva::ui::realism::imageCache().erase ("grain");
    const auto tile = torva::editor::Grain::tile();
    ASSERT_EQ (tile.getWidth(), 128);
    ASSERT_EQ (tile.getHeight(), 128);

    // First draw from seed 777: 13059039 / 2147483647, black at alpha
    // |u - 0.5| * 2 * 0.07.
    const auto u = 13059039.0 / 2147483647.0;
    const auto first = tile.getPixelAt (0, 0);
    // Here u is about 0.0061, so the alpha is 0.4939 * 0.14 = 0.0691, or 17.6 of 255. The
    // tolerance of one step allows for storing it in 8 bits.
    EXPECT_NEAR (first.getFloatAlpha(), std::abs (u - 0.5) * 0.14, 1.0 / 255.0);
    EXPECT_EQ (first.getRed(), 0);

    int brightest = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            brightest = juce::jmax (brightest, static_cast<int> (tile.getPixelAt (x, y).getAlpha()));

    // The ceiling of 0.07 is 17.85 in 8 bits, which rounds to 18.
    EXPECT_LE (brightest, 18) << "never above 0.07";
    // Comparing two JUCE images asks whether they share the same pixel data, not whether the
    // pixels look alike, so a tile drawn again would fail this.
    EXPECT_EQ (torva::editor::Grain::tile(), tile) << "taken from the cache the second time";
}
} // namespace
