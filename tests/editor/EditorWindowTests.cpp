// The editor window: its size from the UI scale, resizing, its keys, its
// tooltips and the content's reaction to the stereo side being edited.

#include "editor/EditorContent.h"
#include "editor/EditorLook.h"
#include "editor/EditorSizing.h"
#include "editor/EditorWindowKit.h"
#include "editor/TorvaEditor.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace
{
class EditorWindow : public torva::test::EditorWindowFixture
{
};

/** Records its own undo and redo, so a key's effect on the undo history is
    visible without depending on how parameters reach the history. */
struct CountingAction : juce::UndoableAction
{
    explicit CountingAction (int& target) : value (target) {}
    bool perform() override { ++value; return true; }
    bool undo() override { --value; return true; }
    int& value;
};
} // namespace

TEST_F (EditorWindow, TheWindowTakesItsSizeLimitsAndContentScaleFromTheUiScaleAndTheDrawer)
{
    struct Case
    {
        float scale;
        bool drawerOpen;
        int rackHeight;
    };

    for (const auto& c : { Case { 1.0f, false, 366 }, Case { 1.0f, true, 560 }, Case { 1.5f, false, 366 },
                           Case { 2.0f, true, 560 }, Case { 0.75f, true, 560 } })
    {
        SCOPED_TRACE (juce::String (c.scale) + (c.drawerOpen ? " open" : " closed"));
        processor.uiScale = c.scale;
        processor.advancedOpen = c.drawerOpen;

        auto editor = newEditor();
        ASSERT_NE (editor, nullptr);
        const auto expected = torva::editor::computeEditorGeometry (c.scale, c.rackHeight, primaryDisplayHeight());

        EXPECT_EQ (editor->content->isDrawerOpen(), c.drawerOpen);
        EXPECT_EQ (editor->content->rackHeight(), c.rackHeight);
        EXPECT_EQ (editor->getWidth(), expected.editorWidth);
        EXPECT_EQ (editor->getHeight(), expected.editorHeight);
        EXPECT_EQ (editor->content->getBounds(), juce::Rectangle<int> (0, 0, 900, expected.contentHeight));
        EXPECT_EQ (editor->content->getTransform(), juce::AffineTransform::scale (c.scale));

        const auto* constrainer = editor->getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), expected.aspectRatio);
        EXPECT_EQ (constrainer->getMinimumWidth(), 675);
        EXPECT_EQ (constrainer->getMaximumWidth(), 1800);
        EXPECT_EQ (constrainer->getMinimumHeight(), expected.minimumHeight);
        EXPECT_EQ (constrainer->getMaximumHeight(), expected.maximumHeight);
        EXPECT_TRUE (editor->isResizable());
        EXPECT_TRUE (editor->getWantsKeyboardFocus());
    }
}

TEST_F (EditorWindow, AResizeToANewWidthStoresTheScaleItImpliesAndTheHeightFollows)
{
    struct Case
    {
        int width;
        float storedScale;
    };

    for (const auto& c : { Case { 1350, 1.5f }, Case { 500, 0.75f }, Case { 2000, 2.0f }, Case { 900, 1.0f } })
    {
        SCOPED_TRACE (c.width);
        processor.uiScale = 1.0f;
        auto editor = newEditor();
        editor->setSize (c.width, 300);

        EXPECT_FLOAT_EQ (processor.uiScale.load(), c.storedScale);
        const auto expected = torva::editor::computeEditorGeometry (c.storedScale, 366, primaryDisplayHeight());
        EXPECT_EQ (editor->getWidth(), c.width == 900 ? 900 : expected.editorWidth);
        EXPECT_EQ (editor->content->getTransform(), juce::AffineTransform::scale (c.storedScale));
    }
}

