/*
 * Drives the real transport against a scripted loopback server, against files, and against a TLS
 * server started from the openssl tool. A fetch gives back either the whole accepted body or an
 * empty string, so the tests rely on side evidence to tell the causes apart: the requests the
 * server recorded, the time that passed, or the TLS server's log. The time bounds are set so that
 * only the limit under test can explain the result.
 */
#include "processor/OnlineFetch.h"
#include "processor/OnlineLoopbackServer.h"
#include "support/MessageLoop.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace
{
using torva::test::LoopbackServer;
using Clock = std::chrono::steady_clock;

juce::URL urlOf (const LoopbackServer& server, const std::string& path)
{
    return juce::URL (juce::String (server.url (path)));
}

long long millisSince (Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - start).count();
}

// Each /hopN redirects to the hop below it, and /hop0 answers with the body. Starting at /hop5
// therefore takes five redirects and at /hop6 six, so one chain serves both sides of the limit.
void addRedirectChain (LoopbackServer& server, int length)
{
    for (int i = length; i > 0; --i)
    {
        LoopbackServer::Reply hop;
        hop.status = 302;
        // The target has no host or port, so the transport must resolve it against the address it
        // just fetched.
        hop.extraHeaders = "Location: /hop" + std::to_string (i - 1) + "\r\n";
        server.route ("/hop" + std::to_string (i), hop);
    }

    server.route ("/hop0", { 200, "arrived", {}, 0, false, false });
}

