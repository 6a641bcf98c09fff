/*
 * Paints the three button kinds into small offscreen images and checks what they draw and how
 * clicks change them. Finished pixels are read back where the look matters. Where the structure of
 * a paint matters, a RecordingContext laid over the image keeps lists of fills, glyphs and masks.
 * Size, toggle state and mouse state are set before painting, because the picture is taken from
 * the button as it stands at that moment. The click test instead sends synthetic mouse events to a
 * button attached to a processor parameter and compares the two afterwards.
 */
#include "ui/Buttons.h"
#include "ui/RecordingContext.h"
#include "ui/SamePixels.h"
#include "ui/SyntheticMouse.h"
#include "ui/Theme.h"

#include "processor/ProcessorTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
using torva::test::samePixels;
using namespace torva::ui;
using torva::test::RecordingContext;

// The image takes its size from the component, so the size has to be set first. It starts out
// cleared, so the alpha found in it later comes from the component's own painting.
juce::Image render (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

/** Pixels of a and b agree when b is a moved down by one row. */
bool sameMovedDownOneRow (const juce::Image& a, const juce::Image& b)
{
    // Stops one row early because row y of a is held against row y + 1 of b. With 40 rows, y runs
    // from 0 to 38, and the top row of b and the bottom row of a are not compared. Both images
    // must have the same size.
    for (int y = 0; y + 1 < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y + 1))
                return false;

    return true;
}

/** The first gradient fill of a paint: the chrome body of a key. */
juce::Rectangle<float> firstGradientFill (const RecordingContext& context)
{
    // Relies on the order of recording: the body has to be the first gradient painted. When no
    // gradient was filled, the result is an empty rectangle of width 0.
    for (const auto& f : context.fills)
        if (f.gradient)
            return f.bounds;

    return {};
}

//==============================================================================
TEST (KeyAndLampButtons, aPopupClickNeverTogglesTheSwitchNorItsParameter)
{
    TorvaProcessor processor;
    auto& ratio = torva::test::parameter (processor, "ratio1");

    // The modifiers decide whether a click counts as a popup click. The right button and ctrl with
    // the left button do, shift with the left button does not.
    struct Case
    {
        const char* name;
        juce::ModifierKeys mods;
        bool toggles;
    };

    const Case cases[] { { "left click", torva::test::leftButton, true },
                         { "shift click", torva::test::shiftLeftButton, true },
                         { "right click", torva::test::rightButton, false },
                         { "ctrl click", torva::test::ctrlLeftButton, false } };

    const auto check = [&] (juce::Button& button)
    {
        // A juce::Button does not toggle on a click by default. Without this the left click would
        // leave both the switch and the parameter at 0.
        button.setClickingTogglesState (true);
        button.setBounds (0, 0, 40, 40);
        button.setVisible (true);
        // The attachment is local to one call while the button belongs to the caller, so it
        // detaches from a button that still exists. The second button then gets its own attachment
        // to the same parameter.
        juce::ButtonParameterAttachment attachment (ratio, button, &processor.undoManager);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // The button is shared by the four cases, so each one starts from 0. Otherwise the
            // left click would leave the switch on, and the shift click after it would turn it off
            // and fail.
            torva::test::setPlain (processor, "ratio1", 0.0f);
            ASSERT_FALSE (button.getToggleState());

            torva::test::click (button, { 20.0f, 20.0f }, c.mods);

            EXPECT_EQ (button.getToggleState(), c.toggles);
            // The parameter is checked next to the switch, so a click that changed just one of the
            // two is caught. The value is normalised, hence the halfway threshold.
            EXPECT_EQ (ratio.getValue() > 0.5f, c.toggles);
        }
    };

    KeyButton key;
    check (key);
    LampButton lamp;
    check (lamp);
}

