/*
 * Draws and drives a three-step guide laid over an editor's content, with a lit hole round one
 * control and a text card beside it. Nearly everything derives from step and targets: cardArea()
 * places the card from them, the button and link areas hang off the card, and paint and the mouse
 * handlers ask the same functions, so what is drawn and what is clicked agree. Clicks and keys
 * either close the guide or go through goTo(), which sets the step, lets the aim refresh the
 * target and the blurred backdrop, and then repaints. Nothing is cached between paints except the
 * backdrop, the targets and the two hover flags.
 */
#include "editor/QuickGuide.h"

#include "editor/AboutPlate.h"
#include "editor/PlateCard.h"
#include "ui/Faceplate.h"
#include "ui/SymbolText.h"
#include "ui/Theme.h"

namespace torva::editor
{
namespace
{
using torva::ui::FontStyle;

constexpr float cardWidth = 300.0f;
// The card width less a 20 px margin on both sides.
constexpr float bodyWidth = 260.0f;
// Also the size of the steps table. Targets has a fixed three entries and paint writes " / 3" as
// text, so a change here has to be made there too.
constexpr int lastStep = 3;

struct StepText
{
    const char* title;
    const char* body; // UTF-8
    const char* link; // UTF-8
};

// Some literals are split after an escape because a hex escape swallows every hex digit that
// follows: "\x93" directly before "7 dB" would be read as one longer number.
const StepText steps[lastStep] = {
    { "TURN INPUT TO COMPRESS",
      "There is no threshold. Turn INPUT up until the needle shows the gain reduction you want. "
      "Vocals: 5\xe2\x80\x93" "7 dB. Drum bus: 3\xe2\x80\x93" "5 dB.",
      "SKIP GUIDE" },
    { "SET THE LEVEL WITH OUTPUT",
      "Bring the level back with OUTPUT. Tip: hold SHIFT and drag INPUT. OUTPUT moves the other way, so "
      "loudness stays the same.",
      "BACK" },
    { "SHAPE IT: RATIO, ATTACK, RELEASE",
      "Higher RATIO = harder. ATTACK and RELEASE: 7 is fastest, like the hardware. Try ALL for the famous "
      "smash. Pick an era with the ERA switch.",
      "\xe2\x98\xb0 \xe2\x86\x92 QUICK GUIDE TO SEE AGAIN" },
};

const juce::StringArray& keywords()
{
    static const juce::StringArray words { "INPUT", "OUTPUT", "SHIFT", "RATIO", "ATTACK",
                                           "RELEASE", "ALL", "ERA", "7", "harder." };
    return words;
}

// Matches case-sensitively, with trailing punctuation removed or on the word as it stands.
// "RELEASE:" matches as RELEASE, "harder." only in its full form, a range such as 5–7 by its en
// dash, and "dB." by its bare form.
bool isHighlighted (const juce::String& word)
{
    const auto bare = word.trimCharactersAtEnd (".,:");
    const auto enDash = juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93"));

    return keywords().contains (bare) || keywords().contains (word) || word.contains (enDash) || bare.trim() == "dB";
}

// step is a public field, so it is clamped before it indexes the table: 0 reads the first entry
// and 4 the last.
const StepText& textOf (int step)
{
    return steps[juce::jlimit (1, lastStep, step) - 1];
}

// The plain const char* constructor of juce::String expects ASCII, so the dashes, arrows and dots
// need the explicit UTF-8 pointer.
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}
} // namespace

QuickGuide::QuickGuide (juce::Image blurredBackdrop, const Targets& targetsInContent, Aim aimAtStep)
    : OverlayPlate (std::move (blurredBackdrop)),
      targets (targetsInContent),
      aim (std::move (aimAtStep))
{
}

QuickGuide::~QuickGuide() = default;

QuickGuide* QuickGuide::show (juce::Component& content, const Targets& targets, Aim aim)
{
    // The snapshot is an argument of the constructor, so it is taken before the guide joins the
    // content and cannot contain it.
    auto* guide = new QuickGuide (AboutPlate::blurOf (content), targets, std::move (aim));
    guide->showOver (content);
    return guide;
}

