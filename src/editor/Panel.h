#pragma once

#include "ui/Knob.h"
#include "ui/SegmentedControl.h"
#include "ui/Theme.h"
#include "ui/ValueBubble.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>
#include <vector>

class TorvaProcessor;

namespace torva::ui
{
class LampButton;
}

namespace torva::editor
{
/** The era whose look the strip and the drawer show: "era" while no second
    unit is in use, else "era2". Not clamped; stripLook clamps it. Message
    thread. */
int panelEra (TorvaProcessor& processor);

/** Bakes a soft reflection of a bright window into the first `rows` rows of
    the image (all rows when rows is negative or beyond the height): two warm
    bands towards the right that fade to three quarters of their strength at
    the last affected row, over a shade that darkens towards the left.
    Transparent pixels and single-channel images are left as they are; a null
    or empty image, or rows = 0, changes nothing. */
void applyWindowReflection (juce::Image& image, int rows);

/** The brushed-metal plate under the faceplates that the stereo strip and the
    advanced drawer derive from. It builds, places, binds and owns their
    controls, keeps their engraved captions and knob scales as data, and
    paints everything that never moves from one baked image per era, display
    scale and panel, held in the process-wide image cache; only the live
    controls paint themselves on top.

    Message thread only. */
class Panel : public juce::Component
{
public:
    /** lightOffsetY: the panel's top in the editor content (toolbar
        included), fixed for the panel's life; it places the knobs in the
        lighting of their caps. */
    Panel (TorvaProcessor& processor, torva::ui::ValueBubble& bubble, float lightOffsetY);
    ~Panel() override;

    /** Draws the bare plate (no captions, no scales) into the panel's
        logical area. */
    virtual void paintPlate (juce::Graphics& g, const torva::ui::StripLook& look) = 0;

    /** A knob of cap radius 13 on the parameter, centred on (x, y), lit from
        its place in the content, showing the panel's era; appends its scale.
        The id must be in the parameter layout. Returns the knob; the panel
        keeps it. */
    torva::ui::Knob* knob (const char* id, float x, float y, juce::StringArray labels, const juce::String& tooltip);

    /** A segmented control on the parameter with its top-left corner at
        (x, y), rounded; the new control is the last of `segments`. */
    void seg (const char* id, float x, float y, juce::StringArray labels, std::vector<float> widths,
              const juce::String& tooltip);

    /** A 38 × 30 lamp whose reference point (x, y) lies 6 pixels inside its
        top-left corner. With an id it toggles on click and is bound to that
        parameter; with a null id its owner drives it. Returns the lamp; the
        panel keeps it. */
    torva::ui::LampButton* lamp (const char* id, float x, float y, const juce::String& tooltip);

    /** Paints the panel from its baked image, baking it first when the cache
        has none for this era, display scale and name. */
    void paintBaked (juce::Graphics& g, const char* name);

    /** The brushed-metal fill: a vertical gradient with light and dark
        hairlines every 3 pixels. */
    static void brushedPlate (juce::Graphics& g, juce::Rectangle<float> area, const torva::ui::StripLook& look,
                              float highlightAlpha, float shadowAlpha);

    TorvaProcessor& processor;
    torva::ui::ValueBubble& bubble;
    const float lightOffsetY;

    std::vector<std::unique_ptr<torva::ui::Knob>> knobs;
    std::vector<std::unique_ptr<juce::Button>> lamps;
    std::vector<std::unique_ptr<torva::ui::SegmentedControl>> segments;
    // Declared after the controls so that the attachments are destroyed
    // before the lamps they listen to.
    std::vector<std::unique_ptr<juce::ButtonParameterAttachment>> attachments;

    std::vector<std::pair<juce::String, juce::Point<float>>> captions;
    std::vector<std::pair<juce::Point<float>, juce::StringArray>> scales;

private:
    juce::RangedAudioParameter& parameter (const char* id) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Panel)
};
} // namespace torva::editor
