#include "editor/LinkOpener.h"

#include "model/Log.h"

#include <memory>
#include <vector>

namespace torva::editor
{
namespace
{
bool hasBlankOrControl (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c <= 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f) || juce::CharacterFunctions::isWhitespace (c))
            return true;
    }

    return false;
}

/** Launched openers are kept until they have ended, so that each one is
    reaped instead of lingering as a zombie process. */
std::vector<std::unique_ptr<juce::ChildProcess>>& launched()
{
    static std::vector<std::unique_ptr<juce::ChildProcess>> processes;
    return processes;
}
} // namespace

bool isOpenableLink (const juce::String& text)
{
    if (text.isEmpty() || hasBlankOrControl (text))
        return false;

    if (! text.startsWithIgnoreCase ("https://"))
        return false;

    // The host runs from the scheme to the first "/", "?" or "#"; user
    // information ("name@") is not a host and is refused outright, since it
    // only serves to disguise where a link leads.
    const auto rest = text.substring (8);
    const auto end = rest.indexOfAnyOf ("/?#");
    const auto authority = end < 0 ? rest : rest.substring (0, end);

    if (authority.containsChar ('@') || authority.containsChar ('\\'))
        return false;

    auto host = authority;

    if (host.startsWithChar ('['))
    {
        const auto close = host.indexOfChar (']');

        if (close < 2)
            return false;

        const auto after = host.substring (close + 1);

        if (after.isNotEmpty() && ! (after.startsWithChar (':') && after.length() > 1 && after.substring (1).containsOnly ("0123456789")))
            return false;

        return host.substring (1, close).containsOnly ("0123456789abcdefABCDEF:.");
    }

    const auto colon = host.indexOfChar (':');

    if (colon >= 0)
    {
        const auto port = host.substring (colon + 1);

        if (port.isEmpty() || ! port.containsOnly ("0123456789"))
            return false;

        host = host.substring (0, colon);
    }

    if (host.isEmpty() || host.startsWithChar ('.') || host.startsWithChar ('-') || host.contains (".."))
        return false;

    return host.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-");
}

bool openLink (const juce::String& text)
{
    if (! isOpenableLink (text))
    {
        torva::support::log ("link: refused to open " + text.substring (0, 200).quoted());
        return false;
    }

    auto& processes = launched();
    std::erase_if (processes, [] (const auto& p) { return ! p->isRunning(); });

    auto process = std::make_unique<juce::ChildProcess>();

    if (! process->start (juce::StringArray { "xdg-open", text }, 0))
        return false;

    processes.push_back (std::move (process));
    return true;
}
} // namespace torva::editor
