// Resizing the editor window: the resize corner under a drag, the window
// kept on its display, and self-resizes that parameter changes from other
// threads ask for.

#include "editor/EditorContent.h"
#include "editor/EditorSizing.h"
#include "editor/EditorWindowKit.h"
#include "editor/ToolbarTestKit.h"
#include "editor/TorvaEditor.h"
#include "processor/PluginProcessor.h"
#include "ui/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace
{
using torva::test::HostWindow;
using torva::test::pumpUntil;
using torva::test::leftButton;
using torva::test::mouseEvent;
using torva::test::ResizeCounter;

// The fixture's processor outlives the editors built on it, so scale, drawer and dual state carry
// over from one loop round to the next. Tests that loop over states therefore set them again
// before calling newEditor().
class EditorResize : public torva::test::EditorWindowFixture
{
protected:
    /** Switches the second unit on (serial) or off, as the strip's keys do. */
    void setDual (bool on)
    {
        auto* dual = processor.apvts.getParameter ("dualUnit");
        // The setter takes a normalised 0 to 1 value while 1.0f here is in the parameter's own
        // range, so it has to be converted. Passing 1.0f straight in would select the top end of
        // the range instead.
        dual->setValueNotifyingHost (dual->convertTo0to1 (on ? 1.0f : 0.0f));
    }
};

// Looks through direct children only and returns the first match. The pointer is borrowed from the
// editor, so look it up again after anything that may rebuild the corner.
juce::ResizableCornerComponent* cornerOf (juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* corner = dynamic_cast<juce::ResizableCornerComponent*> (child))
            return corner;

    return nullptr;
}

/** Drags the editor's resize corner by the distance in steps of `step`
    pixels along the longer axis, as the framework delivers a drag (each
    event measured from the press). False when there is no corner, or when
    the corner that took the press is gone or moved off the editor before
    the drag ends. */
bool dragCorner (juce::Component& editor, juce::Point<int> distance, int step)
{
    // The step must be positive, or the loop below never ends. A zero distance skips the loop,
    // which also keeps the division by length away from zero.
    auto* found = cornerOf (editor);

    if (found == nullptr)
        return false;

    juce::Component& corner = *found;
    // Turns null if the component is deleted, which lets the loop notice that a resize in the
    // middle of the drag has replaced the corner.
    const juce::Component::SafePointer<juce::Component> alive (&corner);
    const juce::Point<float> grip (9.0f, 9.0f);
    const auto length = juce::jmax (std::abs (distance.x), std::abs (distance.y));
    corner.mouseDown (mouseEvent (corner, grip, leftButton, grip));

    for (int moved = 0; moved < length;)
    {
        // The clamp makes the last event land exactly on the full distance: 200 px in steps of 33
        // goes 33, 66 and so on to 198, then 200.
        moved = juce::jmin (length, moved + step);
        // Both axes advance by the same fraction. For a distance of (200, 90), a move of 33 gives
        // 33 / 200, so the pointer is at the grip plus (33, 14.85).
        const auto at = grip + distance.toFloat() * (static_cast<float> (moved) / static_cast<float> (length));
        corner.mouseDrag (mouseEvent (corner, at, leftButton, grip, true));

        // The null test has to come first, because the reference dangles once the corner is
        // deleted.
        if (alive == nullptr || corner.getParentComponent() != &editor)
            return false;
    }

    corner.mouseUp (mouseEvent (corner, grip + distance.toFloat(), leftButton, grip));
    return true;
}

} // namespace

