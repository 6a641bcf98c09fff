#pragma once

#include "editor/OverlayPlate.h"
#include "processor/OnlineChecker.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace torva::editor
{
/** The card that announces a newer release: version, release date, up to
    six note lines, DOWNLOAD (only for an https address) and LATER. It
    covers its whole host, takes the keyboard focus and deletes itself when
    closed. It shows the update information copied when it opened; later
    checks do not change it.

    Created on the heap by show(); owned by nobody but itself. Message
    thread only. */
class UpdatePlate : public OverlayPlate
{
public:
    UpdatePlate (torva::online::UpdateInfo infoToShow, juce::Image blurredBackdrop);
    ~UpdatePlate() override;

    /** Creates a plate over the whole host with a copy of the update
        checker's information (taken under its lock, since the update job
        writes it from its own thread), brings it to the front and gives it
        the focus. Returns the plate, which deletes itself when closed. */
    static UpdatePlate* show (juce::Component& host);

    /** The same with the information given. */
    static UpdatePlate* show (juce::Component& host, const torva::online::UpdateInfo& info);

    /** Whether the download address earns a DOWNLOAD button: at least 9
        characters beginning with "https://" in either case. */
    static bool offersDownload (const juce::String& download);

    /** The card's rectangle for the plate's current size. */
    juce::Rectangle<float> card() const noexcept;

    juce::Rectangle<float> downloadButton() const noexcept;
    juce::Rectangle<float> laterButton() const noexcept;

    /** The title line: the product and the new version, marked when the
        release is an important fix. */
    juce::String titleText() const;

    /** The line that names the running version and the release date. */
    juce::String versionText() const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** Opens the download address; replaceable so that tests never start a
        browser. Returns whether anything was started. */
    std::function<bool (const juce::String&)> openDownload;

    const torva::online::UpdateInfo info;
    int hover = 0; // 0 none, 1 DOWNLOAD, 2 LATER

private:
    int buttonAt (juce::Point<float> p) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdatePlate)
};
} // namespace torva::editor