TEST (OnlineFetch, returnsTheBodyOnlyForAnAcceptedStatusWithinTheRedirectAndSizeLimits)
{
    LoopbackServer server;
    server.route ("/ok", { 200, "{\"latest\": \"1.0.7\"}", {}, 0, false, false });
    server.route ("/empty", { 200, "", {}, 0, false, false });
    server.route ("/missing", { 404, "not here, but a body", {}, 0, false, false });
    server.route ("/broken", { 500, "server error page", {}, 0, false, false });
    // The limit is inclusive: exactly maxReplyBytes come back whole. One byte more gives an empty
    // string, not a shortened body.
    server.route ("/full", { 200, std::string ((size_t) torva::online::maxReplyBytes, 'a'), {}, 0, false, false });
    server.route ("/over", { 200, std::string ((size_t) torva::online::maxReplyBytes + 1, 'a'), {}, 0, false, false });
    addRedirectChain (server, 6);

    struct Case
    {
        const char* what;
        std::string path;
        juce::String expected;
    };

    const std::vector<Case> cases {
        { "200 with a body", "/ok", "{\"latest\": \"1.0.7\"}" },
        { "200 without a body", "/empty", "" },
        { "404 with a body", "/missing", "" },
        { "500 with a body", "/broken", "" },
        { "five redirects", "/hop5", "arrived" },
        { "six redirects", "/hop6", "" },
        { "a body of exactly the limit", "/full", juce::String::repeatedString ("a", torva::online::maxReplyBytes) },
        { "a body one byte over the limit", "/over", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (torva::online::defaultFetch (urlOf (server, c.path), {}, 5000), c.expected) << c.what;

    // The six-hop chain really was followed five times before giving up.
    int hops = 0;

    for (const auto& r : server.requests())
        hops += r.path.rfind ("/hop", 0) == 0 ? 1 : 0;

    // Starting at /hop5 makes one request and follows five redirects, six requests in all.
    // Starting at /hop6 also makes six, from /hop6 down to /hop1, and /hop0 is never asked for.
    EXPECT_EQ (hops, 5 + 1 + 6);
}

TEST (OnlineFetch, sendsItsUserAgentAndMakesAPostOnlyWhenThereIsABody)
{
    LoopbackServer server;
    server.route ("/manifest", { 200, "fine", {}, 0, false, false });

    const auto agentLine = "User-Agent: TORVA-52/1.0.6 (" + juce::SystemStats::getOperatingSystemName() + ")\r\n";
    // The accented letter takes two bytes, so the body has 16 characters but 17 bytes. A length
    // counted in characters would cut off the closing brace.
    const juce::String postBody (juce::CharPointer_UTF8 ("{\"name\": \"caf\xc3\xa9\"}"));

    ASSERT_EQ (torva::online::defaultFetch (urlOf (server, "/manifest?channel=stable"), {}, 5000), "fine");
    ASSERT_EQ (torva::online::defaultFetch (urlOf (server, "/manifest"), postBody, 5000), "fine");

    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 2u);

    const auto& get = requests[0];
    EXPECT_EQ (get.method, "GET");
    EXPECT_NE (get.head.find ("GET /manifest?channel=stable HTTP/1.1\r\n"), std::string::npos) << get.head;
    EXPECT_NE (get.head.find (agentLine.toStdString()), std::string::npos) << get.head;
    EXPECT_EQ (get.head.find ("Content-Type"), std::string::npos) << get.head;
    EXPECT_TRUE (get.body.empty());

    const auto& post = requests[1];
    EXPECT_EQ (post.method, "POST");
    // The two headers are searched for as one string, so this also fixes their order, with nothing
    // in between.
    EXPECT_NE (post.head.find ((agentLine + "Content-Type: application/json\r\n").toStdString()), std::string::npos) << post.head;
    EXPECT_EQ (post.body, std::string ("{\"name\": \"caf\xc3\xa9\"}")) << post.head;
    EXPECT_EQ (get.head.find ("curl/"), std::string::npos) << "the transport's own agent must not be sent";
}

TEST (OnlineFetch, aServerThatDripsBytesIsCutOffByTheOverallDeadline)
{
    // One byte every 4 ms is fast enough for the transport's stall limit, so
    // only the overall deadline can end these transfers.
    LoopbackServer server;
    // At 4 ms a byte, 20000 bytes need about 80 seconds, far longer than the deadline.
    server.route ("/dripBody", { 200, std::string (20000, 'x'), {}, 4, false, false });
    // The first flag makes the header drip as well. The body is never reached, so the deadline
    // must also cover the time before it.
    server.route ("/dripHead", { 200, "never complete", "X-Filler: " + std::string (20000, 'y') + "\r\n", 4, true, false });

    constexpr int deadlineMs = 1200;

    for (const auto* path : { "/dripBody", "/dripHead" })
    {
        const auto start = Clock::now();
        // The 5000 ms timeout is longer than the 1200 ms deadline, so it cannot be what ends the
        // transfer.
        EXPECT_EQ (torva::online::fetchWithin (urlOf (server, path), {}, 5000, torva::online::maxReplyBytes, deadlineMs), "") << path;
        const auto elapsed = millisSince (start);
        EXPECT_GE (elapsed, deadlineMs - 50) << path;
        EXPECT_LT (elapsed, deadlineMs + 1500) << path;
    }
}

TEST (OnlineFetch, aThreadAskedToExitCancelsItsTransfer)
{
    LoopbackServer server;
    server.route ("/hang", { 200, "", {}, 0, false, true });

    // The transfer has to run on a juce::Thread, because the request to exit belongs to the thread
    // that makes the fetch. The starting text of result tells a fetch that returned nothing from
    // one that never returned. result is a plain string, so read it only after the thread has
    // ended.
    struct Fetcher : juce::Thread
    {
        explicit Fetcher (juce::URL u) : juce::Thread ("fetcher"), url (std::move (u)) {}
        void run() override { result = torva::online::defaultFetch (url, {}, 5000); finished = true; }
        juce::URL url;
        juce::String result { "untouched" };
        std::atomic<bool> finished { false };
    };

    Fetcher fetcher (urlOf (server, "/hang"));
    fetcher.startThread();

    // Waits for the connection so that the request to exit arrives during the transfer and not
    // before it.
    ASSERT_TRUE (torva::test::waitUntil ([&server] { return server.connections() > 0; }))
        << "the fetch never connected to the server";

    const auto start = Clock::now();
    fetcher.signalThreadShouldExit();
    ASSERT_TRUE (fetcher.waitForThreadToExit (3000));
    // Well under the 5000 ms timeout, so a transfer that merely timed out would not pass.
    EXPECT_LT (millisSince (start), 1500);
    EXPECT_TRUE (fetcher.finished.load());
    EXPECT_EQ (fetcher.result, "");
}

TEST (OnlineFetch, aFileUrlReadsOnlyARegularFileWithinTheLimit)
{
    const auto folder = torva::test::home().getChildFile ("fetch");
    ASSERT_TRUE (folder.createDirectory());
    const auto manifest = folder.getChildFile ("manifest.json");
    const auto huge = folder.getChildFile ("huge.json");
    ASSERT_TRUE (manifest.replaceWithText ("{\"product\": \"TORVA-52\"}"));
    ASSERT_TRUE (huge.replaceWithText (juce::String::repeatedString ("z", torva::online::maxReplyBytes + 1)));

    struct Case
    {
        const char* what;
        juce::File file;
        juce::String expected;
    };

    // A missing file, a folder and a file that is too large all give the same empty string as a
    // failed download, so a caller cannot tell them apart.
    const std::vector<Case> cases {
        { "an existing file", manifest, "{\"product\": \"TORVA-52\"}" },
        { "a missing file", folder.getChildFile ("absent.json"), "" },
        { "a folder", folder, "" },
        { "a file over the limit", huge, "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (torva::online::defaultFetch (juce::URL (c.file), {}, 5000), c.expected) << c.what;
}

TEST (OnlineFetch, refusesAnHttpsServerWithAnUntrustedCertificate)
{
    const auto openssl = juce::File ("/usr/bin/openssl");

    if (! openssl.existsAsFile())
        GTEST_SKIP() << "openssl is not installed";

    const auto folder = torva::test::home().getChildFile ("tls");
    ASSERT_TRUE (folder.createDirectory());
    const auto key = folder.getChildFile ("key.pem").getFullPathName();
    const auto cert = folder.getChildFile ("cert.pem").getFullPathName();

    juce::ChildProcess make;
    ASSERT_TRUE (make.start (juce::StringArray { openssl.getFullPathName(), "req", "-x509", "-newkey", "rsa:2048",
                                                 "-nodes", "-keyout", key, "-out", cert, "-days", "1",
                                                 "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1" }));
    // Reads until the tool closes its output, so it has finished its work before the exit code is
    // asked for.
    make.readAllProcessOutput();
    ASSERT_EQ (make.getExitCode(), 0u);

    // The server picks its own port (0) and names it once it listens, so no
    // other process can take the port in between.
    juce::ChildProcess tls;
    // With -www the server answers a request with a status page, so an accepted certificate would
    // give a reply that is not empty. With -msg it logs the handshake, which is where ClientHello
    // comes from.
    ASSERT_TRUE (tls.start (juce::StringArray { openssl.getFullPathName(), "s_server", "-accept", "127.0.0.1:0",
                                                "-cert", cert, "-key", key, "-www", "-msg" }));

    // Ends the server if a line never comes, so that a read cannot block for ever.
    std::promise<void> finished;
    // Killing the server closes its output, which ends a blocked read and lets the test go on to
    // report the failure.
    std::thread watchdog ([&tls, done = finished.get_future()]
    {
        if (done.wait_for (std::chrono::seconds (60)) != std::future_status::ready)
            tls.kill();
    });

    juce::String log;
    // Looks at the text already logged before it reads more, and reads one byte at a time so that
    // it does not wait for a full buffer. If the output ends first, the last test of the condition
    // gives the result.
    const auto readUntil = [&tls, &log] (auto&& found)
    {
        char c = 0;

        while (! found() && tls.readProcessOutput (&c, 1) == 1)
            log += juce::String::charToString (static_cast<juce::juce_wchar> (static_cast<unsigned char> (c)));

        return found();
    };

    const auto acceptLine = [&log] { return log.fromFirstOccurrenceOf ("ACCEPT 127.0.0.1:", false, false); };
    // Waits for the end of the line, because a port read too early could be cut short, such as 45
    // from 45123.
    const auto listening = readUntil ([&] { return acceptLine().containsChar ('\n'); });
    const auto port = acceptLine().getIntValue();

    const auto reply = listening && port > 0
                           ? torva::online::defaultFetch (juce::URL ("https://127.0.0.1:" + juce::String (port) + "/"), {}, 5000)
                           : juce::String ("not started");
    // Has to follow the fetch, since the server logs a ClientHello only after a client has
    // connected.
    const auto spokeTls = listening && readUntil ([&log] { return log.contains ("ClientHello"); });

    finished.set_value();
    // The thread must be joined before the first assertion that can leave the test, because
    // destroying a thread that is still joinable ends the whole program.
    watchdog.join();
    tls.kill();

    ASSERT_TRUE (listening) << "the TLS test server did not start: " << log;
    EXPECT_EQ (reply, "");
    // The server was reached and spoke TLS: the empty reply is the client's
    // refusal of the certificate, not a dead server.
    EXPECT_TRUE (spokeTls) << log;
}
} // namespace