TEST_F (EditorResize, ACornerDragOf200PixelsInStepsOfAnySizeScalesInProportionAndKeepsItsCorner)
{
    // The vertical part is distance * 405 / 900, so 200 px across goes with 90 px down. The window
    // should end at 1100 px wide and scale 1.222, or for -200 at 700 px and 0.778.
    for (const auto distance : { 200, -200 })
    {
        // Step 1 sends 200 events and step 200 a single jump. 7 and 33 do not divide 200, so their
        // drags end on a shorter step. All must give the same final size, so rounding may not add
        // up from event to event.
        for (const auto step : { 1, 7, 33, 200 })
        {
            SCOPED_TRACE (juce::String (distance) + " px in steps of " + juce::String (step));
            // The previous round's drag left its scale in the processor; without this reset the
            // editor would not start at the 900 px that the expected sizes are based on.
            processor.uiScale = 1.0f;
            processor.advancedOpen = false;
            auto editor = newEditor();

            // Along the window's diagonal, as a hand drags a corner.
            EXPECT_TRUE (dragCorner (*editor, { distance, distance * 405 / 900 }, step)) << "the corner was lost during the drag";

            const auto expectedScale = static_cast<float> (900 + distance) / 900.0f;
            EXPECT_EQ (editor->getWidth(), 900 + distance);
            EXPECT_NEAR (processor.uiScale.load(), expectedScale, 1.0e-4f);
            EXPECT_NEAR (editor->getHeight(), 405.0f * expectedScale, 1.0f);
            // Compared with the stored scale rather than expectedScale, because the equality is
            // exact and the stored value may differ from the ideal one by a rounding error.
            EXPECT_EQ (editor->content->getTransform(), juce::AffineTransform::scale (processor.uiScale.load()));
            auto* corner = cornerOf (*editor);
            ASSERT_NE (corner, nullptr);
            EXPECT_EQ (corner->getBounds(), juce::Rectangle<int> (editor->getWidth() - 18, editor->getHeight() - 18, 18, 18))
                << "the corner sits at the new bottom-right";
        }
    }
}

