#pragma once

#include "model/Folders.h"

#include <juce_data_structures/juce_data_structures.h>

namespace torva::settings
{
/** The process-wide settings object, never null; created on the first call
    (which also runs the one-time legacy folder copy). Valid until framework
    shutdown releases it; a call after that makes a fresh object that reads the
    file again. Message thread or update thread; values are read and written
    through the object's own locked accessors. Every writer calls setValue and
    then saveIfNeeded(); the file is written at once, through a temporary file
    renamed into place. */
juce::PropertiesFile* get();

/** The folder of the settings file (application-data folder/"Orlu DSP"/
    "TORVA-52"). Neither creates it nor touches the settings object. */
juce::File defaultFolder();

/** Keeps the settings object alive while it lives: framework shutdown waits
    for it before releasing the object. For a background thread that reads or
    writes a few values; hold it briefly and never across slow work. */
class ScopedUse
{
public:
    ScopedUse();
    ~ScopedUse();

    ScopedUse (const ScopedUse&) = delete;
    ScopedUse& operator= (const ScopedUse&) = delete;

    juce::PropertiesFile& operator*() const { return *file; }
    juce::PropertiesFile* operator->() const { return file; }

private:
    juce::PropertiesFile* file = nullptr;
};
} // namespace torva::settings
