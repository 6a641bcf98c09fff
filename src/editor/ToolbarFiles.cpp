// The toolbar's file work: preset file export and import through the file
// dialog, the user manual, and folders opened in the file manager.

#include "editor/Toolbar.h"

#include "editor/FileNotices.h"
#include "editor/ManualSearch.h"
#include "model/AtomicFile.h"
#include "model/FactoryPresets.h"
#include "model/UserPresets.h"
#include "model/UserPresetsReader.h"
#include "processor/PluginProcessor.h"
#include "processor/SnapshotValues.h"

#include <cmath>

namespace
{
// Moves presets between the processor and files the user picks, and gets the user manual and
// folders opened. A choice in the file dialog arrives later through a callback, which hands the
// file to export or import. Export turns a parameter snapshot into XML attributes, and import lays
// such attributes over a default snapshot before applying it. The manual search leaves the message
// thread and returns to it before the toolbar is used again. Both directions share this root tag,
// so changing it makes files exported earlier unreadable.
const char* const presetRootTag = "TORVA52PRESET";
} // namespace

void TorvaEditor::Toolbar::chooseFile (bool save)
{
    // The dialog outlives this call, so the chooser is held in a member; a local one would be
    // destroyed before the user answers.
    fileChooser = std::make_unique<juce::FileChooser> (save ? "Save preset file" : "Load preset file",
                                                        torva::presets::userDirectory(),
                                                        juce::String ("*") + torva::presets::userPresetExtension);

    const auto modes = save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting
                            : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    juce::WeakReference<Toolbar> self (this);

    fileChooser->launchAsync (modes, [self, save] (const juce::FileChooser& chooser) {
        auto* toolbar = self.get();
        const auto chosen = chooser.getResult();

        // A cancelled dialog yields an empty file, and the weak reference is null once the toolbar
        // has been deleted.
        if (toolbar == nullptr || chosen == juce::File())
            return;

        if (save)
            toolbar->exportPresetFile (chosen);
        else
            toolbar->importPresetFile (chosen);
    });
}

bool TorvaEditor::Toolbar::exportPresetFile (const juce::File& chosen)
{
    // A choice of "Bass.xml" is written as "Bass.torva52".
    const auto target = chosen.withFileExtension (torva::presets::userPresetExtension);

    juce::XmlElement xml { presetRootTag };
    const auto snapshot = processor.snapshotParameters ({});

    for (int i = 0; i < snapshot.getNumProperties(); ++i)
    {
        const auto id = snapshot.getPropertyName (i);

        if (! torva::presets::isSessionParameter (id.toString()))
            xml.setAttribute (id, static_cast<double> (snapshot[id]));
    }

    juce::XmlElement::TextFormat options;
    options.lineWrapLength = 60;
    options.newLineChars = "\r\n";

    // The target is replaced only whole; a failed write leaves it as it was.
    if (torva::support::replaceFileAtomically (target, xml, options))
        return true;

    notice (torva::editor::presetNotSaved (target));
    return false;
}

bool TorvaEditor::Toolbar::importPresetFile (const juce::File& file)
{
    // The one bounded reader: size limit, no document types or entities.
    const auto xml = torva::presets::readPresetXml (file);

    // The tag is compared without regard to case. Returning here, before the processor is touched,
    // keeps the current sound after a refused file.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (presetRootTag))
    {
        notice (torva::editor::presetNotRead (file));
        return false;
    }

    // Starting from defaults rather than the current sound keeps the result independent of what
    // was loaded before, even if the file lacks some parameters.
    auto snapshot = processor.defaultMusicalSnapshot();

    torva::overlayPresetAttributes (snapshot, *xml);

    processor.applySnapshot (snapshot);
    // The rescan must come before the lookup below, or a file newly placed in the user folder
    // would not be found.
    processor.refreshUserPresets();

    const auto position = processor.userPresets.indexOf (file);
    // User presets follow the factory ones in the combined index: with 40 factory presets, user
    // position 2 becomes 42. A file outside the user list gives -1.
    processor.currentPreset = position >= 0 ? static_cast<int> (torva::presets::factory().size()) + position : -1;
    processor.presetName.set (file.getFileNameWithoutExtension());
    processor.presetChanged.sendChangeMessage();
    return true;
}

//==============================================================================
void TorvaEditor::Toolbar::openManual()
{
    // Created here and only dereferenced in the asynchronous call, so the worker thread does not
    // touch the toolbar.
    juce::WeakReference<Toolbar> self (this);
    const auto productFolder = torva::presets::userDirectory().getParentDirectory();
    const auto downloads = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Downloads");

    // Searching folders and copying a large file must not stall the message
    // thread; the result comes back through an asynchronous call.
    juce::Thread::launch ([self, productFolder, downloads] {
        const auto result = torva::editor::installManual (torva::editor::findManual (productFolder, downloads), productFolder);

        juce::MessageManager::callAsync ([self, result, productFolder] {
            if (auto* toolbar = self.get())
                toolbar->manualFound (result, productFolder);
        });
    });
}

void TorvaEditor::Toolbar::manualFound (const juce::File& result, const juce::File& productFolder)
{
    // The order matters: calling an empty opener would throw, so it is tested before it is used.
    if (result != juce::File() && result.existsAsFile() && openInSystem && openInSystem (result))
        return;

    alert ("User manual", "The manual was not found. Put TORVA-52-User-Manual.pdf in:\n" + productFolder.getFullPathName());
}

void TorvaEditor::Toolbar::openFolder (const juce::File& folder)
{
    // Creating a folder that already exists counts as success, so existing folders pass through.
    if (folder.getFullPathName().isEmpty() || ! folder.createDirectory() || ! folder.isDirectory())
        return;

    if (openInSystem)
        openInSystem (folder);
}
