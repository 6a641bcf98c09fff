#pragma once

// Shared by the plate and guide tests: a host to lay plates over, pumping
// the message loop so that pending deletions run, and rendering.

#include <juce_gui_basics/juce_gui_basics.h>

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

inline juce::KeyPress key (int code, juce::ModifierKeys mods = {})
{
    return juce::KeyPress (code, mods, 0);
}
} // namespace torva::test
