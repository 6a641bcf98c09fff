#pragma once

#include <juce_core/juce_core.h>

namespace torva::editor
{
/** Name of the installed copy of the user manual in the product folder. */
inline constexpr const char* manualFileName = "TORVA-52-User-Manual.pdf";

/** Name the installed copy is moved to when a newer manual replaces it. */
inline constexpr const char* previousManualFileName = "TORVA-52-User-Manual.prev.pdf";

/** The newest user manual ("TORVA-52*Manual*.pdf", not recursive) in the
    product folder, then the downloads folder: names holding ".prev" and empty
    files are skipped, and a later file wins only with a strictly later
    modification time. An empty File when none is found. Any thread; reads
    folders. */
juce::File findManual (const juce::File& productFolder, const juce::File& downloads);

/** Makes the found manual the product folder's installed copy: an older copy
    becomes the one ".prev" copy, the found one is copied in with its
    modification time. Returns the installed copy, or the found file itself
    when the copy fails; an empty File when nothing was found. Any thread;
    writes files. */
juce::File installManual (const juce::File& found, const juce::File& productFolder);
} // namespace torva::editor
