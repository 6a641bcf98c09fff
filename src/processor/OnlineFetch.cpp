#include "processor/OnlineFetch.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

namespace torva::online
{
namespace
{
constexpr int supervisionStepMs = 20;

juce::String agentHeaders (bool isPost)
{
    juce::String headers = "User-Agent: " + userAgent();

    if (isPost)
        headers << "\r\nContent-Type: application/json";

    return headers;
}

// A FIFO or a device would block a read for ever; only regular files are
// read, and never more than the limit allows.
juce::String readLocalFile (const juce::File& file, int maxBytes)
{
    std::error_code error;

    if (! std::filesystem::is_regular_file (file.getFullPathName().toStdString(), error) || error)
        return {};

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return {};

    juce::MemoryBlock data;

    if (in.readIntoMemoryBlock (data, (ssize_t) maxBytes + 1) > (size_t) maxBytes)
        return {};

    return data.toString();
}

// State shared between the thread that performs the transfer and the caller
// that supervises it. The stream's cancel() is the framework's way to stop a
// transfer from another thread; the stream itself outlives both.
struct Transfer
{
    Transfer (const juce::URL& url, bool isPost) : stream (url, isPost) {}

    juce::WebInputStream stream;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::atomic<bool> stopRequested { false };
    juce::MemoryBlock reply;
    bool succeeded = false;
};

void perform (Transfer& t, int maxBytes)
{
    bool ok = t.stream.connect (nullptr);

    if (ok)
    {
        const auto status = t.stream.getStatusCode();
        ok = status == 200 || status == 0;
    }

    char buffer[4096];

    while (ok && ! t.stopRequested.load())
    {
        const auto n = t.stream.read (buffer, (int) sizeof (buffer));

        if (n <= 0)
            break;

        t.reply.append (buffer, (size_t) n);
        ok = t.reply.getSize() <= (size_t) maxBytes;
    }

    // A cancelled, stalled or cut transfer leaves the stream in error; half a
    // reply is no reply.
    ok = ok && ! t.stopRequested.load() && ! t.stream.isError();

    const std::lock_guard<std::mutex> lock (t.mutex);
    t.succeeded = ok;
    t.done = true;
    t.finished.notify_all();
}
} // namespace

juce::String userAgent()
{
    return juce::String ("TORVA-52") + "/" + TORVA_VERSION_STRING
         + " (" + juce::SystemStats::getOperatingSystemName() + ")";
}

juce::String defaultFetch (const juce::URL& url, const juce::String& body, int timeoutMs)
{
    return fetchWithin (url, body, timeoutMs, maxReplyBytes, fetchDeadlineMs);
}

juce::String fetchWithin (const juce::URL& url, const juce::String& body, int timeoutMs,
                          int maxBytes, int deadlineMs)
{
    if (url.isLocalFile())
        return readLocalFile (url.getLocalFile(), maxBytes);

    const bool isPost = body.isNotEmpty();
    Transfer transfer (isPost ? url.withPOSTData (body) : url, isPost);
    transfer.stream.withExtraHeaders (agentHeaders (isPost));
    transfer.stream.withNumRedirectsToFollow (maxRedirects);

    if (timeoutMs != 0)
        transfer.stream.withConnectionTimeout (timeoutMs);

    // The transfer runs on a helper so that this thread can watch the
    // deadline and a stop request: the framework's transport blocks inside
    // connect() and read() without a way to give up on its own.
    std::thread worker;

    try
    {
        worker = std::thread ([&transfer, maxBytes] { perform (transfer, maxBytes); });
    }
    catch (const std::system_error&)
    {
        return {};
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (deadlineMs);

    {
        std::unique_lock<std::mutex> lock (transfer.mutex);

        while (! transfer.done)
        {
            transfer.finished.wait_for (lock, std::chrono::milliseconds (supervisionStepMs));

            if (! transfer.done && ! transfer.stopRequested.load()
                && (std::chrono::steady_clock::now() >= deadline || juce::Thread::currentThreadShouldExit()))
            {
                transfer.stopRequested = true;
                lock.unlock();
                transfer.stream.cancel();
                lock.lock();
            }
        }
    }

    worker.join();

    if (! transfer.succeeded)
        return {};

    return transfer.reply.toString();
}
} // namespace torva::online
