#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace torva::test
{
/** How many times this process's thread named name (as the kernel knows it,
    at most 15 characters) has gone to sleep of its own accord so far: each
    of its wake-ups ends in one such sleep. Nothing when no thread has that
    name. Linux only (reads /proc). */
inline std::optional<std::uint64_t> voluntarySleepsOfThread (const std::string& name)
{
    namespace fs = std::filesystem;
    std::error_code error;

    for (const auto& task : fs::directory_iterator ("/proc/self/task", error))
    {
        std::ifstream comm (task.path() / "comm");
        std::string threadName;
        std::getline (comm, threadName);

        if (threadName != name)
            continue;

        std::ifstream status (task.path() / "status");
        std::string line;

        while (std::getline (status, line))
            if (line.rfind ("voluntary_ctxt_switches:", 0) == 0)
                return std::stoull (line.substr (line.find (':') + 1));
    }

    return std::nullopt;
}
} // namespace torva::test
