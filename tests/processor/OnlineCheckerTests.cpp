/*
 * Runs update checks with a replaced transport: a manifest signed with a test key goes in as the
 * reply, and the status, the stored result, the saved stamp and the change messages are examined.
 * The checker is one shared instance and the settings outlive a test, so the fixture resets both
 * before a test and stops the jobs after it. Tests call runCheck directly when they need the
 * outcome at once. They use checkIfDue or checkNow and pump the message loop when the background
 * job and its announcement matter. Two plain tests pin down the version comparison and the
 * throttle limits.
 */
#include "model/Settings.h"
#include "processor/Crypto.h"
#include "processor/OnlineChecker.h"
#include "processor/OnlineFetch.h"
#include "processor/OnlineKey.h"
#include "processor/OnlineLoopbackServer.h"
#include "processor/OnlineTestKeys.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>

namespace
{
using torva::online::UpdateChecker;
using torva::test::manifestOf;
using torva::test::signedCopy;
using torva::test::testKeys;
using Clock = std::chrono::steady_clock;

// The fake transport never connects to this address. It only has to pass the checker's address
// rules and come back unchanged in lastUrl.
constexpr const char* configuredUrl = "https://127.0.0.1:9/updates/torva-52.json";

juce::var manifest (const juce::String& latest, const juce::String& product = "TORVA-52")
{
    // The number among the notes is deliberate: a later test expects it to come out as the text
    // 42.
    juce::Array<juce::var> notes { juce::var ("Faster meters"), juce::var (42) };
    return manifestOf ({ { "product", product },
                         { "latest", latest },
                         { "released", "2026-12-01" },
                         { "critical", true },
                         { "download", manifestOf ({ { "mac", "https://example.invalid/mac" },
                                                     { "linux", "https://example.invalid/linux" } }) },
                         { "notes", notes } });
}

juce::String signedText (const juce::var& obj)
{
    // The signature is made over the finished object, so a value changed after this point no
    // longer matches it.
    return torva::crypto::oneLineJson (signedCopy (obj, testKeys().privateKey));
}

void setSetting (const juce::String& key, const juce::var& value)
{
    // The settings are held only until the end of this function, so a check started next can open
    // them itself.
    const torva::settings::ScopedUse settings;
    settings->setValue (key, value);
    settings->saveIfNeeded();
}

juce::String setting (const juce::String& key)
{
    const torva::settings::ScopedUse settings;
    // The marker tells a key that is missing from one that is stored as empty text.
    return settings->getValue (key, "<absent>");
}

using torva::test::pumpUntil;

/** A transport held shut until the test opens it; a test that fails before
    it opens lets it go after a while, so that no job hangs the run. */
void gateWait (std::condition_variable& gate, std::unique_lock<std::mutex>& lock, const bool& open)
{
    // The caller must hold the mutex that guards open. The condition is tested before the first
    // sleep, so a gate opened early is not missed. After the time limit the wait simply ends, even
    // though open is still false.
    gate.wait_for (lock, std::chrono::seconds (60), [&open] { return open; });
}

// The count needs no atomic: change messages are delivered on the message thread, which is the
// thread the tests pump and read it on.
struct MessageCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// A replaceable transport that serves a fixed reply and records each call,
// including the stamp the settings held at that moment.
struct FakeServer
{
    juce::String reply;
    std::atomic<int> calls { 0 };
    // These are plain fields, written by whichever thread runs the check. Read them only after
    // runCheck has returned or the job has ended; calls is the one member to poll while a job
    // runs.
    juce::String lastUrl, lastBody, stampAtFetch;
    int lastTimeout = 0;

