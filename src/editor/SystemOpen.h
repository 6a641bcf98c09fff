#pragma once

#include <juce_core/juce_core.h>

namespace torva::editor
{
/** Hands an existing file or folder to the desktop's opener ("xdg-open"),
    started with an argument list so that no shell ever reads the path.
    Returns whether the opener was started; false for a path that does not
    exist. Message thread; does not wait for the opener. */
bool openInSystem (const juce::File& fileOrFolder);
} // namespace torva::editor
