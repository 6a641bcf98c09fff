// torva_lv2_host: a small lilv host for tests and benchmarks.
//
//   torva_lv2_host run URI SECONDS [BUNDLE_DIR]
//       runs SECONDS of a stereo tone at 48 kHz in 512-sample blocks with only
//       the ports a host must connect (optional ones, the sidechain among them,
//       stay unconnected); fails when the plug-in cannot be loaded, an output
//       sample is not finite or the output stays silent.
//   torva_lv2_host idle URI SECONDS [BUNDLE_DIR]
//       instantiates and activates the plug-in, lets it settle for 3 s (an
//       instance keeps its timers going for a while after it starts),
//       then idles SECONDS without running it and prints the process's CPU
//       seconds per second on its first line ("none" as URI measures the host
//       alone), then one line per thread that ran meanwhile:
//       "thread <cpu seconds per second> <wake-ups per second> <name>".
//
// The plug-in runs with HOME and the XDG folders in a fresh temporary folder,
// removed at the end, so that it never touches the user's files.

#include "Lv2Host.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

namespace
{
double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t) { return static_cast<double> (t.tv_sec) + static_cast<double> (t.tv_usec) * 1.0e-6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

/** One thread's time on a core (nanoseconds) and the times it went to sleep
    of its own accord, each of which ends one wake-up. */
struct ThreadUse
{
    std::string name;
    double cpuNs = 0.0;
    double sleeps = 0.0;
};

std::map<std::string, ThreadUse> threadUse()
{
    std::map<std::string, ThreadUse> threads;
    std::error_code error;

    for (const auto& task : std::filesystem::directory_iterator ("/proc/self/task", error))
    {
        ThreadUse use;
        std::ifstream comm (task.path() / "comm");
        std::getline (comm, use.name);
        std::ifstream schedstat (task.path() / "schedstat");
        schedstat >> use.cpuNs;
        std::ifstream status (task.path() / "status");

        for (std::string line; std::getline (status, line);)
            if (line.rfind ("voluntary_ctxt_switches:", 0) == 0)
                use.sleeps = std::atof (line.substr (line.find (':') + 1).c_str());

        threads[task.path().filename().string()] = use;
    }

    return threads;
}

struct TemporaryHome
{
    TemporaryHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "torva-lv2host-XXXXXX").string();
        if (mkdtemp (pattern.data()) == nullptr)
            return;
        path = pattern;
        setenv ("HOME", path.c_str(), 1);
        for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR" })
            unsetenv (name);
    }
    ~TemporaryHome()
    {
        std::error_code ignored;
        if (! path.empty())
            std::filesystem::remove_all (path, ignored);
    }
    std::string path;
};

int usage()
{
    std::fprintf (stderr, "usage: torva_lv2_host run|idle URI SECONDS [BUNDLE_DIR]\n");
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 4)
        return usage();

    const std::string mode = argv[1];
    const std::string uri = argv[2];
    const double seconds = std::atof (argv[3]);
    const std::string bundle = argc > 4 ? argv[4] : "";
    constexpr double rate = 48000.0;
    constexpr int block = 512;

    if ((mode != "run" && mode != "idle") || seconds <= 0.0)
        return usage();

    TemporaryHome home;
    torva::lv2host::Host host (rate, block);

    if (! (mode == "idle" && uri == "none") && ! host.instantiate (uri, bundle))
        return 1;

    if (mode == "run")
    {
        const auto peak = host.runTone (static_cast<long> (seconds * rate));
        std::printf ("%s: %.1f s with %d optional ports unconnected, output peak %.4f\n",
                     uri.c_str(), seconds, host.numUnconnectedOptionalPorts(), static_cast<double> (peak));
        if (peak < 0.0f)
        {
            std::fprintf (stderr, "an output sample was not finite\n");
            return 1;
        }
        if (peak < 1.0e-4f)
        {
            std::fprintf (stderr, "the output stayed silent\n");
            return 1;
        }
        return 0;
    }

    std::this_thread::sleep_for (std::chrono::seconds (3));
    const auto threadsStart = threadUse();
    const auto cpuStart = processCpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    std::this_thread::sleep_for (std::chrono::duration<double> (seconds));
    const auto cpu = processCpuSeconds() - cpuStart;
    const auto wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
    const auto threadsEnd = threadUse();
    std::printf ("%.6f\n", cpu / wall);

    for (const auto& [id, end] : threadsEnd)
    {
        const auto start = threadsStart.count (id) != 0 ? threadsStart.at (id) : ThreadUse {};
        // The host's own thread only sleeps here; the plug-in's are the others.
        if (id == std::to_string (getpid()))
            continue;
        std::printf ("thread %.6f %.2f %s\n", (end.cpuNs - start.cpuNs) * 1.0e-9 / wall,
                     (end.sleeps - start.sleeps) / wall, end.name.c_str());
    }

    return 0;
}
