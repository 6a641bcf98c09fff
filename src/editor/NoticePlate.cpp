#include "editor/NoticePlate.h"

#include "editor/PlateCard.h"
#include "ui/Theme.h"

#include <cmath>

namespace torva::editor
{
namespace
{
using torva::ui::FontStyle;

constexpr float cardWidth = 480.0f;
constexpr float textWidth = 412.0f;

float roundedAway (float v)
{
    return (float) std::lround (v);
}

juce::Font okFont()
{
    return torva::ui::font (FontStyle::condensedBold, 10.0f, 0.2f);
}
} // namespace

NoticePlate::NoticePlate (juce::Component& parent, juce::String titleText, juce::String bodyText)
    : OverlayPlate ({}),
      title (std::move (titleText)),
      body (std::move (bodyText)),
      host (&parent)
{
}

NoticePlate::~NoticePlate()
{
    if (auto* parent = host.getComponent())
        parent->removeComponentListener (this);
}

NoticePlate* NoticePlate::attach (juce::Component& parent, const juce::String& title, const juce::String& body)
{
    for (auto* child : parent.getChildren())
        if (auto* open = dynamic_cast<NoticePlate*> (child); open != nullptr && ! open->isClosing())
            open->close();

    auto* plate = new NoticePlate (parent, title, body);
    // The smaller blur of a short message: the card hides most of it, and
    // it is made each time a notice opens.
    plate->backdrop = plate::blurredSnapshot (parent, 13, 6.0f);
    plate->showOver (parent);
    parent.addComponentListener (plate);
    return plate;
}

juce::TextLayout NoticePlate::bodyLayout() const
{
    juce::AttributedString text;
    text.setWordWrap (juce::AttributedString::byWord);
    text.setJustification (juce::Justification::topLeft);
    text.append (body, torva::ui::font (FontStyle::regular, 13.0f, 0.0f), juce::Colour (0xffd6dad6));

    juce::TextLayout layout;
    layout.createLayout (text, textWidth);
    return layout;
}

juce::Rectangle<float> NoticePlate::card() const
{
    const auto height = roundedAway (bodyLayout().getHeight() + 140.0f);
    return { roundedAway ((float) getWidth() / 2.0f - cardWidth / 2.0f),
             roundedAway ((float) getHeight() / 2.0f - height / 2.0f), cardWidth, height };
}

juce::Rectangle<float> NoticePlate::okButton() const
{
    const auto c = card();
    const auto width = std::ceil (okFont().getStringWidthFloat ("OK")) + 28.0f;
    return { c.getRight() - 34.0f - width, c.getBottom() - 22.0f - 26.0f, width, 26.0f };
}

void NoticePlate::mouseDown (const juce::MouseEvent& e)
{
    if (okButton().contains (e.position))
        close();
}

bool NoticePlate::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();

    if (! key.getModifiers().isAnyModifierKeyDown()
        && (code == juce::KeyPress::returnKey || code == juce::KeyPress::escapeKey))
        close();

    return true;
}

void NoticePlate::componentMovedOrResized (juce::Component& parent, bool, bool wasResized)
{
    if (wasResized)
        setBounds (0, 0, parent.getWidth(), parent.getHeight());
}

void NoticePlate::componentBeingDeleted (juce::Component& parent)
{
    // The parent removes, but does not delete, its children next; the card
    // then deletes itself (parentHierarchyChanged).
    parent.removeComponentListener (this);
    host = nullptr;
}

void NoticePlate::paint (juce::Graphics& g)
{
    const auto layout = bodyLayout();
    const auto c = card();

    plate::paintCard (g, getLocalBounds().toFloat(), c, backdrop, plate::messageCardLook (c));
    plate::paintCardTitle (g, c, title);

    layout.draw (g, { c.getX() + 34.0f, c.getY() + 64.0f, textWidth, layout.getHeight() });

    const auto ok = okButton();
    juce::Path button;
    button.addRoundedRectangle (ok, 5.0f);
    torva::ui::outerShadow (g, button, juce::Colour (0x73000000), 0.0f, 2.0f, 6.0f);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.16f), ok.getY(),
                                                       juce::Colours::white.withAlpha (0.04f), ok.getBottom()));
    g.fillPath (button);
    torva::ui::insetShadow (g, button, juce::Colour (0x40ffffff), 1.0f, 0.0f);
    g.setColour (juce::Colour (0x73ffb25a));
    g.drawRoundedRectangle (ok.reduced (0.5f), 5.0f, 1.0f);
    g.setFont (okFont());
    g.setColour (juce::Colour (0xffffd9a0));
    g.drawText ("OK", ok, juce::Justification::centred, false);
}
} // namespace torva::editor