    void install()
    {
        UpdateChecker::instance().fetch = [this] (const juce::URL& url, const juce::String& body, int timeoutMs) {
            lastUrl = url.toString (true);
            lastBody = body;
            lastTimeout = timeoutMs;
            stampAtFetch = setting ("lastUpdateCheck");
            // Counted after the fields above are written, so whoever sees the new count also sees
            // the values that belong to it.
            ++calls;
            return reply;
        };
    }
};

class UpdateCheck : public ::testing::Test
{
protected:
    // Every test starts from a fresh checker state, so the tests also hold
    // when a whole test binary runs in one process.
    void SetUp() override
    {
        auto& checker = UpdateChecker::instance();
        {
            // hasUpdate and info form one result under this lock and are reset together, so no
            // reader can see one without the other.
            const std::lock_guard<std::mutex> lock (checker.infoLock);
            checker.hasUpdate = false;
            checker.info = {};
        }
        checker.status = torva::online::idle;
        // Left set by an earlier test, this flag would keep checkIfDue from starting anything.
        checker.checkedThisSession = false;

        {
            const torva::settings::ScopedUse settings;
            // With no stamp a check is due, and with no checkForUpdates entry the automatic check
            // counts as switched on. Some tests call checkIfDue with just these defaults.
            settings->removeValue ("lastUpdateCheck");
            settings->removeValue ("checkForUpdates");
            settings->saveIfNeeded();
        }

        setSetting ("updateUrl", configuredUrl);
        // Takes the place of the built-in key, so that manifests from signedText verify.
        setSetting ("updatePublicKey", testKeys().publicText);
        server.install();
    }

    void TearDown() override
    {
        auto& checker = UpdateChecker::instance();
        // Comes first because a running job still calls fetch, which refers to objects owned by
        // the test, and could still post a message.
        torva::online::stopJobs();
        checker.removeChangeListener (&messages);

        // Deliver what the last job posted now, to nobody.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        // A message left pending in the shared checker could otherwise reach the listener of the
        // next test.
        checker.dispatchPendingMessages();
        checker.fetch = nullptr;
    }

    struct Seen
    {
        bool hasUpdate;
        torva::online::UpdateInfo info;
    };

    // Copies both members under one lock, so the pair comes from the same check even if a job is
    // running.
    static Seen seen()
    {
        auto& checker = UpdateChecker::instance();
        const std::lock_guard<std::mutex> lock (checker.infoLock);
        return { checker.hasUpdate, checker.info };
    }

    // Keeps the message loop turning while it waits and gives false after ten seconds, so callers
    // assert on the result.
    static bool waitForJobs() { return pumpUntil ([] { return ! torva::online::anyJobRunning(); }, 10000); }