QuickGuide::Targets QuickGuide::targetsIn (const juce::Component& content, const juce::Component* input,
                                           const juce::Component* output,
                                           std::initializer_list<const juce::Component*> shaping)
{
    // Converts a control's bounds to content coordinates however deeply it is nested; a null
    // control gives an empty rectangle.
    const auto area = [&content] (const juce::Component* c) -> juce::Rectangle<float> {
        if (c == nullptr)
            return {};

        return content.getLocalArea (c, c->getLocalBounds()).toFloat();
    };

    juce::Rectangle<float> shape;

    for (auto* c : shaping)
    {
        const auto r = area (c);

        if (r.isEmpty())
            continue;

        // The first usable area starts the union and later ones extend it. With none, shape stays
        // empty.
        shape = shape.isEmpty() ? r : shape.getUnion (r);
    }

    return { area (input), area (output), shape };
}

QuickGuide::Targets QuickGuide::targetsOf (const juce::Component& content, const torva::ui::Faceplate& unit)
{
    // The controls are only read during this call; the result holds plain rectangles and no
    // pointers to the unit.
    return targetsIn (content, &unit.input, &unit.output,
                      { &unit.attack, &unit.release, unit.ratioKeys[0].get(), unit.ratioKeys[1].get(),
                        unit.ratioKeys[2].get(), unit.ratioKeys[3].get(), &unit.allKey });
}

juce::String QuickGuide::bodyText() const
{
    return utf8 (textOf (step).body);
}

// Every word has the same font and only the colour differs, so highlighting never changes the
// wrapping or the height. Splitting removes the spaces, so each is put back after its word, except
// after the last.
juce::TextLayout QuickGuide::bodyLayout (float width) const
{
    const auto words = juce::StringArray::fromTokens (bodyText(), " ", "");
    const auto font = torva::ui::font (FontStyle::regular, 14.0f, 0.0f);

    juce::AttributedString text;
    text.setLineSpacing (3.0f);
    text.setJustification (juce::Justification::left);
    text.setWordWrap (juce::AttributedString::byWord);

    for (int i = 0; i < words.size(); ++i)
    {
        const auto& word = words[i];
        const auto colour = isHighlighted (word) ? torva::ui::colours::highlight : juce::Colour (0xffd6dad6);
        text.append (i + 1 < words.size() ? word + " " : word, font, colour);
    }

    juce::TextLayout layout;
    layout.createLayout (text, width);
    return layout;
}

float QuickGuide::cardHeight() const
{
    // The body's height plus the fixed parts that paint lays out: 74 above the body, 14 to the
    // rule, 1 for the rule, 12 to the button, 28 for the button and 18 below it.
    return bodyLayout (bodyWidth).getHeight() + 147.0f;
}

juce::Rectangle<float> QuickGuide::cardArea() const
{
    const auto t = targets[(size_t) (juce::jlimit (1, lastStep, step) - 1)];
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto hc = cardHeight();

    // Beside the target: to its left on the last step, whose target is the
    // wide ratio-and-timing area, else to its right; kept 8 px inside.
    const auto e = step == lastStep ? t.getX() - 24.0f - cardWidth : t.getRight() + 34.0f;
    // 308 is the card width plus the 8 px margin. In a 1000 px wide guide, a target ending at 200
    // puts the card at 234, and one ending at 900 gives 934, pulled back to 692.
    const auto x = e < 8.0f ? 8.0f : juce::jmin (e, w - 308.0f);
    const auto c = t.getCentreY() - hc / 2.0f;
    // Centred on the target, then limited. The inner maximum keeps the top at 8 when the card is
    // taller than the guide, so the title stays visible and the bottom overflows.
    const auto y = c < 8.0f ? 8.0f : juce::jmin (c, juce::jmax (h - hc - 8.0f, 8.0f));
    return { x, y, cardWidth, hc };
}

juce::Rectangle<float> QuickGuide::buttonArea() const
{
    const auto card = cardArea();
    const auto width = step == lastStep ? 70.0f : 62.0f;
    return { card.getX() + 280.0f - width, card.getBottom() - 46.0f, width, 28.0f };
}

