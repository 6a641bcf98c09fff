#include "editor/SystemOpen.h"

namespace torva::editor
{
bool openInSystem (const juce::File& fileOrFolder)
{
    const auto path = fileOrFolder.getFullPathName();

    if (path.isEmpty() || ! fileOrFolder.exists())
        return false;

    // The framework's own document opener hands the text to /bin/sh, where a
    // quote or a "$(...)" in a folder name would run as a command. The
    // argument list reaches the opener word for word.
    juce::ChildProcess opener;
    return opener.start (juce::StringArray { "xdg-open", path }, 0);
}
} // namespace torva::editor
