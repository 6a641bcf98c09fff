#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>
#include <optional>

namespace torva::editor
{
/** The room a display leaves for the editor, in window pixels. */
struct DisplayRoom
{
    /** Height of the display's work area; empty when no display is known. */
    std::optional<int> userHeight;
    int availableWidth = std::numeric_limits<int>::max();
    int availableHeight = std::numeric_limits<int>::max();
};

/** The display the editor mostly sits on (the later one on a tie; the primary
    display before the editor is shown) and the room its work area leaves:
    the whole work area less the frame around the editor when the window may
    move (movable), else the part right of and below where it now stands.
    Message thread. */
DisplayRoom roomFor (const juce::Component& editor, bool movable);

/** Moves the window that holds the editor back inside the work area of its
    display when it sticks out. A window the editor is itself (a host's
    embedded view) is the host's to place and is left alone. Message thread. */
void keepWindowOnDisplay (juce::Component& editor);
} // namespace torva::editor
