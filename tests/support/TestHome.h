#pragma once

#include <juce_core/juce_core.h>

namespace torva::test
{
/** Points HOME (and the XDG folders) at a new empty temporary folder for the
    rest of the process. Called once from the test main before JUCE starts. */
void installTemporaryHome();

/** Deletes the folder made by installTemporaryHome(). */
void removeTemporaryHome();

/** The temporary home folder of this process. */
juce::File home();

/** Deletes everything inside the temporary home, keeping the folder itself. */
void clearHome();
} // namespace torva::test
