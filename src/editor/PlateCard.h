#pragma once

#include "ui/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace torva::editor::plate
{
/** The first layers of every plate: the stretched backdrop, the dimming,
    the card's shadow, its glass (the backdrop again, the tint, a sheen from
    the top-left corner to that corner plus sheenSpan, hairlines when
    asked), a top highlight when asked, the card's two outlines and, when
    asked, a screw in each corner. */
struct CardLook
{
    juce::Colour dim { 0x800a0c0e };
    juce::Colour shadow { 0xb2000000 };
    float shadowOffset = 18.0f;
    float shadowRadius = 40.0f;
    juce::Colour tintTop { 0x6b1e2327 };
    juce::Colour tintBottom { 0x940c0e10 };
    juce::Colour sheen { 0x29ffffff };
    juce::Point<float> sheenSpan;
    bool hairlines = false;
    bool topHighlight = false;
    bool screws = false;
};

/** The look of the cards that carry a message or a form (notices and the
    metadata card): darker glass over a darker dimming, so that running
    text reads well, with hairlines, the top highlight and screws; the sheen
    spans the given fraction of the card. */
CardLook messageCardLook (juce::Rectangle<float> card);

void paintCard (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Rectangle<float> card,
                const juce::Image& backdrop, const CardLook& look);

/** The card alone, from its shadow on (paintCard without the backdrop and
    the dimming of the whole plate), for a plate that dims around it itself. */
void paintCardGlass (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Rectangle<float> card,
                     const juce::Image& backdrop, const CardLook& look);

/** The title of a message card, in tracked capitals at the card's left
    margin (shrunk to fit between the margins), and the rule under it that
    fades out at both ends. */
void paintCardTitle (juce::Graphics& g, juce::Rectangle<float> card, const juce::String& title);

/** The width of a message card's body, between its margins. */
inline constexpr float messageBodyWidth = 412.0f;

/** Where the parts of a message card go, for a card over bounds whose
    body is bodyHeight tall: the card 480 wide, centred and in whole
    pixels; the body under the title, 412 wide; a field under the body when
    asked; and the buttons, of the given texts, along the bottom from the
    right: the first one rightmost. */
struct MessageCardLayout
{
    juce::Rectangle<float> card;
    juce::Rectangle<float> body;
    juce::Rectangle<float> field; ///< empty without a field
    std::vector<juce::Rectangle<float>> buttons;
};

MessageCardLayout layOutMessageCard (juce::Rectangle<float> bounds, float bodyHeight, bool withField,
                                     const juce::StringArray& buttonTexts);

/** A message card's body text laid out at the width, in the plates' body
    face and grey. A label that ends a line ("...in:") never stands alone
    there: it keeps the word before it, so that it stays at the end of the
    line above what it names. */
juce::TextLayout messageLayout (const juce::String& text, float width);

/** What a glass button does when pressed: nothing that cannot be undone
    (plain), the card's usual answer, pressed by Return (primary, amber), or
    something that cannot be undone, like deleting a file (destructive,
    red), so that it never looks like the button beside it. */
enum class ButtonKind
{
    plain,
    primary,
    destructive
};

/** A glass text button filling the area, its text in capitals as given. */
void cardButton (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, ButtonKind kind, bool hover,
                 bool down);

/** The width of a card button that fits its text. */
float cardButtonWidth (const juce::String& text);

/** A text field of a card: transparent over the well that paintField
    draws, in the font and colour, with the amber caret and selection. */
void styleField (juce::TextEditor& field, const juce::Font& font, juce::Colour colour);

/** The dark well behind a card's field; an amber rim while it has the
    focus. */
void paintField (juce::Graphics& g, juce::Rectangle<float> r, bool focused);

/** A snapshot of the whole component at half scale, blurred with a
    Gaussian kernel of the size and strength; an empty component gives a
    null image. Half scale is enough under a heavy blur and keeps the
    convolution cheap. */
juce::Image blurredSnapshot (juce::Component& c, int kernelSize, float strength);

/** The blurred picture of the host that lies behind every message card. */
juce::Image messageBackdrop (juce::Component& c);

/** Draws the image stretched over the rectangle; a null image draws nothing. */
void drawStretched (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area);

/** Text drawn centred-left in a box as wide as the text plus 4 pixels, so
    that it is never cut short or given an ellipsis. */
void boxedText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour, float x,
                float y, float height);

/** Text drawn centred-left in the box (x, y, width, height) in the font of
    the style shrunk to fit the width (torva::ui::fittedFont); text too long
    even at the smallest size ends in an ellipsis, never past the box. */
void fittedText (juce::Graphics& g, const juce::String& text, torva::ui::FontStyle style, float size, float tracking,
                 juce::Colour colour, juce::Rectangle<float> box);

/** Posts the deletion of the component to the message thread through a
    weak reference: nothing happens when it is gone by then. */
void deleteLater (juce::Component& c);

/** For an overlay that owns itself, called from its parentHierarchyChanged:
    notes when it is first hosted and deletes it at once when it is taken off
    its host afterwards (the host is being destroyed, say), since nothing can
    show it again and a posted deletion might never run. The caller must not
    touch its members after this call; the framework checks whether the
    component still exists. */
void deleteWhenUnhosted (juce::Component& c, bool& hosted);
} // namespace torva::editor::plate
