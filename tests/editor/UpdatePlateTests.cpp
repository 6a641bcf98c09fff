// The update plate: what it shows from the information it copied, when it
// offers DOWNLOAD, and how its buttons and keys behave.

#include "editor/PlateTestKit.h"
#include "editor/UpdatePlate.h"
#include "ui/RecordingContext.h"
#include "ui/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using torva::editor::UpdatePlate;
using torva::online::UpdateInfo;
using namespace torva::test;

// Builds the sample information for the tests, with notes numbered from 1. The default download
// address is one that gets the DOWNLOAD button, and critical keeps its default, which the title
// test relies on to see no suffix.
UpdateInfo infoWith (int notes, juce::String download = "https://example.org/get")
{
    UpdateInfo info;
    info.latest = "1.1.0";
    info.released = "2026-11-02";
    info.download = download;

    for (int i = 0; i < notes; ++i)
        info.notes.add ("Note " + juce::String (i + 1));

    return info;
}

TEST (UpdatePlate, downloadIsOfferedOnlyForAnHttpsAddress)
{
    // The scheme is matched without regard to case, has to stand at the very start (a leading
    // space fails), and must be followed by something: the bare scheme is refused while one
    // further character is enough.
    const std::pair<const char*, bool> cases[] = {
        { "https://example.org/get", true },
        { "HTTPS://EXAMPLE.ORG/GET", true },
        { "hTtPs://x", true },
        { "https://", false },
        { "http://example.org/get", false },
        { "ftp://example.org/get", false },
        { " https://example.org", false },
        { "", false },
    };

    for (const auto& [download, offered] : cases)
        EXPECT_EQ (UpdatePlate::offersDownload (download), offered) << download;
}

TEST (UpdatePlate, theCardGrowsWithUpToSixNotes)
{
    // The height is 150 plus 18 for each note, with the count capped at six: 150 + 6 * 18 = 258,
    // so eight notes give 258 as well.
    const std::pair<int, float> cases[] = { { 0, 150.0f }, { 1, 168.0f }, { 6, 258.0f }, { 8, 258.0f } };

    for (const auto& [notes, height] : cases)
    {
        UpdatePlate plate (infoWith (notes), {});
        // The card is centred in the plate, so the size has to be set before the layout is read.
        // The odd height of 405 puts the centre at 202.5, which shows that the position isn't
        // rounded to whole pixels.
        plate.setSize (900, 405);
        const auto card = plate.card();
        EXPECT_EQ (card.getHeight(), height) << notes;
        EXPECT_FLOAT_EQ (card.getCentreY(), 202.5f) << notes;
        EXPECT_FLOAT_EQ (card.getCentreX(), 450.0f) << notes;
        // The buttons hang from the card's bottom edge and move as it grows. Without notes the
        // card ends at 277.5 and they start at 231.5; with six it ends at 331.5 and they start at
        // 285.5.
        EXPECT_FLOAT_EQ (plate.laterButton().getY(), card.getBottom() - 46.0f) << notes;
        EXPECT_FLOAT_EQ (plate.downloadButton().getY(), card.getBottom() - 46.0f) << notes;
    }
}

TEST (UpdatePlate, eightNotesShowTheFirstSixBulletLines)
{
    UpdatePlate plate (infoWith (8), {});
    plate.setSize (900, 405);

    juce::Image image (juce::Image::ARGB, 900, 405, true);
    RecordingContext context (image);
    {
        juce::Graphics g (context);
        plate.paint (g);
    }

    // Glyphs of one line share a baseline, so the set shrinks them to one entry per line. The
    // colour filter keeps the title, version and button text out of the count.
    std::set<float> noteBaselines;

    for (const auto& glyph : context.glyphs)
        if (glyph.colour == juce::Colour (0xffd6dad6))
            noteBaselines.insert (glyph.y);

    ASSERT_EQ (noteBaselines.size(), 6u);
    // Six lines have five gaps of 18 between them, so first and last lie 90 apart.
    EXPECT_FLOAT_EQ (*noteBaselines.rbegin() - *noteBaselines.begin(), 5.0f * 18.0f);
}

TEST (UpdatePlate, theTitleAndVersionLinesFollowTheInformation)
{
    auto info = infoWith (0);
    EXPECT_EQ (UpdatePlate (info, {}).titleText(), "TORVA-52 1.1.0");
    EXPECT_EQ (UpdatePlate (info, {}).versionText(), juce::String::fromUTF8 ("You have 1.0.6 \xc2\xb7 released 2026-11-02"));

    // A critical release adds the suffix to the title, and an empty date drops the separator along
    // with the date.
    info.critical = true;
    info.released = {};
    EXPECT_EQ (UpdatePlate (info, {}).titleText(), juce::String::fromUTF8 ("TORVA-52 1.1.0  \xc2\xb7  IMPORTANT FIX"));
    EXPECT_EQ (UpdatePlate (info, {}).versionText(), "You have 1.0.6");
}

