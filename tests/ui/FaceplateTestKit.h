#pragma once

// Shared by the faceplate tests: a processor with its undo history, the
// editor surface with the value bubble, and a faceplate built on them.

#include "ui/Faceplate.h"
#include "ui/KnobTestKit.h"
#include "ui/SyntheticMouse.h"

#include <memory>

namespace torva::test
{
struct FaceplateBench : KnobBench
{
    std::unique_ptr<torva::ui::Faceplate> plate;

    /** A new faceplate at the surface's top-left, the undo history emptied. */
    torva::ui::Faceplate& build (int unit = 1, bool linked = true, int stereoEdit = 1)
    {
        plate.reset();
        plate = std::make_unique<torva::ui::Faceplate> (processor, bubble, unit, linked, stereoEdit);
        surface.addAndMakeVisible (*plate);
        bubble.toFront (false);
        settle();
        return *plate;
    }

    /** Ratio keys as a mask, bit n - 1 for key n, read from the parameters. */
    int ratioMask (const char* prefix = "ratio")
    {
        int mask = 0;
        for (int n = 1; n <= 4; ++n)
            if (plain ((juce::String (prefix) + juce::String (n)).toRawUTF8()) > 0.5f)
                mask |= 1 << (n - 1);
        return mask;
    }

    void setRatioMask (int mask, const char* prefix = "ratio")
    {
        for (int n = 1; n <= 4; ++n)
            setPlain ((juce::String (prefix) + juce::String (n)).toRawUTF8(), (mask >> (n - 1)) & 1 ? 1.0f : 0.0f);
    }
};
} // namespace torva::test
