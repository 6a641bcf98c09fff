#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace torva
{
/** A text that one thread replaces whole while another may be reading it.

    A plain juce::String member would be torn if a host asked for the state
    on its own thread while the message thread renamed the preset. Here the
    text lives in an immutable shared object: a writer builds the new text
    first and then swaps the reference in one atomic step; a reader takes
    its own reference, so the text it holds stays alive after a swap.

    Not for the audio thread: both operations may allocate. */
class SharedName
{
public:
    SharedName() : text (std::make_shared<const juce::String>()) {}
    explicit SharedName (const juce::String& initial) : text (std::make_shared<const juce::String> (initial)) {}

    SharedName (const SharedName&) = delete;
    SharedName& operator= (const SharedName&) = delete;

    /** A copy of the current text; never half-written. */
    juce::String get() const { return *text.load(); }

    /** Replaces the text whole. */
    void set (const juce::String& newText) { text.store (std::make_shared<const juce::String> (newText)); }

    operator juce::String() const { return get(); }
    SharedName& operator= (const juce::String& newText) { set (newText); return *this; }

private:
    std::atomic<std::shared_ptr<const juce::String>> text;
};
} // namespace torva