//==============================================================================
TEST (KeyButton, theBodySitsInsetByEightPixelsAndDropsOnePixelWhileAnUnlitKeyIsHeld)
{
    struct Case
    {
        const char* name;
        bool down;
        juce::Rectangle<float> body;
    };

    // The key is 44 by 40. Taking 8 from each side leaves 44 - 16 = 28 by 40 - 16 = 24, starting
    // at (8, 8). Held down, the same rectangle starts at y 9.
    const juce::Rectangle<float> rest (8.0f, 8.0f, 28.0f, 24.0f);
    const Case cases[] { { "unlit", false, rest }, { "unlit held", true, rest.translated (0.0f, 1.0f) } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KeyButton key;
        key.setSize (44, 40);
        key.setState (c.down ? juce::Button::buttonDown : juce::Button::buttonNormal);

        juce::Image image (juce::Image::ARGB, 44, 40, true);
        RecordingContext context (image);
        juce::Graphics g (context);
        key.paintEntireComponent (g, false);

        EXPECT_EQ (firstGradientFill (context), c.body);
        EXPECT_TRUE (context.glyphs.empty()) << "a key carries no legend of its own";
    }
}

TEST (KeyButton, aLitKeyIsDrawnPressedInSmallerAndTwoPixelsLower)
{
    // Builds a new key per picture so that no state carries over. The rows given below come from a
    // body 24 high centred on y 20: 24 × 0.965 = 23.16, and centred on 22 that runs from 10.42 to
    // 33.58. Across, 28 × 0.965 = 27.02 centred on x 22 starts at 8.49, so column 9 is still
    // inside.
    const auto picture = [] (bool lit)
    {
        KeyButton key;
        key.setSize (44, 40);
        key.setToggleState (lit, juce::dontSendNotification);
        return render (key);
    };

    // Body rows: unlit 8 to 32; lit, scaled by 0.965 about its centre and
    // moved down 2, 10.42 to 33.58. Column 9 lies inside both bodies, left
    // of the lens.
    const auto unlit = picture (false);
    const auto lit = picture (true);
    EXPECT_EQ (unlit.getPixelAt (9, 9).getAlpha(), 0xff);
    EXPECT_LT (lit.getPixelAt (9, 9).getAlpha(), 0x40) << "above the lowered body";
    // Row 32 is the first one under the unlit body but lies within the lit one, which reaches
    // 33.58. It therefore tells the two positions apart at the bottom, as row 9 does at the top.
    EXPECT_EQ (unlit.getPixelAt (9, 32).getRed(), 0) << "only the cast shadow below the body";
    EXPECT_GT (lit.getPixelAt (9, 32).getAlpha(), 0xe0);
    EXPECT_GT (lit.getPixelAt (9, 32).getRed(), 0x60) << "chrome of the lowered body";
}

TEST (KeyButton, holdingAnUnlitKeyOnlyMovesItAndHoldingALitKeyChangesNothing)
{
    const auto picture = [] (bool lit, bool down)
    {
        KeyButton key;
        key.setSize (40, 40);
        key.setToggleState (lit, juce::dontSendNotification);
        key.setState (down ? juce::Button::buttonDown : juce::Button::buttonNormal);
        return render (key);
    };

    // The whole picture is compared, so the shadows have to move along with the body. A lit key is
    // already drawn pressed in, and holding it must not add a further pixel.
    EXPECT_TRUE (sameMovedDownOneRow (picture (false, false), picture (false, true)));
    EXPECT_TRUE (samePixels (picture (true, false), picture (true, true)));

    KeyButton hovered;
    hovered.setSize (40, 40);
    const auto plain = render (hovered);
    // The same key is painted again with just its mouse state changed, so a difference could come
    // from nothing but the hover.
    hovered.setState (juce::Button::buttonOver);
    EXPECT_TRUE (samePixels (plain, render (hovered))) << "hovering changes nothing";
}

