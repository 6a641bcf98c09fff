#pragma once

#include <juce_core/juce_core.h>

namespace torva::editor
{
/** A preset file that could not be written (Save, Save As, metadata, export):
    writes the one log line 'preset: could not save "<file name>" (folder not
    writable?)' and returns the notice that tells the user what was not saved
    and where. Message thread. */
juce::String presetNotSaved (const juce::File& target);

/** A preset file that could not be read (a load from the list or the arrows,
    an import): writes the one log line 'preset: could not read "<file name>"
    (<reason>)', the reason "missing" for a path that is empty, missing or a
    folder and "not a TORVA-52 preset" otherwise, and returns the notice that
    tells the user what was not loaded and where. Message thread. */
juce::String presetNotRead (const juce::File& file);

/** The notice for a typed preset name that leaves no usable file name
    (nothing, or nothing but dots and blanks, once cleaned). Logs nothing:
    nothing was tried. */
juce::String unusablePresetName (const juce::String& typedName);
} // namespace torva::editor
