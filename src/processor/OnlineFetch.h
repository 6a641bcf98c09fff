#pragma once

#include <juce_core/juce_core.h>

namespace torva::online
{
/** Largest reply body defaultFetch accepts; a manifest is a few hundred
    bytes, and anything longer is refused rather than held in memory. */
inline constexpr int maxReplyBytes = 65536;

/** Overall time defaultFetch allows one request, from the start to the last
    byte. The framework's transport only limits the connection and stalls, so
    a server that keeps sending a trickle would otherwise hold the thread. */
inline constexpr int fetchDeadlineMs = 15000;

/** Redirects followed before a request is given up. */
inline constexpr int maxRedirects = 5;

/** "TORVA-52/<version> (<system name>)": the User-Agent of every request. */
juce::String userAgent();

/** One HTTP(S) request, or the reading of a local file for a "file" URL.
    An empty body makes a GET; a non-empty one a POST of its UTF-8 bytes with
    "Content-Type: application/json". Returns the whole reply body, or an
    empty text on any failure: no connection, a status other than 200 (0 is
    accepted), more than 5 redirects, a certificate the system does not trust,
    a body over maxReplyBytes, the fetchDeadlineMs deadline passing, or the
    calling juce::Thread being asked to exit (checked every few milliseconds,
    which cancels the transfer). Blocks the calling thread; never the message
    thread. Keeps no state. */
juce::String defaultFetch (const juce::URL& url, const juce::String& body, int timeoutMs);

/** defaultFetch with its own size limit and overall deadline. */
juce::String fetchWithin (const juce::URL& url, const juce::String& body, int timeoutMs,
                          int maxBytes, int deadlineMs);
} // namespace torva::online