    FakeServer server;
    MessageCounter messages;
};

TEST (UpdateVersionRule, comparesDotSeparatedNumbersAgainstTheRunningVersion)
{
    struct Case
    {
        const char* latest;
        bool newer;
    };

    const std::vector<Case> cases {
        { "1.0.10", true }, { "1.0.6.0", false }, { "1.1", true }, { "2", true }, { " 1.0.7 ", true },
        { "1.0.7-beta", true }, { "v1.0.7", false }, { "1..7", true }, { "1.0.6", false }, { "1.0.5", false },
        { "0.9.99", false }, { "1.0.6.", false }, { "1.0.6.1", true },
        { "01.00.07", true }, { "1.0.06", false }, { "001", false },
        { "+1.0.7", true }, { "-2", false }, { "1.0.+7", true }, { "1.0.-7", false }, { "1.0. 7", true },
        { "", false }, { "   ", false }, { ".", false }, { "beta", false },
        { "99999999999999999999999999", true }, { "1.0.99999999999999999999999", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (torva::online::isNewerVersion (c.latest, "1.0.6"), c.newer) << "'" << c.latest << "'";

    // Here the running version is the longer one: the missing fourth part of 1.0.6 is 0 and loses
    // to 1. The second line shows that spaces around the running version are ignored too.
    EXPECT_FALSE (torva::online::isNewerVersion ("1.0.6", "1.0.6.1"));
    EXPECT_TRUE (torva::online::isNewerVersion ("1.0.6.1", " 1.0.6"));
}

TEST (UpdateThrottle, aCheckIsRecentForExactlyTwentyFourHoursAfterItsStamp)
{
    // A fixed time instead of the clock lets the cases sit exactly one millisecond either side of
    // the limit.
    constexpr juce::int64 now = 1765900000000;

    struct Case
    {
        juce::String stamp;
        bool recent;
    };

    // Twenty-four hours are 86400000 ms: an age of 86399999 is recent and 86400000 is not. A stamp
    // in the future counts as recent. The lowest 64-bit value is there because subtracting it from
    // now overflows, and the wrapped result would look recent. Text without a usable number makes
    // the check due.
    const std::vector<Case> cases {
        { juce::String (now), true },
        { juce::String (now - 86399999), true },
        { juce::String (now - 86400000), false },
        { juce::String (now + 3600000), true },
        { "9223372036854775807", true },
        { "-9223372036854775808", false },
        { "0", false },
        { "", false },
        { "not a number", false },
        { "99999999999999999999999", false },
        { " " + juce::String (now), true },
        { juce::String (now) + "junk", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (torva::online::checkIsRecent (c.stamp, now), c.recent) << "'" << c.stamp << "'";
}

TEST_F (UpdateCheck, anAutomaticCheckWithinTheThrottleTouchesNeitherNetworkNorSettings)
{
    // One second old, far inside the twenty-four hours.
    const auto recent = juce::String (juce::Time::currentTimeMillis() - 1000);
    setSetting ("lastUpdateCheck", recent);
    server.reply = signedText (manifest ("1.0.7"));

    EXPECT_FALSE (UpdateChecker::instance().runCheck (false));
    EXPECT_EQ (server.calls.load(), 0);
    EXPECT_EQ (setting ("lastUpdateCheck"), recent);
    EXPECT_EQ (UpdateChecker::instance().status.load(), torva::online::idle);

    // A forced check ignores the stamp and stores a new one before fetching.
    const auto before = juce::Time::currentTimeMillis();
    EXPECT_TRUE (UpdateChecker::instance().runCheck (true));
    EXPECT_EQ (server.calls.load(), 1);
    // The fake reads the setting from inside the fetch, so a value this new shows that the stamp
    // was stored before the call.
    EXPECT_GE (server.stampAtFetch.getLargeIntValue(), before);
    EXPECT_EQ (server.lastUrl, configuredUrl);
    EXPECT_EQ (server.lastBody, "");
    EXPECT_EQ (server.lastTimeout, 5000);

    // A failed attempt still counts: the stamp went in before the fetch.
    server.reply = "";
    // A stamp of 0 is long past, so the unforced check below is due. It fails, and the one after
    // it is held back by the stamp the failed attempt stored.
    setSetting ("lastUpdateCheck", "0");
    EXPECT_TRUE (UpdateChecker::instance().runCheck (false));
    EXPECT_EQ (UpdateChecker::instance().status.load(), torva::online::failed);
    EXPECT_EQ (server.calls.load(), 2);
    EXPECT_EQ (server.stampAtFetch, setting ("lastUpdateCheck"));
    EXPECT_NE (server.stampAtFetch, "0");
    UpdateChecker::instance().runCheck (false);
    EXPECT_EQ (server.calls.load(), 2);
}

TEST_F (UpdateCheck, eachOutcomeSetsTheStatusAndOnlyAVerifiedManifestChangesTheResult)
{
    // Signed as 1.0.9 and then changed to 1.0.8, so the signature no longer fits. Both are newer
    // than the running version, so if the change were accepted it would show as 1.0.8 in the
    // stored result.
    auto badSig = juce::JSON::parse (signedText (manifest ("1.0.9")));
    badSig.getDynamicObject()->setProperty ("latest", "1.0.8");

    // The notes have the wrong type here, text instead of a list, and must end up as an empty list
    // without failing the check.
    auto noExtras = manifestOf ({ { "product", "TORVA-52" }, { "latest", "1.0.8" }, { "notes", "not a list" } });

    struct Step
    {
        const char* what;
        juce::String reply;
        int status;
        bool hasUpdate;
        const char* latest; // of the stored info
    };

    using namespace torva::online;
    // The order matters, because each step starts from the result the previous one stored. After
    // 1.0.7 is found, the failed steps must leave it in place, and only a verified manifest that
    // is not newer clears it. The first step fails with nothing stored, so there is nothing to
    // keep. The deeply nested reply must end as an ordinary failure and not exhaust the stack.
    const std::vector<Step> steps {
        { "no reply", "", failed, false, "" },
        { "a newer version", signedText (manifest ("1.0.7")), available, true, "1.0.7" },
        { "a changed signed value", torva::crypto::oneLineJson (badSig), failed, true, "1.0.7" },
        { "not JSON", "<html>maintenance</html>", failed, true, "1.0.7" },
        { "a JSON array", "[1, 2, 3]", failed, true, "1.0.7" },
        { "another product by letter case", signedText (manifest ("1.0.9", "torva-52")), failed, true, "1.0.7" },
        { "a deeply nested reply", juce::String::repeatedString ("[", 60000), failed, true, "1.0.7" },
        { "the running version", signedText (manifest ("1.0.6")), upToDate, false, "" },
        { "a newer version again", signedText (manifest ("1.1")), available, true, "1.1" },
        { "an empty latest", signedText (manifest ("")), upToDate, false, "" },
        { "a manifest without download and notes", signedText (noExtras), available, true, "1.0.8" },
    };

    auto& checker = UpdateChecker::instance();

    for (const auto& step : steps)
    {
        server.reply = step.reply;
        const auto callsBefore = server.calls.load();

        // The return value says whether a newer version is known, not whether this check
        // succeeded: a failed step after 1.0.7 still returns true.
        EXPECT_EQ (checker.runCheck (true), step.hasUpdate) << step.what;
        EXPECT_EQ (server.calls.load(), callsBefore + 1) << step.what;
        EXPECT_EQ (checker.status.load(), step.status) << step.what;

        const auto now = seen();
        EXPECT_EQ (now.hasUpdate, step.hasUpdate) << step.what;
        EXPECT_EQ (now.info.latest, step.latest) << step.what;
    }

    // The last verified manifest had no download member and no notes list.
    EXPECT_EQ (seen().info.download, "");
    EXPECT_TRUE (seen().info.notes.isEmpty());
    EXPECT_FALSE (seen().info.critical);

    server.reply = signedText (manifest ("1.2"));
    ASSERT_TRUE (checker.runCheck (true));
    const auto full = seen().info;
    EXPECT_EQ (full.released, "2026-12-01");
    // The manifest offers a mac and a linux address, and the linux one is expected here.
    EXPECT_EQ (full.download, "https://example.invalid/linux");
    EXPECT_EQ (full.notes.joinIntoString ("|"), "Faster meters|42");
    EXPECT_TRUE (full.critical);
}

TEST_F (UpdateCheck, anAddressThatIsNotHttpsWithAHostOrAKeyThatIsTooShortFailsTheCheck)
{
    server.reply = signedText (manifest ("1.0.7"));

    struct Case
    {
        const char* url;
        bool fetched;
    };

    // The refused forms include an address with a port but no host, one with a user name before
    // the host, and one with a space inside the path. White space around the address is trimmed
    // and the scheme may be in capitals, so those two are fetched.
    const std::vector<Case> cases {
        { "http://127.0.0.1:9/updates/torva-52.json", false },
        { "file:///tmp/torva-52.json", false },
        { "https:///updates/torva-52.json", false },
        { "ftp://example.invalid/x", false },
        { "not an address", false },
        { "https://:443/updates/torva-52.json", false },
        { "https://trusted.invalid@127.0.0.1:9/updates/torva-52.json", false },
        { "https://127.0.0.1:9/updates/torva 52.json", false },
        { "HTTPS://127.0.0.1:9/updates/torva-52.json", true },
        { " https://127.0.0.1:9/updates/torva-52.json\n", true },
        { configuredUrl, true },
    };

    auto& checker = UpdateChecker::instance();

    for (const auto& c : cases)
    {
        setSetting ("updateUrl", c.url);
        const auto callsBefore = server.calls.load();
        // Reset for each case, so that a status left by the previous one cannot pass for this
        // one's.
        checker.status = torva::online::idle;
        checker.runCheck (true);
        // A refused address must not reach the transport at all: the status alone would not tell a
        // refusal from a fetch that failed.
        EXPECT_EQ (server.calls.load() - callsBefore, c.fetched ? 1 : 0) << c.url;
        EXPECT_EQ (checker.status.load(), c.fetched ? torva::online::available : torva::online::failed) << c.url;
    }

    // A manifest correctly signed under a 1024-bit key is not trusted.
    setSetting ("updatePublicKey", testKeys (1024).publicText);
    server.reply = torva::crypto::oneLineJson (signedCopy (manifest ("1.3"), testKeys (1024).privateKey));
    checker.runCheck (true);
    EXPECT_EQ (checker.status.load(), torva::online::failed);
    // The last fetched case stored 1.0.7, so 1.3 here would mean that the short key had been
    // accepted.
    EXPECT_EQ (seen().info.latest, "1.0.7");
}

TEST_F (UpdateCheck, theBuiltInKeyAndAddressApplyWhenNothingIsConfigured)
{
    {
        // Undoes what SetUp configured. Both entries must be absent, not empty, for this test to
        // show the defaults.
        const torva::settings::ScopedUse settings;
        settings->removeValue ("updateUrl");
        settings->removeValue ("updatePublicKey");
        settings->saveIfNeeded();
    }

    // Signed with the test key, which is not the built-in one.
    server.reply = signedText (manifest ("1.0.7"));
    EXPECT_FALSE (UpdateChecker::instance().runCheck (true));
    EXPECT_EQ (UpdateChecker::instance().status.load(), torva::online::failed);
    EXPECT_EQ (server.lastUrl, torva::online::builtInUpdateUrl());
    EXPECT_TRUE (server.lastUrl.startsWith ("https://"));
    // The .invalid top-level domain is reserved and never resolves, so this address cannot reach a
    // real server.
    EXPECT_TRUE (juce::URL (server.lastUrl).getDomain().endsWith (".invalid"));
}

TEST_F (UpdateCheck, theAutomaticCheckStartsOncePerProcessAndOnlyWhenSwitchedOn)
{
    server.reply = signedText (manifest ("1.0.7"));
    auto& checker = UpdateChecker::instance();
    checker.addChangeListener (&messages);

    setSetting ("checkForUpdates", false);
    checker.checkIfDue();
    ASSERT_TRUE (waitForJobs());
    EXPECT_EQ (server.calls.load(), 0);
    // A check that is switched off must not use up the one start per process, or switching it on
    // later would do nothing until a restart.
    EXPECT_FALSE (checker.checkedThisSession.load());

    setSetting ("checkForUpdates", true);
    checker.checkIfDue();
    // This second call may come while the first job is still running, or before it has begun, and
    // must not start another.
    checker.checkIfDue();
    ASSERT_TRUE (waitForJobs());
    ASSERT_TRUE (pumpUntil ([this] { return messages.count > 0; }, 5000)) << "no change message arrived";
    // Goes on pumping after the first message, so that a second one would be counted too.
    pumpUntil ([] { return false; }, 100);

    EXPECT_EQ (server.calls.load(), 1);
    EXPECT_EQ (messages.count, 1) << "an automatic check that finds a newer version announces it";

    // A later editor in the same process starts nothing.
    checker.checkIfDue();
    ASSERT_TRUE (waitForJobs());
    EXPECT_EQ (server.calls.load(), 1);
}

TEST_F (UpdateCheck, onlyAManualCheckAnnouncesAnOutcomeThatIsNotANewerVersion)
{
    struct Case
    {
        const char* what;
        bool manual;
        juce::String reply;
        int messages;
    };

    // A reply with the running version and an empty reply give the two outcomes without news. Each
    // is tried both ways, so only the way the check was started can explain the difference in
    // messages.
    const std::vector<Case> cases {
        { "automatic, up to date", false, signedText (manifest ("1.0.6")), 0 },
        { "automatic, failed", false, "", 0 },
        { "manual, up to date", true, signedText (manifest ("1.0.6")), 1 },
        { "manual, failed", true, "", 1 },
    };

    auto& checker = UpdateChecker::instance();
    checker.addChangeListener (&messages);

    for (const auto& c : cases)
    {
        server.reply = c.reply;
        messages.count = 0;

        if (c.manual)
        {
            checker.checkNow();
        }
        else
        {
            // Each automatic run needs a due stamp and a fresh process flag.
            setSetting ("lastUpdateCheck", "0");
            checker.checkedThisSession = false;
            checker.checkIfDue();
        }

        ASSERT_TRUE (waitForJobs()) << c.what;
        // A message that should not come cannot be waited for, so the loop runs for a fixed time.
        // It has to run after the job has ended too, as a message posted by the job is delivered
        // later.
        pumpUntil ([] { return false; }, 150);
        EXPECT_EQ (messages.count, c.messages) << c.what;
    }
}

TEST_F (UpdateCheck, aManualCheckDuringTheAutomaticOneIsDropped)
{
    std::mutex gateLock;
    std::condition_variable gate;
    bool open = false;

    // Blocks inside the job until the gate opens, so the manual request below is sure to meet a
    // check in progress.
    UpdateChecker::instance().fetch = [&] (const juce::URL&, const juce::String&, int) {
        ++server.calls;
        std::unique_lock<std::mutex> lock (gateLock);
        gateWait (gate, lock, open);
        return signedText (manifest ("1.0.6"));
    };

    auto& checker = UpdateChecker::instance();
    checker.addChangeListener (&messages);
    checker.checkIfDue();
    ASSERT_TRUE (pumpUntil ([this] { return server.calls.load() == 1; }, 5000)) << "the check never called the server";

    // Must be dropped and not queued: a queued request would fetch once the gate opens and raise
    // the call count to 2.
    checker.checkNow();

    {
        // Changed under the mutex, so the job cannot test the flag, miss the change and then sleep
        // through the notification.
        const std::lock_guard<std::mutex> lock (gateLock);
        open = true;
    }
    gate.notify_all();

    ASSERT_TRUE (waitForJobs());
    pumpUntil ([] { return false; }, 150);

    EXPECT_EQ (server.calls.load(), 1);
    EXPECT_EQ (messages.count, 0) << "the automatic check found nothing new and the manual one never ran";
    EXPECT_EQ (checker.status.load(), torva::online::upToDate);

    // Once the automatic check has ended, a manual one runs and is announced.
    checker.checkNow();
    ASSERT_TRUE (waitForJobs());
    ASSERT_TRUE (pumpUntil ([this] { return messages.count == 1; }, 5000)) << "the manual check was not announced";
    EXPECT_EQ (server.calls.load(), 2);
}

TEST_F (UpdateCheck, aReplyOverTheSizeLimitFailsTheCheck)
{
    torva::test::LoopbackServer http;
    // Trailing spaces leave the JSON valid and the signature correct, so the size is the only
    // thing wrong with this reply.
    const auto padded = signedText (manifest ("1.0.7")) + juce::String::repeatedString (" ", torva::online::maxReplyBytes);
    http.route ("/updates/torva-52.json", { 200, padded.toStdString(), {}, 0, false, false });
    const juce::URL loopback (juce::String (http.url ("/updates/torva-52.json")));

    // The configured address must be https; the transport is pointed at the
    // plain loopback server instead.
    UpdateChecker::instance().fetch = [&] (const juce::URL&, const juce::String& body, int timeoutMs) {
        return torva::online::defaultFetch (loopback, body, timeoutMs);
    };

    EXPECT_FALSE (UpdateChecker::instance().runCheck (true));
    EXPECT_EQ (UpdateChecker::instance().status.load(), torva::online::failed);
    // One connection shows that the request really went out, so the failure comes from the reply
    // and not from a refused address.
    EXPECT_EQ (http.connections(), 1);
}

// Uses a second thread because the calling thread cannot judge for itself: locking a std::mutex it
// already holds is undefined, and a recursive lock would let its owner straight in.
bool lockIsFreeOnAnotherThread (const std::function<void()>& takeAndRelease)
{
    auto done = std::async (std::launch::async, takeAndRelease);
    // A free lock is taken at once; the deadline only bounds a deadlock.
    return done.wait_for (std::chrono::seconds (30)) == std::future_status::ready;
}

TEST_F (UpdateCheck, stoppingWhileAFetchHangsCancelsItAndLeavesNothingRunningOrLocked)
{
    torva::test::LoopbackServer http;
    // The last flag makes the server take the connection and then hang without completing a reply.
    http.route ("/updates/torva-52.json", { 200, "", {}, 0, false, true });
    const juce::URL loopback (juce::String (http.url ("/updates/torva-52.json")));

    UpdateChecker::instance().fetch = [&] (const juce::URL&, const juce::String& body, int timeoutMs) {
        return torva::online::defaultFetch (loopback, body, timeoutMs);
    };

    auto& checker = UpdateChecker::instance();
    checker.addChangeListener (&messages);
    checker.checkNow();
    // Stopping before the connection exists would only test a job that has not begun its transfer.
    ASSERT_TRUE (pumpUntil ([&] { return http.connections() == 1; }, 5000)) << "the check never connected to the server";
    ASSERT_TRUE (torva::online::anyJobRunning());

    const auto start = Clock::now();
    torva::online::stopJobs();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - start).count();

    // The checker gives the transport a timeout of 5000 ms, so a job that ended by timing out, not
    // by being cancelled, would exceed this bound.
    EXPECT_LT (elapsed, 2000) << "the cancelled transfer ends well inside the wait";
    // Also a condition for what follows: fetch is replaced below, which must not happen while a
    // job may be calling it.
    EXPECT_FALSE (torva::online::anyJobRunning());
    EXPECT_EQ (checker.status.load(), torva::online::idle) << "a cancelled check is not a failed one";
    EXPECT_TRUE (lockIsFreeOnAnotherThread ([&] { const std::lock_guard<std::mutex> l (checker.infoLock); }));
    EXPECT_TRUE (lockIsFreeOnAnotherThread ([] { const torva::settings::ScopedUse s; }));

    // The next request starts a new job.
    UpdateChecker::instance().fetch = [this] (const juce::URL&, const juce::String&, int) {
        ++server.calls;
        return signedText (manifest ("1.0.7"));
    };
    checker.checkNow();
    ASSERT_TRUE (waitForJobs());
    EXPECT_EQ (server.calls.load(), 1);
    EXPECT_EQ (checker.status.load(), torva::online::available);
}

TEST_F (UpdateCheck, aJobThatOutlivesTheWaitIsSetAsideNeverKilled)
{
    // A replaced transport that ignores the stop request and blocks longer
    // than stopJobs waits.
    std::mutex gateLock;
    std::condition_variable gate;
    bool open = false;
    std::atomic<bool> returned { false };

    UpdateChecker::instance().fetch = [&] (const juce::URL&, const juce::String&, int) {
        ++server.calls;
        std::unique_lock<std::mutex> lock (gateLock);
        gateWait (gate, lock, open);
        returned = true;
        return signedText (manifest ("1.0.7"));
    };

    auto& checker = UpdateChecker::instance();
    checker.checkNow();
    ASSERT_TRUE (pumpUntil ([this] { return server.calls.load() == 1; }, 5000)) << "the check never called the server";

    const auto start = Clock::now();
    torva::online::stopJobs();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - start).count();

    // The lower bound shows that a job is given the whole of stopWaitMs before it is set aside,
    // with 50 ms allowed for timer rounding. The upper one shows that stopJobs does not go on
    // waiting for it.
    EXPECT_GE (elapsed, torva::online::stopWaitMs - 50);
    EXPECT_LT (elapsed, torva::online::stopWaitMs + 1000);
    EXPECT_TRUE (torva::online::anyJobRunning()) << "set aside, still running, not killed";
    // The job is blocked inside the transport at this moment, so the settings must not be held
    // during a fetch. Otherwise whoever opened them next would wait as long as the server does.
    EXPECT_TRUE (lockIsFreeOnAnotherThread ([] { const torva::settings::ScopedUse s; }));

    {
        const std::lock_guard<std::mutex> lock (gateLock);
        open = true;
    }
    gate.notify_all();

    ASSERT_TRUE (waitForJobs());
    // Set after the gate wait, so it shows that the thread ran on to its own end.
    EXPECT_TRUE (returned.load());
    // The job finished its check after it was asked to stop; the reply came
    // back whole, so its verified result is kept.
    EXPECT_EQ (checker.status.load(), torva::online::available);
}
} // namespace
