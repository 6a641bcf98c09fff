/*
 * Draws the card that announces a newer release and answers the mouse on it, working from a copy
 * of the update information that show() makes before the plate exists. The card's rectangle is
 * computed from the plate's size and the number of notes, and both buttons are placed from that
 * rectangle, so painting and hit testing work from the same geometry. Mouse moves only change the
 * hover value that paint() reads; a click opens the download or closes the plate.
 */
#include "editor/UpdatePlate.h"

#include "editor/AboutPlate.h"
#include "editor/LinkOpener.h"
#include "editor/PlateCard.h"
#include "ui/Theme.h"

namespace torva::editor
{
namespace
{
using torva::ui::FontStyle;

constexpr float cardWidth = 440.0f;
constexpr int maxNotes = 6;

const juce::String& middleDot()
{
    static const juce::String dot (juce::CharPointer_UTF8 ("\xc2\xb7"));
    return dot;
}
} // namespace

UpdatePlate::UpdatePlate (torva::online::UpdateInfo infoToShow, juce::Image blurredBackdrop)
    : OverlayPlate (std::move (blurredBackdrop)),
      openDownload ([] (const juce::String& link) { return openLink (link); }),
      info (std::move (infoToShow))
{
}

UpdatePlate::~UpdatePlate() = default;

UpdatePlate* UpdatePlate::show (juce::Component& host)
{
    auto& checker = torva::online::UpdateChecker::instance();
    torva::online::UpdateInfo copy;

    {
        // The lock covers only the copy. It is released at the end of this block, before the plate
        // is built, so a job writing the information never waits for user interface work.
        const std::scoped_lock lock (checker.infoLock);
        copy = checker.info;
    }

    return show (host, copy);
}

UpdatePlate* UpdatePlate::show (juce::Component& host, const torva::online::UpdateInfo& info)
{
    // The backdrop is taken from the host before showOver puts the plate there, so the plate is
    // not part of its own background.
    auto* plate = new UpdatePlate (info, AboutPlate::blurOf (host));
    plate->showOver (host);
    return plate;
}

bool UpdatePlate::offersDownload (const juce::String& download)
{
    return download.length() >= 9 && download.startsWithIgnoreCase ("https://");
}

juce::Rectangle<float> UpdatePlate::card() const noexcept
{
    // Each note shown adds 18 to the height: 3 notes give 204, while 8 notes count as 6 and give
    // 258.
    const auto height = 150.0f + 18.0f * (float) juce::jmin (info.notes.size(), maxNotes);
    return { (float) getWidth() / 2.0f - cardWidth / 2.0f, (float) getHeight() / 2.0f - height / 2.0f, cardWidth,
             height };
}

juce::Rectangle<float> UpdatePlate::downloadButton() const noexcept
{
    const auto c = card();
    // The button ends at 244 + 96 = 340, 8 short of LATER at 348, which ends at 412 and so keeps
    // the card's right margin of 28.
    return { c.getX() + 244.0f, c.getBottom() - 46.0f, 96.0f, 26.0f };
}

juce::Rectangle<float> UpdatePlate::laterButton() const noexcept
{
    const auto c = card();
    return { c.getX() + 348.0f, c.getBottom() - 46.0f, 64.0f, 26.0f };
}

int UpdatePlate::buttonAt (juce::Point<float> p) const noexcept
{
    // The same test as in paint(): a DOWNLOAD button that is not drawn cannot be hovered or
    // clicked.
    if (offersDownload (info.download) && downloadButton().contains (p))
        return 1;

    if (laterButton().contains (p))
        return 2;

    return 0;
}

juce::String UpdatePlate::titleText() const
{
    auto text = "TORVA-52 " + info.latest;

    if (info.critical)
        text << "  " << middleDot() << "  IMPORTANT FIX";

    return text;
}

juce::String UpdatePlate::versionText() const
{
    juce::String text ("You have " TORVA_VERSION_STRING);

    if (info.released.isNotEmpty())
        text << " " << middleDot() << " released " << info.released;

    return text;
}

void UpdatePlate::mouseMove (const juce::MouseEvent& e)
{
    const auto now = buttonAt (e.position);

    if (now != hover)
    {
        hover = now;
        repaint();
    }
}

void UpdatePlate::mouseDown (const juce::MouseEvent& e)
{
    switch (buttonAt (e.position))
    {
        case 1:
            if (openDownload)
                openDownload (info.download);
            break;

        case 2:
            // The plate deletes itself on closing, so nothing after this call may touch its
            // members.
            close();
            break;

        default:
            if (! card().contains (e.position))
                close();
            break;
    }
}

void UpdatePlate::paint (juce::Graphics& g)
{
    const auto c = card();
    plate::paintCard (g, getLocalBounds().toFloat(), c, backdrop, { .sheenSpan = { 57.2f, 0.36f * c.getHeight() } });

    const auto x = c.getX() + 28.0f;
    plate::boxedText (g, "UPDATE AVAILABLE", torva::ui::font (FontStyle::condensedSemiBold, 9.5f, 0.3f),
                      juce::Colour (0xffa3aaa8), x, c.getY() + 20.0f, 14.0f);
    // The version and the notes come from the manifest and may be of any
    // length: each line keeps within the card's 28 px margins.
    const auto textWidth = c.getWidth() - 56.0f;
    plate::fittedText (g, titleText(), FontStyle::condensedBlack, 24.0f, 0.02f, juce::Colour (0xffeee4c8),
                       { x, c.getY() + 38.0f, textWidth, 30.0f });
    plate::fittedText (g, versionText(), FontStyle::regular, 12.0f, 0.0f, juce::Colour (0xffa3aaa8),
                       { x, c.getY() + 70.0f, textWidth, 16.0f });

    const auto bullet = juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa2 "));

    for (int i = 0; i < juce::jmin (info.notes.size(), maxNotes); ++i)
        plate::fittedText (g, bullet + info.notes[i], FontStyle::regular, 13.0f, 0.0f, juce::Colour (0xffd6dad6),
                           { x, c.getY() + 96.0f + 18.0f * (float) i, textWidth, 16.0f });

    if (offersDownload (info.download))
        AboutPlate::glassButton (g, downloadButton(), "DOWNLOAD", hover == 1, false);

    AboutPlate::glassButton (g, laterButton(), "LATER", hover == 2, false);
}
} // namespace torva::editor