TEST_F (EditorResize, EnlargingAWindowNearTheDisplaysEdgeKeepsTheWholeWindowInsideTheWorkArea)
{
    const auto work = workArea();

    struct Case
    {
        const char* what;
        bool inHostWindow; // else the editor is the window itself, as a plug-in's embedded view
        float scale;
        bool drawer;
    };

    const std::vector<Case> cases {
        { "application window, 150 %", true, 1.5f, false },
        { "application window, 200 % with the drawer", true, 2.0f, true },
        { "application window, 125 % then the drawer opens", true, 1.25f, true },
        { "embedded view, 150 %", false, 1.5f, false },
        { "embedded view, 200 % with the drawer", false, 2.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor.uiScale = 1.0f;
        processor.advancedOpen = false;
        auto editor = newEditor();
        HostWindow host;
        juce::Component* window = editor.get();

        if (c.inHostWindow)
        {
            // The window only borrows the editor, and the true makes it follow the editor's size,
            // so each self-resize also changes the outer window.
            host.setContentNonOwned (editor.get(), true);
            window = &host;
        }
        else
        {
            editor->addToDesktop (0);
        }

        // Bottom-right corner of the work area, only partly room for growth.
        window->setTopLeftPosition (work.getRight() - window->getWidth() - 40, work.getBottom() - window->getHeight() - 30);
        window->setVisible (true);
        ASSERT_TRUE (editor->isShowing());

        processor.uiScale = c.scale;
        // Storing the scale resizes nothing by itself; updateSize() applies it.
        editor->updateSize();

        // The drawer opens as a second step, after the window has already been sized for the new
        // scale, so this growth starts from a window that may have been moved or shrunk.
        if (c.drawer)
        {
            processor.advancedOpen = true;
            editor->content->setOpen (true);
            editor->updateSize();
        }

        const auto outer = window->getScreenBounds();
        EXPECT_TRUE (work.contains (outer)) << outer.toString() << " in " << work.toString();
        EXPECT_GE (processor.uiScale.load(), torva::editor::minimumScale);
        // Uses the scale the processor ended up with, not c.scale, since fitting the display may
        // have lowered it.
        EXPECT_EQ (editor->getWidth(), juce::roundToInt (900.0f * processor.uiScale.load()));

        // Where the display is large enough for the chosen size, the
        // application window moves rather than shrinks.
        const auto chrome = outer.getWidth() - editor->getWidth();
        // For 150 % the editor needs 900 * 1.5 = 1350 px plus the window's borders. Only where
        // that fits the work area's width must the scale be exactly the chosen one.
        if (c.inHostWindow && ! c.drawer && 900.0f * c.scale + static_cast<float> (chrome) <= static_cast<float> (work.getWidth()))
        {
            EXPECT_FLOAT_EQ (processor.uiScale.load(), c.scale);
        }

        // A corner drag towards the display's edge stops at it.
        EXPECT_TRUE (dragCorner (*editor, { 600, 300 }, 25));
        EXPECT_TRUE (work.contains (window->getScreenBounds())) << window->getScreenBounds().toString();

        if (c.inHostWindow)
            host.clearContentComponent();
        else
            editor->removeFromDesktop();
    }
}

TEST_F (EditorResize, TheApplicationWindowStaysOnTheDisplayInEveryStateItOpensInAndAfterEveryChange)
{
    struct Display
    {
        const char* what;
        juce::Rectangle<int> area;
    };

    const std::vector<Display> displays {
        { "1366 x 768", { 0, 0, 1366, 768 } },
        { "1920 x 1080", { 0, 0, 1920, 1080 } },
    };

    const std::vector<float> sizes { 0.75f, 1.0f, 1.25f, 1.5f, 2.0f };

    for (const auto& display : displays)
    {
        const torva::test::ScopedDisplayArea screen (display.area);
        const auto work = workArea();
        // Confirms that the substitute display is in effect; otherwise the rounds below would test
        // the machine's own screen.
        ASSERT_EQ (work, display.area);

        for (const auto size : sizes)
        {
            for (const auto dual : { false, true })
            {
                for (const auto drawer : { false, true })
                {
                    const auto state = juce::String (display.what) + ", opened at " + juce::String (juce::roundToInt (size * 100.0f))
                                       + " %" + (dual ? ", dual on" : "") + (drawer ? ", drawer open" : "");
                    SCOPED_TRACE (state);

                    // Scale, drawer and dual are set before the editor is built, so it opens in
                    // this state instead of changing into it.
                    processor.uiScale = size;
                    processor.advancedOpen = drawer;
                    setDual (dual);
                    auto editor = newEditor();
                    torva::test::ApplicationWindow window (*editor);
                    window.open (work);
                    ASSERT_TRUE (editor->isShowing());

                    const auto staysOn = [&] (const juce::String& step) {
                        EXPECT_TRUE (work.contains (window.getScreenBounds()))
                            << step << ": window " << window.getScreenBounds().toString()
                            << " at " << processor.uiScale.load() * 100.0f << " %";
                        EXPECT_TRUE (work.contains (editor->getScreenBounds())) << step;
                    };

                    staysOn ("opened");

                    // The changes add up: dual stays switched while the drawer switches, and the
                    // size rows then run with both reversed. A round opened with dual off and the
                    // drawer closed tries every size with both on.
                    setDual (! dual);
                    editor->updateSize();
                    staysOn ("dual switched");

                    processor.advancedOpen = ! drawer;
                    editor->content->setOpen (! drawer);
                    editor->updateSize();
                    staysOn ("drawer switched");

                    // The rows run from 75 % up to 200 %, so a round opened at 200 % first shrinks
                    // and then grows again step by step.
                    for (const auto row : sizes)
                    {
                        processor.uiScale = row;
                        editor->updateSize();
                        staysOn ("then " + juce::String (juce::roundToInt (row * 100.0f)) + " %");
                    }

                }
            }
        }
    }
}

// The application shows its notice bar above the editor whenever its input
// is muted, which can happen long after the window opened and was fitted.
TEST_F (EditorResize, TheApplicationWindowStaysOnTheDisplayWhenItsNoticeBarAppearsLater)
{
    // Wide but short, so that the height is what limits the window.
    const torva::test::ScopedDisplayArea screen ({ 0, 0, 1920, 640 });
    const auto work = workArea();

    for (const auto size : { 1.25f, 1.5f, 2.0f })
    {
        for (const auto dual : { false, true })
        {
            SCOPED_TRACE (juce::String (juce::roundToInt (size * 100.0f)) + " %" + (dual ? ", dual on" : ""));
            processor.uiScale = size;
            setDual (dual);
            auto editor = newEditor();
            torva::test::ApplicationWindow window (*editor);
            // Hidden before opening, so that the window is fitted without the bar and its later
            // appearance really takes extra height.
            window.body.showNotice (false);
            window.open (work);
            ASSERT_TRUE (editor->isShowing());
            ASSERT_TRUE (work.contains (window.getScreenBounds())) << "opened at " << window.getScreenBounds().toString();

            // No updateSize() follows, so showing the bar must itself lead to the window being
            // fitted again.
            window.body.showNotice (true);
            EXPECT_TRUE (work.contains (window.getScreenBounds()))
                << "with the bar, " << window.getScreenBounds().toString() << " at " << processor.uiScale.load() * 100.0f << " %";
            EXPECT_EQ (editor->getY(), 30) << "the editor is not below the bar";

            window.body.showNotice (false);
            EXPECT_TRUE (work.contains (window.getScreenBounds())) << "without the bar again";
        }
    }
}

TEST_F (EditorResize, TheUiSizeMenuMovesTheApplicationWindowBackOntoTheDisplay)
{
    torva::test::ToolbarRig rig;
    const auto work = workArea();
    HostWindow host;
    host.setContentNonOwned (rig.editor.get(), true);
    // Only 10 px are free below the window, so growing by more than that has to move it up.
    // Nothing calls for a sideways move, which the check on the x position relies on.
    host.setTopLeftPosition (work.getX() + 10, work.getBottom() - host.getHeight() - 10);
    host.setVisible (true);

    const auto menu = rig.toolbar->buildMenu();
    // Points into the menu held above, which must therefore stay alive while the rows are used.
    const juce::PopupMenu* sizes = nullptr;

    for (juce::PopupMenu::MenuItemIterator rows (menu); rows.next();)
        if (rows.getItem().text == "UI size")
            sizes = rows.getItem().subMenu.get();

    ASSERT_NE (sizes, nullptr);

    for (juce::PopupMenu::MenuItemIterator it (*sizes); it.next();)
    {
        if (it.getItem().text != "125 %")
            continue;

        it.getItem().action();
        // The row's action may leave work posted to the message loop, so that is run before the
        // results are read.
        ASSERT_TRUE (torva::test::runPostedCalls()) << "the message loop did not deliver a marker";
        EXPECT_FLOAT_EQ (rig.processor.uiScale.load(), 1.25f);
        EXPECT_TRUE (work.contains (host.getScreenBounds())) << host.getScreenBounds().toString();
        EXPECT_EQ (host.getX(), work.getX() + 10) << "only moved as far as needed";
    }

    host.clearContentComponent();
}

TEST_F (EditorResize, ABurstOfDualUnitChangesFromAnotherThreadMakesOneResizeOnTheMessageThread)
{
    processor.uiScale = 1.0f;
    auto editor = newEditor();
    ResizeCounter counter;
    editor->addComponentListener (&counter);
    auto* dual = processor.apvts.getParameter ("dualUnit");

    // The last flip of the loop (i = 199) switches the unit off and the extra call switches it on,
    // so the burst ends with two units.
    std::thread automation ([dual] {
        for (int i = 0; i < 200; ++i)
            dual->setValueNotifyingHost (dual->convertTo0to1 (i % 2 == 0 ? 1.0f : 0.0f));

        dual->setValueNotifyingHost (dual->convertTo0to1 (1.0f));
    });
    automation.join();

    // This thread was blocked in join() and has handled no messages yet, so a resize counted here
    // could only have run inside a parameter change.
    EXPECT_EQ (counter.resizes.load(), 0) << "nothing resizes inside the parameter changes";

    // The editor has just sized itself, so the resize may be held for a while.
    ASSERT_TRUE (pumpUntil ([&counter] { return counter.resizes.load() > 0; })) << "the editor never resized";
    // Gives a surplus second resize the chance to arrive before the count is checked.
    settle();

    EXPECT_EQ (counter.resizes.load(), 1);
    EXPECT_EQ (counter.offThread.load(), 0);
    EXPECT_EQ (editor->content->rackHeight() + torva::editor::toolbarHeight, 703);
    // The height goes through the geometry function because it depends on the work area as well,
    // so 703 need not be the window's height on a small display.
    EXPECT_EQ (editor->getHeight(),
               torva::editor::computeEditorGeometry (1.0f, editor->content->rackHeight(),
                                                     workArea().getHeight()).editorHeight);

    // A resize asked for from another thread happens on the message thread.
    processor.uiScale = 1.25f;
    // Two requests in a row must merge into one resize, taking the count from 1 to 2 and the width
    // to 900 * 1.25 = 1125.
    std::thread other ([&editor] { editor->updateSize(); editor->requestSizeUpdate(); });
    other.join();
    ASSERT_TRUE (pumpUntil ([&counter] { return counter.resizes.load() > 1; })) << "the editor never resized a second time";
    settle();
    EXPECT_EQ (counter.resizes.load(), 2);
    EXPECT_EQ (counter.offThread.load(), 0);
    EXPECT_EQ (editor->getWidth(), 1125);

    // The counter is destroyed before the editor, being declared later, so it must be unregistered
    // first.
    editor->removeComponentListener (&counter);
}

TEST_F (EditorResize, AnEditorBuiltOnAHostThreadHasItsSizeBeforeAnyMessageIsHandled)
{
    processor.uiScale = 1.0f;
    processor.apvts.getParameter ("dualUnit")->setValueNotifyingHost (1.0f);
    // Handles the messages from the dual change now, so that none of them can resize the editor
    // built next.
    settle();

    // A VST3 host on Linux builds the editor on its own thread, which is not
    // the framework's message thread until the host attaches its run loop.
    std::unique_ptr<TorvaEditor> editor;
    std::thread host ([this, &editor] { editor = newEditor(); });
    host.join();
    ASSERT_NE (editor, nullptr);

    const auto expected = torva::editor::computeEditorGeometry (1.0f, editor->content->rackHeight(),
                                                                workArea().getHeight());
    // No messages are handled between join() and these checks, so the size must come from the
    // construction itself.
    EXPECT_EQ (editor->getHeight(), expected.editorHeight);
    EXPECT_EQ (editor->getWidth(), expected.editorWidth);

    // Nothing is left for the message thread to resize later.
    ResizeCounter counter;
    editor->addComponentListener (&counter);
    settle();
    EXPECT_EQ (counter.resizes.load(), 0);
    editor->removeComponentListener (&counter);
}

TEST_F (EditorResize, AResizeStillPendingWhenTheEditorIsDeletedIsDropped)
{
    auto editor = newEditor();
    auto* dual = processor.apvts.getParameter ("dualUnit");

    std::thread automation ([dual] {
        for (int i = 0; i < 50; ++i)
            dual->setValueNotifyingHost (dual->convertTo0to1 (i % 2 == 0 ? 1.0f : 0.0f));
    });
    automation.join();

    editor->requestSizeUpdate();
    // Deleted without running the message loop in between, so whatever the flips and the request
    // posted is still queued.
    editor.reset();

    // The queued parameter update and resize find nothing to act on.
    settle();

    auto again = newEditor();
    ASSERT_NE (again, nullptr);
    auto& content = *again->content;
    // The flips end at i = 49, which is off. The new editor must match the parameter's present
    // value, whatever the deleted one had or had not yet applied.
    EXPECT_EQ (content.unit2 != nullptr, dual->getValue() > 0.0f);
}
