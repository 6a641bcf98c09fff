#include "editor/ManualSearch.h"

namespace torva::editor
{
juce::File findManual (const juce::File& productFolder, const juce::File& downloads)
{
    juce::File best;

    for (const auto& folder : { productFolder, downloads })
    {
        if (! folder.isDirectory())
            continue;

        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "TORVA-52*Manual*.pdf"))
        {
            // A ".prev" copy is the one we set aside ourselves; an empty file
            // is a download that never finished.
            if (file.getFileName().containsIgnoreCase (".prev") || ! file.existsAsFile() || file.getSize() <= 0)
                continue;

            if (best == juce::File()
                || file.getLastModificationTime().toMilliseconds() > best.getLastModificationTime().toMilliseconds())
                best = file;
        }
    }

    return best;
}

juce::File installManual (const juce::File& found, const juce::File& productFolder)
{
    if (found == juce::File())
        return {};

    const auto target = productFolder.getChildFile (manualFileName);

    if (found.getFullPathName().equalsIgnoreCase (target.getFullPathName()))
        return target;

    if (! productFolder.createDirectory())
        return found;

    if (target.existsAsFile())
    {
        const auto previous = productFolder.getChildFile (previousManualFileName);
        previous.deleteFile();
        target.moveFileTo (previous);
    }

    if (! found.copyFileTo (target))
        return found;

    const auto modified = found.getLastModificationTime();

    if (modified.toMilliseconds() != 0)
        target.setLastModificationTime (modified);

    return target;
}
} // namespace torva::editor
