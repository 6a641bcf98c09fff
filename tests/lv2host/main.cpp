// torva_lv2_host: a small lilv host for tests and benchmarks.
//
//   torva_lv2_host run URI SECONDS [BUNDLE_DIR]
//       runs SECONDS of a stereo tone at 48 kHz in 512-sample blocks with only
//       the ports a host must connect (optional ones, the sidechain among them,
//       stay unconnected); fails when the plug-in cannot be loaded, an output
//       sample is not finite or the output stays silent.
//   torva_lv2_host idle URI SECONDS [BUNDLE_DIR]
//       instantiates and activates the plug-in, lets it settle for a second,
//       then idles SECONDS without running it and prints the process's CPU
//       seconds per second ("none" as URI measures the host alone).
//
// The plug-in runs with HOME and the XDG folders in a fresh temporary folder,
// removed at the end, so that it never touches the user's files.

#include "Lv2Host.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

    std::this_thread::sleep_for (std::chrono::seconds (1));
    const auto cpuStart = processCpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    std::this_thread::sleep_for (std::chrono::duration<double> (seconds));
    const auto cpu = processCpuSeconds() - cpuStart;
    const auto wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
    std::printf ("%.6f\n", cpu / wall);
    return 0;
}
