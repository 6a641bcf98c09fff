#pragma once

#include <juce_core/juce_core.h>

namespace torva::editor
{
/** Whether the text may be handed to the desktop as a web link: an https
    address with a host, without blanks or control characters. Checked
    before anything is started, because the text comes from outside (a
    downloaded manifest) and must never choose what runs. Any thread. */
bool isOpenableLink (const juce::String& text);

/** Opens the link in the desktop's browser by starting xdg-open with the
    link as its only argument (no shell ever parses it). Returns false,
    starting nothing, when isOpenableLink refuses the text or xdg-open
    cannot be started; a refusal is logged. Message thread. */
bool openLink (const juce::String& text);
} // namespace torva::editor
