#include "editor/EditorPlacement.h"

namespace torva::editor
{
namespace
{
const juce::Displays::Display* displayOf (const juce::Component& editor)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();

    if (! editor.isShowing())
        return displays.getPrimaryDisplay();

    const auto screenBounds = editor.getScreenBounds();
    const juce::Displays::Display* chosen = nullptr;
    int bestArea = -1;

    for (const auto& display : displays.displays)
    {
        const auto overlap = display.totalArea.getIntersection (screenBounds);
        const auto area = overlap.getWidth() * overlap.getHeight();

        if (area >= bestArea)
        {
            bestArea = area;
            chosen = &display;
        }
    }

    return chosen;
}

/** The whole window around the editor on screen, its frame included. */
juce::Rectangle<int> outerBounds (const juce::Component& window)
{
    auto bounds = window.getScreenBounds();

    if (auto* peer = window.getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            bounds = frame->addedTo (bounds);

    return bounds;
}
} // namespace

DisplayRoom roomFor (const juce::Component& editor, bool movable)
{
    DisplayRoom room;
    const auto* display = displayOf (editor);

    if (display == nullptr)
        return room;

    const auto work = display->userArea;
    room.userHeight = work.getHeight();

    if (! editor.isShowing())
    {
        room.availableWidth = work.getWidth();
        room.availableHeight = work.getHeight();
        return room;
    }

    // What the window adds around the editor: frame, title bar, bars of the
    // host or the standalone application. Measured from where the editor
    // sits in it (the frame taken alike on both sides), not from the two
    // sizes, which differ by more while a drag runs ahead of the window.
    const auto* window = editor.getTopLevelComponent();
    const auto outer = outerBounds (*window);
    const auto inner = editor.getScreenBounds();
    const auto side = juce::jmax (0, inner.getX() - outer.getX());
    const auto extraWidth = 2 * side;
    const auto extraHeight = juce::jmax (0, inner.getY() - outer.getY()) + side;

    const auto canMove = movable && window != &editor;
    const auto roomWidth = canMove ? work.getWidth() : work.getRight() - outer.getX();
    const auto roomHeight = canMove ? work.getHeight() : work.getBottom() - outer.getY();

    room.availableWidth = juce::jmax (0, roomWidth - extraWidth);
    room.availableHeight = juce::jmax (0, roomHeight - extraHeight);
    return room;
}

void keepWindowOnDisplay (juce::Component& editor)
{
    auto* window = editor.getTopLevelComponent();

    if (window == &editor || ! window->isOnDesktop() || ! editor.isShowing())
        return;

    const auto* display = displayOf (editor);

    if (display == nullptr)
        return;

    const auto work = display->userArea;
    const auto outer = outerBounds (*window);

    // Left and top edges win when the window is larger than the work area:
    // its title bar stays reachable.
    const auto x = juce::jmax (work.getX(), juce::jmin (outer.getX(), work.getRight() - outer.getWidth()));
    const auto y = juce::jmax (work.getY(), juce::jmin (outer.getY(), work.getBottom() - outer.getHeight()));

    if (x != outer.getX() || y != outer.getY())
        window->setTopLeftPosition (window->getX() + (x - outer.getX()), window->getY() + (y - outer.getY()));
}
} // namespace torva::editor
