#pragma once

#include "editor/OverlayPlate.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class TorvaProcessor;

namespace torva::editor
{
/** The About card: wordmark, maker's logo, version and the unit this
    instance models, with USER MANUAL and CLOSE. It covers its whole host
    (the component it is added to), dims it behind a blurred snapshot, takes
    the keyboard focus and deletes itself when closed.

    Created on the heap by show(); owned by nobody but itself. Message
    thread only. The static drawing functions are shared with the update
    plate and the quick guide. */
class AboutPlate : public OverlayPlate
{
public:
    AboutPlate (TorvaProcessor& processorToShow, juce::Image blurredBackdrop);
    ~AboutPlate() override;

    /** Creates a plate over the whole host, with a blurred snapshot of the
        host behind it, brings it to the front and gives it the focus.
        Returns the plate, which deletes itself when closed. */
    static AboutPlate* show (juce::Component& host, TorvaProcessor& processor, std::function<void()> onManual);

    /** A blurred, slightly more saturated half-scale snapshot of the whole
        component; plates stretch it over their full size. An empty
        component gives a null image. Message thread. */
    static juce::Image blurOf (juce::Component& c);

    /** A glass text button filling the area. */
    static void glassButton (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, bool hover,
                             bool down);

    /** A 1-pixel rule at y from x1 to x2, fading out at both ends. */
    static void divider (juce::Graphics& g, float y, float x1, float x2);

    /** The card's rectangle for the plate's current size. */
    juce::Rectangle<float> card() const noexcept;

    /** The USER MANUAL and CLOSE button rectangles. */
    juce::Rectangle<float> manualButton() const noexcept;
    juce::Rectangle<float> closeButton() const noexcept;

    /** The UNIT cell's text: era name, " · " and the serial as "#%04d". */
    juce::String unitLine() const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    TorvaProcessor& processor;
    std::function<void()> onManual;
    int hover = 0;   // 0 none, 1 USER MANUAL, 2 CLOSE
    int pressed = 0; // button of the last press, same values

private:
    int buttonAt (juce::Point<float> p) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPlate)
};
} // namespace torva::editor
