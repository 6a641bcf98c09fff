/*
 * Answers HTTP requests from a table of canned replies, so that a client can be tried against
 * slow, silent or unknown pages without a network. The constructor binds and listens before it
 * starts the thread; serve() takes one connection at a time and hands it to answer(), which reads
 * one request, records it, looks up its path and sends the reply. The mutex guards the routes and
 * the recorded requests, which the server thread shares with the test's thread. Waits for incoming
 * data last 50 ms at a time, so that the stopping flag is soon noticed.
 */
#include "processor/OnlineLoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

namespace torva::test
{
namespace
{
bool sendAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return; without it SIGPIPE could end the whole test process.
        const auto n = ::send (fd, data, size, MSG_NOSIGNAL);

        if (n <= 0)
            return false;

        data += n;
        size -= (size_t) n;
    }

    return true;
}

std::string reasonFor (int status)
{
    switch (status)
    {
        case 200: return "OK";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default:  return "Status";
    }
}
} // namespace

LoopbackServer::LoopbackServer()
{
    listener = ::socket (AF_INET, SOCK_STREAM, 0);

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname() reads back below; if bind or
    // listen fails, boundPort stays 0.
    address.sin_port = 0;

    if (::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0
        && ::listen (listener, 16) == 0)
    {
        socklen_t length = sizeof (address);
        ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length);
        boundPort = ntohs (address.sin_port);
    }

    thread = std::thread ([this] { serve(); });
}

LoopbackServer::~LoopbackServer()
{
    // The flag must be set before the join, as serve() loops until it sees it. The listener is
    // closed only after the thread has ended, so the thread never polls a descriptor that has been
    // reused.
    stopping = true;
    ::shutdown (listener, SHUT_RDWR);
    thread.join();
    ::close (listener);
}

void LoopbackServer::route (const std::string& path, Reply reply)
{
    const std::lock_guard<std::mutex> lock (mutex);
    routes[path] = std::move (reply);
}

std::string LoopbackServer::url (const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string (boundPort) + path;
}

std::vector<LoopbackServer::Request> LoopbackServer::requests()
{
    // The caller gets a copy made under the lock, so it can walk the list while the server thread
    // appends.
    const std::lock_guard<std::mutex> lock (mutex);
    return received;
}

void LoopbackServer::serve()
{
    while (! stopping)
    {
        pollfd p { listener, POLLIN, 0 };

        if (::poll (&p, 1, 50) <= 0)
            continue;

        const auto fd = ::accept (listener, nullptr, nullptr);

        if (fd < 0)
            continue;

        // Counted before any byte is read, so a connection that never sends a whole request head
        // raises connections() but not requests().
        ++accepted;
        answer (fd);
        ::close (fd);
    }
}

void LoopbackServer::answer (int fd)
{
    std::string data;
    char buffer[4096];
    size_t headEnd = std::string::npos;
    size_t contentLength = 0;

    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (5);

    while (std::chrono::steady_clock::now() < giveUp && ! stopping)
    {
        // The 4 is the length of the blank-line mark "\r\n\r\n": a 60-byte head with a 10-byte
        // body is complete at 74 bytes.
        if (headEnd != std::string::npos && data.size() >= headEnd + 4 + contentLength)
            break;

        pollfd p { fd, POLLIN, 0 };

        if (::poll (&p, 1, 50) <= 0)
            continue;

        const auto n = ::recv (fd, buffer, sizeof (buffer), 0);

        if (n <= 0)
            return;

        data.append (buffer, (size_t) n);

        if (headEnd == std::string::npos && (headEnd = data.find ("\r\n\r\n")) != std::string::npos)
        {
            // Header names are case-insensitive ("Content-length" is common).
            auto head = data.substr (0, headEnd);
            std::transform (head.begin(), head.end(), head.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
            const auto at = head.find ("\r\ncontent-length:");

            // 17 is the length of "\r\ncontent-length:"; stoul skips the blank after it and stops
            // at the line end. The leading line break in the search keeps a name such as
            // "x-content-length" from matching.
            if (at != std::string::npos)
                contentLength = std::stoul (head.substr (at + 17));
        }
    }

    if (headEnd == std::string::npos)
        return;

    Request request;
    // The 2 keeps the line break of the last header, so every header line in head ends alike.
    request.head = data.substr (0, headEnd + 2);
    request.body = data.substr (headEnd + 4);
    const auto firstLine = request.head.substr (0, request.head.find ("\r\n"));
    request.method = firstLine.substr (0, firstLine.find (' '));
    // For "GET /a?x=1 HTTP/1.1" the method has 3 characters and the last blank is at 10, so the
    // target is the 10 - 3 - 1 = 6 characters "/a?x=1" and the path "/a".
    const auto target = firstLine.substr (request.method.size() + 1, firstLine.rfind (' ') - request.method.size() - 1);
    request.path = target.substr (0, target.find ('?'));

    Reply reply;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // Recorded before anything is sent, so a client that has its reply finds its request in
        // requests(). The reply is copied out, which frees the lock before a slow send.
        received.push_back (request);
        const auto found = routes.find (request.path);

        if (found != routes.end())
            reply = found->second;
        else
            reply = Reply { 404, "no such page", {}, 0, false, false };
    }

    if (reply.hang)
    {
        while (! stopping)
        {
            // Further bytes are read and dropped; recv() returning 0 or less means the client
            // closed or failed.
            pollfd p { fd, POLLIN, 0 };

            if (::poll (&p, 1, 50) > 0 && ::recv (fd, buffer, sizeof (buffer), 0) <= 0)
                return; // the client gave up
        }

        return;
    }

    const auto head = "HTTP/1.1 " + std::to_string (reply.status) + " " + reasonFor (reply.status) + "\r\n"
                    + "Content-Length: " + std::to_string (reply.body.size()) + "\r\n"
                    + "Connection: close\r\n" + reply.extraHeaders + "\r\n";

    // Waits after each byte, so 20 bytes at 10 ms take about 200 ms, and checks the stopping flag
    // before each one.
    const auto drip = [&] (const std::string& text)
    {
        for (const auto c : text)
        {
            if (stopping || ! sendAll (fd, &c, 1))
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (reply.dripIntervalMs));
        }

        return true;
    };

    if (reply.dripIntervalMs > 0 && reply.dripHeaders)
    {
        if (! drip (head))
            return;
    }
    else if (! sendAll (fd, head.data(), head.size()))
    {
        return;
    }

    if (reply.dripIntervalMs > 0)
        drip (reply.body);
    else
        sendAll (fd, reply.body.data(), reply.body.size());
}
} // namespace torva::test