TEST_F (EditorWindow, UndoRedoAndCopySlotKeysNeedTheCommandModifierAndExactShiftState)
{
    const auto command = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    const auto alt = juce::ModifierKeys::altModifier;

    enum class Effect { none, undo, redo, copySlot };

    struct Case
    {
        const char* what;
        int key;
        int modifiers;
        bool consumed;
        Effect effect;
    };

    const std::vector<Case> cases {
        { "Ctrl+Z undoes", 'z', command, true, Effect::undo },
        { "Ctrl+Z as a capital letter undoes", 'Z', command, true, Effect::undo },
        { "Ctrl+Alt+Z still undoes: other modifiers are ignored", 'z', command | alt, true, Effect::undo },
        { "Shift+Ctrl+Z redoes", 'z', command | shift, true, Effect::redo },
        { "Ctrl+Y redoes", 'y', command, true, Effect::redo },
        { "Shift+Ctrl+Y does nothing", 'y', command | shift, false, Effect::none },
        { "Shift+Ctrl+C copies slot A into B", 'c', command | shift, true, Effect::copySlot },
        { "Ctrl+C does nothing", 'c', command, false, Effect::none },
        { "Z alone does nothing", 'z', 0, false, Effect::none },
        { "Shift+Z does nothing", 'z', shift, false, Effect::none },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TorvaProcessor fresh;
        auto editor = std::unique_ptr<TorvaEditor> (dynamic_cast<TorvaEditor*> (fresh.createEditor()));

        // One recorded step, undone already when the key should redo it.
        int value = 0;
        fresh.undoManager.beginNewTransaction();
        fresh.undoManager.perform (new CountingAction (value));
        fresh.undoManager.beginNewTransaction();
        if (c.effect == Effect::redo)
            fresh.undoManager.undo();
        const auto before = value;

        EXPECT_EQ (editor->keyPressed (juce::KeyPress (c.key, juce::ModifierKeys (c.modifiers), 0)), c.consumed);

        const auto expected = c.effect == Effect::undo ? 0 : c.effect == Effect::redo ? 1 : before;
        EXPECT_EQ (value, expected);
        EXPECT_EQ (fresh.slots[1].isValid(), c.effect == Effect::copySlot);
    }
}

TEST_F (EditorWindow, TooltipWindowExistsExactlyWhileTooltipsAreOnAndUsesTheEditorsColours)
{
    for (const auto tooltips : { true, false })
    {
        SCOPED_TRACE (tooltips);
        processor.tooltipsOn = tooltips;
        auto owner = newEditor();
        auto* editor = owner.get();
        ASSERT_NE (editor, nullptr);

        auto* tips = editor->tooltipWindow.get();
        EXPECT_EQ (tips != nullptr, tooltips);
        if (tips != nullptr)
        {
            EXPECT_TRUE (tips->isAlwaysOnTop());
        }

        auto& look = editor->getLookAndFeel();
        EXPECT_EQ (look.findColour (juce::TooltipWindow::backgroundColourId), juce::Colour (0xfff3ead3));
        EXPECT_EQ (look.findColour (juce::TooltipWindow::textColourId), juce::Colour (0xff1d1a10));
        // A dark edge, so a tip over the light VU face or panels stays apart.
        EXPECT_EQ (look.findColour (juce::TooltipWindow::outlineColourId), torva::editor::EditorLook::tipEdge);
    }
}

TEST_F (EditorWindow, ChoosingASingleStereoSideWithAnEditorOpenSplitsTheSidesAtOnce)
{
    auto editor = newEditor();
    auto* stereoEdit = processor.apvts.getParameter ("stereoEdit");
    auto* stereoSplit = processor.apvts.getRawParameterValue ("stereoSplit");
    ASSERT_NE (stereoEdit, nullptr);
    ASSERT_NE (stereoSplit, nullptr);

    stereoEdit->beginChangeGesture();
    stereoEdit->setValueNotifyingHost (stereoEdit->convertTo0to1 (2.0f));
    stereoEdit->endChangeGesture();
    EXPECT_GT (stereoSplit->load(), 0.5f) << "R / Side splits without waiting for the processor's timer";
}