juce::Rectangle<float> QuickGuide::linkArea() const
{
    const auto card = cardArea();
    const auto button = buttonArea();
    // Runs from the card's margin to 10 px before the button: beside NEXT, which starts at 218, it
    // covers 20 to 208 across the card, whatever the length of the link's text.
    return { card.getX() + 20.0f, card.getBottom() - 46.0f, button.getX() - card.getX() - 30.0f, 28.0f };
}

juce::Path QuickGuide::spotlight() const
{
    return holeAround (step, targets[(size_t) (juce::jlimit (1, lastStep, step) - 1)]);
}

juce::Path QuickGuide::holeAround (int step, juce::Rectangle<float> t)
{
    juce::Path hole;

    if (step == lastStep)
    {
        hole.addRoundedRectangle (t.getX() - 14.0f, t.getY() - 14.0f, juce::jmax (0.0f, t.getWidth() + 28.0f),
                                  juce::jmax (0.0f, t.getHeight() + 28.0f), 16.0f);
    }
    else
    {
        // The corner radius is half the side, which makes the square a circle. A 60 px knob gets
        // an 86 px hole, 13 px clear of it on each side.
        const auto d = juce::jmax (t.getWidth(), t.getHeight()) + 26.0f;
        hole.addRoundedRectangle (t.getCentreX() - d / 2.0f, t.getCentreY() - d / 2.0f, d, d, d / 2.0f);
    }

    return hole;
}

void QuickGuide::goTo (int newStep)
{
    // The step must be set first, since retarget() uses it unchecked as an index and passes it to
    // the aim.
    step = juce::jlimit (1, lastStep, newStep);
    retarget();
    repaint();
}

void QuickGuide::retarget()
{
    if (! aim)
        return;

    // A reference, so the assignment below updates the entry that cardArea() and spotlight() read.
    auto& target = targets[(size_t) (step - 1)];
    const auto aimed = aim (step);

    if (aimed == target)
        return;

    target = aimed;

    // The picture behind the dimmed area shows the content as it now lies;
    // the guide paints nothing while it is taken.
    if (auto* content = getParentComponent())
    {
        // Rendering the content also calls this guide's paint, which returns early while the flag
        // is set. The flag drops back at the end of the block, before goTo() repaints.
        const juce::ScopedValueSetter<bool> hide (takingSnapshot, true);
        backdrop = AboutPlate::blurOf (*content);
    }
}

void QuickGuide::mouseMove (const juce::MouseEvent& e)
{
    const auto overButton = buttonArea().contains (e.position);
    const auto overLink = step < lastStep && linkArea().contains (e.position);

    // Repaints only when a flag flips, not on every movement, as a paint redraws the whole
    // overlay.
    if (overButton != hoverButton || overLink != hoverLink)
    {
        hoverButton = overButton;
        hoverLink = overLink;
        repaint();
    }
}

void QuickGuide::mouseDown (const juce::MouseEvent& e)
{
    // The button and link lie inside the card, so they are tested first. Other clicks on the card
    // do nothing, and so does the last step's link text, which is only a hint.
    if (buttonArea().contains (e.position))
    {
        if (step == lastStep)
            close();
        else
            goTo (step + 1);
    }
    else if (step < lastStep && linkArea().contains (e.position))
    {
        // The link reads SKIP GUIDE on step 1 and BACK on step 2.
        if (step == 1)
            close();
        else
            goTo (1);
    }
    else if (! cardArea().contains (e.position))
    {
        // The dimmed area or the hole: a click on the lit control closes the
        // tour rather than reaching the control.
        close();
    }
}

bool QuickGuide::keyPressed (const juce::KeyPress& key)
{
    // Keys with a modifier are swallowed without acting, so Shift+Return does not advance.
    if (key.getModifiers().isAnyModifierKeyDown())
        return true;

    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::returnKey || code == juce::KeyPress::rightKey)
    {
        if (step == lastStep)
            close();
        else
            goTo (step + 1);
    }
    else if (code == juce::KeyPress::leftKey)
    {
        if (step > 1)
            goTo (step - 1);
    }
    else if (code == juce::KeyPress::escapeKey)
    {
        close();
    }

    // Unused keys are reported as handled too; otherwise JUCE would offer them to the parent
    // components.
    return true;
}

