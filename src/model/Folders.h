#pragma once

#include <juce_core/juce_core.h>

namespace torva::settings
{
/** Names of the folders the system keeps its files in. The user data folder is
    makerFolder/productFolder in the documents folder; the settings folder is
    the same pair in the application-data folder (~/.config here). */
inline constexpr const char* makerFolder = "Orlu DSP";
inline constexpr const char* productFolder = "TORVA-52";

/** The maker folder an earlier release used; its product folders are copied
    once to makerFolder (see migrateLegacyFolders). */
inline constexpr const char* legacyMakerFolder = "Basalt Forge";

/** The user data folder: documents/"Orlu DSP"/"TORVA-52". Neither creates the
    folder nor runs the migration. */
juce::File userDataFolder();

/** Copies the legacy product folders (application-data folder first, then the
    documents folder) to the current maker folder, at most once per process.
    A second caller arriving while the copy runs waits until it is done. Any
    thread; may take a while on the first call (whole folders are copied). */
void migrateLegacyFolders();

/** Copies the folder `from` with its content to `to`, unless `to` already
    exists in any form or `from` is not a folder. Symbolic links inside `from`
    are skipped (a link loop would otherwise copy forever) and so are special
    files. The copy is made in a hidden sibling of `to` and renamed into place
    only when every file arrived whole, so a failed copy leaves no target and
    is tried again next time. `from` is never changed. */
void migrateFolder (const juce::File& from, const juce::File& to);
} // namespace torva::settings
