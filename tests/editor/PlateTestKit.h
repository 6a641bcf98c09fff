#pragma once

// Shared by the plate and guide tests: a host to lay plates over, pumping
// the message loop so that pending deletions run, and rendering.

#include "editor/QuickGuide.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace torva::test
{
/** Runs the message loop long enough for posted calls (a plate's pending
    deletion) to run. */
inline void runPendingCalls()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
}

/** A host that paints a flat colour, so that its snapshot has known pixels. */
struct FlatHost : juce::Component
{
    explicit FlatHost (juce::Colour c = juce::Colour (0xff304050), int w = 900, int h = 405) : colour (c)
    {
        setSize (w, h);
    }

    void paint (juce::Graphics& g) override { g.fillAll (colour); }

    juce::Colour colour;
};

inline juce::Image renderOnto (juce::Component& c, juce::Colour ground)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (ground);
    c.paintEntireComponent (g, false);
    return image;
}

/** Three targets spread over a 900 × 405 content, for a guide to point at. */
inline const torva::editor::QuickGuide::Targets sampleGuideTargets {
    juce::Rectangle<float> (100.0f, 100.0f, 60.0f, 60.0f), juce::Rectangle<float> (400.0f, 120.0f, 70.0f, 70.0f),
    juce::Rectangle<float> (420.0f, 90.0f, 300.0f, 150.0f)
};

/** A guide with no backdrop at the step, over a content of the size. */
inline std::unique_ptr<torva::editor::QuickGuide> guideAt (int step,
                                                           const torva::editor::QuickGuide::Targets& targets = sampleGuideTargets,
                                                           int w = 900, int h = 405)
{
    auto guide = std::make_unique<torva::editor::QuickGuide> (juce::Image(), targets);
    guide->setSize (w, h);
    guide->step = step;
    return guide;
}

inline juce::KeyPress key (int code, juce::ModifierKeys mods = {})
{
    return juce::KeyPress (code, mods, 0);
}
} // namespace torva::test
