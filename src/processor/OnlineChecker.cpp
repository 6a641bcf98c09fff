#include "processor/OnlineChecker.h"

#include "model/Settings.h"
#include "processor/Crypto.h"
#include "processor/OnlineFetch.h"
#include "processor/OnlineKey.h"

#include <limits>
#include <memory>
#include <vector>

namespace torva::online
{
namespace
{
constexpr juce::int64 throttleMs = 86400000;
constexpr int connectTimeoutMs = 5000;

// The framework's JSON parser recurses once per bracket; a reply of nothing
// but brackets would exhaust the thread's stack before any signature check.
constexpr int maxJsonNesting = 32;

bool nestingWithin (const juce::String& text, int maxDepth)
{
    int depth = 0;
    bool inString = false, escaped = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
        {
            inString = true;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > maxDepth)
                return false;
        }
        else if (c == ']' || c == '}')
        {
            --depth;
        }
    }

    return true;
}

// Leading blanks, an optional sign and digits; anything else ends the number
// and no digits read as 0. A number beyond the 64-bit range saturates and is
// flagged rather than overflowing.
struct LeadingInteger
{
    juce::int64 value = 0;
    bool outOfRange = false;
};

LeadingInteger leadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (p.isWhitespace())
        ++p;

    bool negative = false;

    if (*p == '+' || *p == '-')
        negative = p.getAndAdvance() == '-';

    constexpr auto limit = std::numeric_limits<juce::int64>::max();
    LeadingInteger result;

    for (; *p >= '0' && *p <= '9'; ++p)
    {
        const auto digit = (juce::int64) (*p - '0');

        if (result.value > (limit - digit) / 10)
        {
            result.value = limit;
            result.outOfRange = true;
        }
        else
        {
            result.value = result.value * 10 + digit;
        }
    }

    if (negative)
        result.value = -result.value;

    return result;
}

// A version piece of twenty nines is still "large".
juce::int64 versionNumber (const juce::String& piece)
{
    return leadingInteger (piece).value;
}

// A stamp out of range reads as 0, so a corrupt value makes the check due
// rather than blocking it for ever.
juce::int64 readStamp (const juce::String& text)
{
    const auto stamp = leadingInteger (text);
    return stamp.outOfRange ? 0 : stamp.value;
}

juce::StringArray splitAtDots (const juce::String& text)
{
    juce::StringArray pieces;
    int start = 0;

    for (;;)
    {
        const auto dot = text.indexOfChar (start, '.');

        if (dot < 0)
        {
            pieces.add (text.substring (start));
            return pieces;
        }

        pieces.add (text.substring (start, dot));
        start = dot + 1;
    }
}

class Job final : public juce::Thread
{
public:
    explicit Job (std::function<void()> workToRun)
        : juce::Thread (juce::String ("TORVA-52") + " online"), work (std::move (workToRun))
    {
    }

    // Never killed: a running job is asked to stop and waited for.
    ~Job() override
    {
        signalThreadShouldExit();
        waitForThreadToExit (-1);
    }

    void run() override { work(); }

private:
    std::function<void()> work;
};

struct JobSlot
{
    std::mutex jobsLock;
    std::unique_ptr<Job> updateJob;
    std::vector<std::unique_ptr<Job>> setAside;

    void deleteFinishedSetAside()
    {
        std::erase_if (setAside, [] (const auto& job) { return ! job->isThreadRunning(); });
    }
};

// Constructed after the checker and the settings object's statics, so it is
// destroyed before them: a job still running at process exit is waited for
// while everything it uses still exists.
JobSlot& jobSlot()
{
    UpdateChecker::instance();
    static const bool settingsCreated = [] { const torva::settings::ScopedUse touch; return true; }();
    juce::ignoreUnused (settingsCreated);
    static JobSlot slot;
    return slot;
}

bool startJob (std::unique_ptr<Job>& slot, std::function<void()> work)
{
    auto& s = jobSlot();
    const std::lock_guard<std::mutex> lock (s.jobsLock);
    s.deleteFinishedSetAside();

    if (slot != nullptr && slot->isThreadRunning())
        return false;

    if (slot != nullptr)
        slot->waitForThreadToExit (100);

    slot = std::make_unique<Job> (std::move (work));
    slot->startThread (juce::Thread::Priority::normal);
    return true;
}
} // namespace

bool isNewerVersion (const juce::String& latest, const juce::String& current)
{
    if (latest.isEmpty())
        return false;

    const auto a = splitAtDots (latest.trim());
    const auto b = splitAtDots (current.trim());

    for (int i = 0; i < juce::jmax (a.size(), b.size()); ++i)
    {
        const auto x = i < a.size() ? versionNumber (a[i]) : 0;
        const auto y = i < b.size() ? versionNumber (b[i]) : 0;

        if (x != y)
            return x > y;
    }

    return false;
}

bool checkIsRecent (const juce::String& storedStamp, juce::int64 now)
{
    // Written as "stamp >= now - (24 h - 1 ms)" so that no stored value can
    // overflow the subtraction.
    return readStamp (storedStamp) >= now - (throttleMs - 1);
}

