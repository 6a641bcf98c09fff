#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace torva::test
{
/** A minimal HTTP/1.1 server on 127.0.0.1 with an ephemeral port, serving
    one connection at a time from its own thread. Never binds another
    address. */
class LoopbackServer
{
public:
    struct Reply
    {
        int status = 200;
        std::string body;
        std::string extraHeaders;         // complete lines, each ending in \r\n
        int dripIntervalMs = 0;           // > 0: the body goes out one byte per interval
        bool dripHeaders = false;         // drip the header block too
        bool hang = false;                // read the request, then send nothing
    };

    struct Request
    {
        std::string method, path, head, body;
    };

    LoopbackServer();
    ~LoopbackServer();

    LoopbackServer (const LoopbackServer&) = delete;
    LoopbackServer& operator= (const LoopbackServer&) = delete;

    /** Serves the reply for requests to the path (without query). Unknown
        paths get 404. Set routes before requests are made. */
    void route (const std::string& path, Reply reply);

    int port() const { return boundPort; }
    std::string url (const std::string& path) const;

    /** Every request received so far. */
    std::vector<Request> requests();

    /** Connections accepted so far. */
    int connections() const { return accepted.load(); }

private:
    void serve();
    void answer (int fd);

    int listener = -1;
    int boundPort = 0;
    std::atomic<bool> stopping { false };
    std::atomic<int> accepted { 0 };
    std::mutex mutex;
    std::map<std::string, Reply> routes;
    std::vector<Request> received;
    std::thread thread;
};
} // namespace torva::test