TEST (UpdatePlate, showCopiesTheCheckersInformationOnce)
{
    auto& checker = torva::online::UpdateChecker::instance();
    {
        // The lock's scope ends before show is called, so it isn't held while the plate is built.
        const std::scoped_lock lock (checker.infoLock);
        checker.info = infoWith (2);
    }

    FlatHost host;
    auto* plate = UpdatePlate::show (host);
    juce::Component::SafePointer<UpdatePlate> plateAlive (plate);

    {
        const std::scoped_lock lock (checker.infoLock);
        checker.info.latest = "9.9.9";
        checker.info.notes.clear();
    }

    EXPECT_EQ (plate->info.latest, "1.1.0");
    EXPECT_EQ (plate->info.notes.size(), 2);
    EXPECT_EQ (plate->getBounds(), host.getLocalBounds());
    // The last child is drawn in front, so the plate covers whatever else the host holds.
    EXPECT_EQ (host.getChildren().getLast(), plate);
    EXPECT_TRUE (plate->getWantsKeyboardFocus());

    plate->close();
    runPendingCalls();
    EXPECT_EQ (plateAlive, nullptr);
}

struct ClickCase
{
    const char* what;
    const char* download;
    // A function rather than a fixed point, because the position depends on the layout of the
    // plate built for that row.
    juce::Point<float> (*at) (const UpdatePlate&);
    // Expected hover value: 1 over an offered DOWNLOAD, 2 over the later button, 0 elsewhere.
    int hover;
    int opens;
    bool closes;
};

juce::Point<float> onDownload (const UpdatePlate& p) { return p.downloadButton().getCentre(); }
juce::Point<float> onLater (const UpdatePlate& p) { return p.laterButton().getCentre(); }
// With three notes the card is 204 high and the buttons start 158 below its top, so 40 down is
// clear of them.
juce::Point<float> inCard (const UpdatePlate& p) { return p.card().getTopLeft() + juce::Point<float> (40.0f, 40.0f); }
juce::Point<float> outside (const UpdatePlate& p) { return p.card().getTopLeft() - juce::Point<float> (5.0f, 5.0f); }

TEST (UpdatePlate, buttonsAndClicksBehaveAsTheirPlaceSays)
{
    const ClickCase cases[] = {
        { "download", "https://example.org/get", onDownload, 1, 1, false },
        { "download refused by the opener", "https:///nohost", onDownload, 1, 1, false },
        { "where download would be, for http", "http://example.org/get", onDownload, 0, 0, false },
        { "where download would be, for the bare scheme", "https://", onDownload, 0, 0, false },
        { "later", "https://example.org/get", onLater, 2, 0, true },
        { "inside the card", "https://example.org/get", inCard, 0, 0, false },
        { "outside the card", "https://example.org/get", outside, 0, 0, true },
    };

    for (const auto& c : cases)
    {
        FlatHost host;
        auto* plate = UpdatePlate::show (host, infoWith (3, c.download));
        juce::Component::SafePointer<UpdatePlate> plateAlive (plate);
        juce::StringArray opened;
        // Stands in for the real opener, so no browser starts. It records the link and reports
        // failure, which is why the plate is expected to stay after a DOWNLOAD click.
        plate->openDownload = [&opened] (const juce::String& link) {
            opened.add (link);
            return false;
        };

        const auto at = c.at (*plate);
        plate->mouseMove (mouseEvent (*plate, at, {}, at));
        EXPECT_EQ (plate->hover, c.hover) << c.what;

        plate->mouseDown (mouseEvent (*plate, at, leftButton, at));
        EXPECT_EQ (opened.size(), c.opens) << c.what;

        if (c.opens > 0)
        {
            EXPECT_EQ (opened[0], c.download) << c.what;
        }

        // Closing deletes the plate through a pending call, so the pointer is only meaningful
        // after these have run.
        runPendingCalls();
        EXPECT_EQ (plateAlive == nullptr, c.closes) << c.what;

        // A plate still open is closed and deleted here, before the host and the list its opener
        // refers to go out of scope.
        if (plateAlive != nullptr)
            plate->close();

        runPendingCalls();
    }
}

TEST (UpdatePlate, theBrowserIsNeverAskedToOpenAnUncheckedAddress)
{
    // The default opener runs the link checks itself: a DOWNLOAD whose
    // address has no host is refused there and the plate stays.
    FlatHost host;
    // This address passes the check that offers DOWNLOAD, since text follows the scheme, so the
    // refusal has to come from the opener.
    auto* plate = UpdatePlate::show (host, infoWith (0, "https:///etc/passwd"));
    juce::Component::SafePointer<UpdatePlate> plateAlive (plate);
    ASSERT_TRUE (plate->openDownload);
    EXPECT_FALSE (plate->openDownload (plate->info.download));
    EXPECT_FALSE (plate->openDownload ("https://a b"));
    plate->close();
    runPendingCalls();
}

TEST (UpdatePlate, onlyAPlainEscapeClosesAndEveryKeyIsConsumed)
{
    FlatHost host;
    auto* plate = UpdatePlate::show (host, infoWith (1));
    juce::Component::SafePointer<UpdatePlate> plateAlive (plate);

    // Escape with a modifier is consumed like other keys but leaves the plate open.
    EXPECT_TRUE (plate->keyPressed (key (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier)));
    EXPECT_TRUE (plate->keyPressed (key (juce::KeyPress::returnKey)));
    EXPECT_TRUE (plate->isVisible());
    EXPECT_TRUE (plate->keyPressed (key (juce::KeyPress::escapeKey)));
    // Closing hides the plate at once while the object lives on until the pending calls run, so it
    // can still be asked here.
    EXPECT_FALSE (plate->isVisible());
    runPendingCalls();
    EXPECT_EQ (plateAlive, nullptr);
}
} // namespace