bool isAllowedUpdateUrl (const juce::String& text)
{
    // Parsed by hand: the framework's URL takes the first path segment of
    // "https:///path" for a host.
    const auto trimmed = text.trim();
    const juce::String scheme ("https://");

    if (! trimmed.startsWithIgnoreCase (scheme))
        return false;

    const auto rest = trimmed.substring (scheme.length());
    const auto end = rest.indexOfAnyOf ("/?#");
    const auto authority = end < 0 ? rest : rest.substring (0, end);
    const auto host = authority.containsChar (':') ? authority.upToLastOccurrenceOf (":", false, false) : authority;

    // No user part: "https://trusted.example@elsewhere/" goes elsewhere.
    return host.isNotEmpty() && ! authority.containsChar ('@') && ! rest.containsAnyOf (" \t\r\n\\");
}

UpdateChecker& UpdateChecker::instance()
{
    static UpdateChecker checker;
    return checker;
}

UpdateChecker::UpdateChecker()
    : fetch (defaultFetch), updateKey (builtInPublicKeyText())
{
}

UpdateChecker::~UpdateChecker() = default;

void UpdateChecker::checkIfDue()
{
    {
        const torva::settings::ScopedUse settings;

        if (! settings->getBoolValue ("checkForUpdates", true))
            return;
    }

    if (checkedThisSession.exchange (true))
        return;

    startJob (jobSlot().updateJob, [this] {
        if (runCheck (false))
            postChangeMessage();
    });
}

void UpdateChecker::checkNow()
{
    startJob (jobSlot().updateJob, [this] {
        runCheck (true);
        postChangeMessage();
    });
}

bool UpdateChecker::currentHasUpdate()
{
    const std::lock_guard<std::mutex> lock (infoLock);
    return hasUpdate;
}

bool UpdateChecker::fail()
{
    status.exchange (failed);
    return currentHasUpdate();
}

void UpdateChecker::postChangeMessage()
{
    juce::MessageManager::callAsync ([this] { sendChangeMessage(); });
}

bool UpdateChecker::runCheck (bool force)
{
    juce::String urlText;
    juce::RSAKey key = updateKey;

    {
        if (juce::Thread::currentThreadShouldExit())
            return currentHasUpdate();

        // Held only for these few reads and the one write: shutdown waits for
        // it before it releases the settings object.
        const torva::settings::ScopedUse settings;
        const auto now = juce::Time::currentTimeMillis();

        if (! force && checkIsRecent (settings->getValue ("lastUpdateCheck", "0"), now))
            return currentHasUpdate();

        settings->setValue ("lastUpdateCheck", juce::String (now));
        settings->saveIfNeeded();

        urlText = settings->getValue ("updateUrl", builtInUpdateUrl());

        if (settings->containsKey ("updatePublicKey"))
            key = juce::RSAKey (settings->getValue ("updatePublicKey"));
    }

    if (! isAllowedUpdateUrl (urlText))
        return fail();

    const auto reply = fetch ? fetch (juce::URL (urlText.trim()), {}, connectTimeoutMs) : juce::String();

    // Cut short by stopJobs: nothing was learnt, so nothing changes.
    if (reply.isEmpty() && juce::Thread::currentThreadShouldExit())
        return currentHasUpdate();

    if (reply.isEmpty() || reply.length() > maxReplyBytes || ! nestingWithin (reply, maxJsonNesting))
        return fail();

    const auto manifest = juce::JSON::parse (reply);

    if (! manifest.isObject() || ! torva::crypto::verify (manifest, key)
        || manifest.getProperty ("product", {}).toString() != "TORVA-52")
        return fail();

    UpdateInfo fresh;
    fresh.latest = manifest.getProperty ("latest", {}).toString();
    fresh.released = manifest.getProperty ("released", {}).toString();
    fresh.download = manifest.getProperty ("download", {}).getProperty ("linux", {}).toString();
    fresh.critical = static_cast<bool> (manifest.getProperty ("critical", false));

    if (const auto* notes = manifest.getProperty ("notes", {}).getArray())
        for (const auto& note : *notes)
            fresh.notes.add (note.toString());

    const bool newer = isNewerVersion (fresh.latest, currentVersion);

    {
        const std::lock_guard<std::mutex> lock (infoLock);
        hasUpdate = newer;
        info = newer ? fresh : UpdateInfo {};
    }

    status.exchange (newer ? available : upToDate);
    return newer;
}

void stopJobs()
{
    auto& s = jobSlot();
    const std::lock_guard<std::mutex> lock (s.jobsLock);
    s.deleteFinishedSetAside();

    if (s.updateJob == nullptr)
        return;

    s.updateJob->signalThreadShouldExit();

    if (! s.updateJob->waitForThreadToExit (stopWaitMs))
        s.setAside.push_back (std::move (s.updateJob));

    s.updateJob.reset();
}

bool anyJobRunning()
{
    auto& s = jobSlot();
    const std::lock_guard<std::mutex> lock (s.jobsLock);

    if (s.updateJob != nullptr && s.updateJob->isThreadRunning())
        return true;

    for (const auto& job : s.setAside)
        if (job->isThreadRunning())
            return true;

    return false;
}
} // namespace torva::online