TEST (KeyButton, theLensGlowsWarmWhiteOrRedWhenLitAndStaysDullWhenUnlit)
{
    struct Case
    {
        const char* name;
        bool lit;
        bool redLamp;
        bool expectRed;
        bool expectBright;
    };

    // The red lamp setting has to stay invisible until the key is lit, which is why the unlit red
    // lamp expects the same as the plain unlit key.
    const Case cases[] { { "unlit", false, false, false, false },
                         { "unlit red lamp", false, true, false, false },
                         { "lit warm white", true, false, false, true },
                         { "lit red lamp", true, true, true, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KeyButton key;
        key.setSize (40, 60);
        key.redLamp = c.redLamp;
        key.setToggleState (c.lit, juce::dontSendNotification);
        const auto image = render (key);

        // Low in the lens, below the top shade; the lens spans x 11..29.
        const auto p = image.getPixelAt (20, 44);
        const auto brightness = p.getPerceivedBrightness();
        EXPECT_EQ (brightness > 0.6f, c.expectBright) << brightness;
        // Warm white also has more red than blue. The margin of 60 out of 255 keeps that tint from
        // counting as red.
        EXPECT_EQ (p.getRed() > p.getBlue() + 60, c.expectRed) << p.toString();
    }
}

TEST (KeyButton, aTopKeyCarriesADarkerLongerShade)
{
    // Paints a fresh key for each reading, so the two brightness values of a pair differ only
    // through topKey.
    const auto shadeAt = [] (bool top, int y)
    {
        KeyButton key;
        key.setSize (40, 60);
        key.topKey = top;
        return render (key).getPixelAt (20, y).getPerceivedBrightness();
    };

    // Body from y 8 to 52: the plain shade ends at 8 + 0.42 × 44 = 26.5, the
    // top key's at 8 + 0.55 × 44 = 32.2.
    EXPECT_LT (shadeAt (true, 14), shadeAt (false, 14));
    // Row 29 is past the end of the plain shade at 26.5 but still within the top key's, which ends
    // at 32.2. This shows the greater length, while row 14, inside both shades, shows the greater
    // darkness.
    EXPECT_LT (shadeAt (true, 29), shadeAt (false, 29));
    // Row 40 is below both shades, so topKey may not change anything there.
    EXPECT_FLOAT_EQ (shadeAt (true, 40), shadeAt (false, 40));
}

TEST (KeyButton, aKeyTooSmallForItsInsetStillDrawsItsShadows)
{
    // A width of 12 less 8 on each side would be -4, so the body has to end up with width 0 and
    // not a negative one. The height still leaves 30 - 16 = 14. Both states are tried because a
    // lit key is scaled and moved as well.
    for (const bool lit : { false, true })
    {
        SCOPED_TRACE (lit);
        KeyButton key;
        key.setSize (12, 30);
        key.setToggleState (lit, juce::dontSendNotification);

        juce::Image image (juce::Image::ARGB, 12, 30, true);
        RecordingContext context (image);
        juce::Graphics g (context);
        key.paintEntireComponent (g, false);

        EXPECT_EQ (firstGradientFill (context).getWidth(), 0.0f);
        EXPECT_FALSE (context.masks.empty());
    }
}

//==============================================================================
TEST (LampButton, theCaptionIsSlateOnTheLitGlassAndIvoryOnTheDarkGlass)
{
    struct Case
    {
        const char* name;
        bool on;
        juce::Colour ink;
    };

    const Case cases[] { { "off", false, colours::ivory }, { "on", true, colours::slate } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LampButton lamp;
        lamp.setButtonText ("LISTEN");
        lamp.setSize (80, 26);
        lamp.setToggleState (c.on, juce::dontSendNotification);

        juce::Image image (juce::Image::ARGB, 80, 26, true);
        RecordingContext context (image);
        juce::Graphics g (context);
        lamp.paintEntireComponent (g, false);

        // Six letters give six glyphs. The assertion also guards the call to front() further down,
        // which is undefined on an empty list.
        ASSERT_EQ (context.glyphs.size(), 6u);
        for (const auto& glyph : context.glyphs)
            EXPECT_EQ (glyph.colour, c.ink);

        // Centred on the button (before the pressed-in transform of a lit lamp).
        const auto f = font (FontStyle::condensedSemiBold, 11.0f, 0.04f);
        EXPECT_NEAR (context.glyphs.front().x, 40.0f - f.getStringWidthFloat ("LISTEN") / 2.0f, 1.0e-3f);

        // Reads the glass near its left end at mid height, away from the centred caption, so that
        // the ink does not affect the brightness.
        const auto face = image.getPixelAt (12, 13).getPerceivedBrightness();
        EXPECT_EQ (face > 0.6f, c.on) << face;
    }
}

TEST (LampButton, anEmptyTextDrawsTheLampWithoutACaption)
{
    LampButton lamp;
    lamp.setSize (60, 26);
    lamp.setToggleState (true, juce::dontSendNotification);

    juce::Image image (juce::Image::ARGB, 60, 26, true);
    RecordingContext context (image);
    juce::Graphics g (context);
    lamp.paintEntireComponent (g, false);

    EXPECT_TRUE (context.glyphs.empty());
    // With no caption in the way, the centre of the button shows bare lit glass, so it can be read
    // directly.
    EXPECT_GT (image.getPixelAt (30, 13).getPerceivedBrightness(), 0.6f);
}

TEST (LampButton, aTrailingDrawerArrowIsDrawnAsATrianglePointingItsWayNotAsAGlyph)
{
    const auto f = font (FontStyle::condensedSemiBold, 11.0f, 0.04f);

    for (auto down : { true, false })
    {
        SCOPED_TRACE (down ? "down" : "up");
        LampButton lamp;
        // The arrow is given as UTF-8 bytes and needs fromUTF8, because a juce::String made from a
        // plain char pointer expects ASCII.
        lamp.setButtonText (juce::String::fromUTF8 (down ? "ADVANCED \xe2\x96\xbe" : "ADVANCED \xe2\x96\xb4"));
        lamp.setSize (91, 29);

        juce::Image image (juce::Image::ARGB, 91, 29, true);
        RecordingContext context (image);
        juce::Graphics g (context);
        lamp.paintEntireComponent (g, false);

        // Only the letters are glyphs: the faces have no arrow to draw.
        ASSERT_EQ (context.glyphs.size(), 8u);

        // The right edge of the letters is the x of the first glyph plus the width of the word
        // without its trailing space and arrow.
        const auto textRight = context.glyphs.front().x + f.getStringWidthFloat ("ADVANCED");
        // The lamp is off, so its ink is ivory. An ivory fill that starts to the right of the
        // letters is taken to be the arrow.
        const auto arrowFill = std::find_if (context.fills.begin(), context.fills.end(), [&] (const auto& fill) {
            return fill.colour == colours::ivory && fill.bounds.getX() > textRight;
        });
        // Must stop here when nothing was found, since the lines below read through the iterator.
        ASSERT_NE (arrowFill, context.fills.end());
        // Keeps at least 6 px free at the right: the arrow has to end before x 85 on a button 91
        // wide.
        EXPECT_LT (arrowFill->bounds.getRight(), 91.0f - 6.0f);

        // The ink is wide where the arrow's base is: at the top for a down
        // arrow, at the bottom for an up arrow.
        const auto area = arrowFill->bounds.getSmallestIntegerContainer();
        // Adds up the brightness of one pixel row across the arrow's width. A wider stretch of
        // ivory gives a larger sum, which stands in for the triangle's width at that height.
        auto inkInRow = [&] (int y) {
            float ink = 0.0f;
            for (int x = area.getX(); x < area.getRight(); ++x)
                ink += image.getPixelAt (x, y).getPerceivedBrightness();
            return ink;
        };
        // The container is rounded outwards, so its outermost rows may be barely covered. Both
        // readings are taken one row further in; getBottom() is exclusive, so that row is
        // getBottom() - 2.
        const auto topInk = inkInRow (area.getY() + 1);
        const auto bottomInk = inkInRow (area.getBottom() - 2);
        EXPECT_EQ (topInk > bottomInk, down) << topInk << " " << bottomInk;
    }
}

//==============================================================================
TEST (ToolButton, onlyALatchingButtonShowsItsOnStateAsAPillAndHoverDrawsAnOutline)
{
    struct Case
    {
        const char* name;
        bool latching;
        bool on;
        bool over;
        bool pill;
        bool outline;
        juce::Colour ink;
    };

    const auto dark = juce::Colour (0xff1a1710);
    // The on state counts only on a latching button. Once the pill is shown, hovering adds no
    // outline, so the last two cases expect the same picture.
    const Case cases[] { { "plain", false, false, false, false, false, colours::toolbarText },
                         { "plain hovered", false, false, true, false, true, colours::toolbarText },
                         { "not latching but on", false, true, false, false, false, colours::toolbarText },
                         { "latching off hovered", true, false, true, false, true, colours::toolbarText },
                         { "latching on", true, true, false, true, false, dark },
                         { "latching on hovered", true, true, true, true, false, dark } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ToolButton button ("A/B", c.latching);
        button.setSize (50, 24);
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setState (c.over ? juce::Button::buttonOver : juce::Button::buttonNormal);

        juce::Image image (juce::Image::ARGB, 50, 24, true);
        RecordingContext context (image);
        juce::Graphics g (context);
        button.paintEntireComponent (g, false);

        // Pill and outline are recognised by their fill colour alone, wherever they come in the
        // paint. If the button's colours change, these two constants have to change with them.
        bool pill = false, outline = false;
        for (const auto& f : context.fills)
        {
            pill = pill || f.colour == juce::Colour (0xffe9e1c3);
            outline = outline || f.colour == juce::Colour (0xff3a3c40);
        }

        EXPECT_EQ (pill, c.pill);
        EXPECT_EQ (outline, c.outline);
        ASSERT_EQ (context.glyphs.size(), 3u);
        EXPECT_EQ (context.glyphs.front().colour, c.ink);

        const auto f = font (FontStyle::condensedSemiBold, 11.0f, 0.08f);
        // The button is 50 wide, so the text is centred on 25. The font's last argument is 0.08
        // here, against 0.04 for the lamp captions, and the measured width depends on it.
        EXPECT_NEAR (context.glyphs.front().x, 25.0f - f.getStringWidthFloat ("A/B") / 2.0f, 1.0e-3f);
    }
}

TEST (ToolButton, anIconReplacesTheTextAndIsDrawnOverTheWholeButtonInTheTextColour)
{
    ToolButton button ("UNDO", true);
    EXPECT_EQ (button.getButtonText(), "UNDO");
    EXPECT_EQ (button.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    juce::Rectangle<float> area;
    juce::Colour ink;
    int calls = 0;
    // Keeps what the button passes in, so the area and colour can be checked after the paint. The
    // count catches an icon that is drawn twice or not at all.
    button.drawIcon = [&] (juce::Graphics&, juce::Rectangle<float> r, juce::Colour colour)
    {
        area = r;
        ink = colour;
        ++calls;
    };

    button.setSize (30, 24);
    // The button is latching and now on, so the icon has to receive the dark ink used on the pill,
    // not the toolbar text colour.
    button.setToggleState (true, juce::dontSendNotification);

    juce::Image image (juce::Image::ARGB, 30, 24, true);
    RecordingContext context (image);
    juce::Graphics g (context);
    button.paintEntireComponent (g, false);

    EXPECT_EQ (calls, 1);
    EXPECT_EQ (area, juce::Rectangle<float> (0.0f, 0.0f, 30.0f, 24.0f));
    EXPECT_EQ (ink, juce::Colour (0xff1a1710));
    // The text is still "UNDO", so an empty glyph list shows that the icon took its place and was
    // not drawn on top of it.
    EXPECT_TRUE (context.glyphs.empty());
}
} // namespace