void QuickGuide::paint (juce::Graphics& g)
{
    if (takingSnapshot)
        return;

    const auto bounds = getLocalBounds().toFloat();
    const auto& text = textOf (step);
    const auto layout = bodyLayout (bodyWidth);
    const auto b = layout.getHeight();
    const auto card = cardArea();
    const auto hc = card.getHeight();

    const auto hole = spotlight();
    juce::Path dimmed;
    dimmed.addRectangle (bounds);
    dimmed.addPath (hole);
    // With the even-odd rule the hole, covered by both rectangle and circle, counts as outside, so
    // the path is everything but the hole.
    dimmed.setUsingNonZeroWinding (false);

    {
        // Limits the clip to the backdrop; the glow and card that follow must draw unclipped.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (dimmed);
        plate::drawStretched (g, backdrop, bounds);
    }

    g.setColour (juce::Colour (0x8c0a0c0e));
    g.fillPath (dimmed);

    g.setColour (juce::Colour (0x0fffb25a));

    // The strokes overlap, so the faint colour builds up to four layers at the outline and fades
    // to one at the edge. The widest reaches 4 px outwards, which is glowReach.
    for (auto width : { 8.0f, 6.0f, 4.0f, 2.0f })
        g.strokePath (hole, juce::PathStrokeType (width));

    g.setColour (juce::Colour (0xabffd9a0));
    g.strokePath (hole, juce::PathStrokeType (1.5f));

    plate::paintCardGlass (g, bounds, card, backdrop,
                           { .shadow = juce::Colour (0x99000000),
                             .shadowOffset = 12.0f,
                             .shadowRadius = 30.0f,
                             .sheenSpan = { 39.0f, 0.36f * hc } });

    const auto x = card.getX() + 20.0f;
    plate::boxedText (g, utf8 ("QUICK GUIDE \xc2\xb7 ") + juce::String (step) + " / 3",
                      torva::ui::font (FontStyle::condensedSemiBold, 9.5f, 0.3f), juce::Colour (0xffa3aaa8), x,
                      card.getY() + 16.0f, 14.0f);

    // Dots up to the current step are lit. They start at 250, 261 and 272, so the last ends at
    // 278, inside the 20 px margin.
    for (int k = 1; k <= lastStep; ++k)
    {
        g.setColour (juce::Colour (step >= k ? 0xffffb25a : 0x33ffffff));
        g.fillEllipse (card.getX() + 250.0f + 11.0f * (float) (k - 1), card.getY() + 20.0f, 6.0f, 6.0f);
    }

    // The longest title is wider than the card's text column at the full
    // size: it gives up tracking, then size, rather than run out of the card.
    plate::fittedText (g, utf8 (text.title), FontStyle::condensedBlack, 24.0f, 0.02f, juce::Colour (0xffeee4c8),
                       { x, card.getY() + 38.0f, bodyWidth, 28.0f });

    layout.draw (g, { x, card.getY() + 74.0f, bodyWidth, b + 4.0f });

    g.setColour (juce::Colour (0x1fffffff));
    g.fillRect (juce::Rectangle<float> (x, card.getY() + 74.0f + b + 14.0f, bodyWidth, 1.0f));

    const auto linkColour = step == lastStep ? juce::Colour (0xffa3aaa8) : (hoverLink ? torva::ui::colours::highlight : juce::Colour (0xffd6dad6));
    const auto link = utf8 (text.link);
    const auto linkFont = torva::ui::font (FontStyle::condensedSemiBold, 10.0f, 0.18f);
    g.setColour (linkColour);
    torva::ui::drawSymbolText (g, link, linkFont,
                               { x, card.getBottom() - 46.0f, torva::ui::symbolTextWidth (link, linkFont) + 4.0f, 28.0f },
                               juce::Justification::centredLeft, false);

    AboutPlate::glassButton (g, buttonArea(), step == lastStep ? "START" : "NEXT", hoverButton, false);
}
} // namespace torva::editor
