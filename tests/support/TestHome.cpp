/*
 * Keeps one path in a function-local static: installing fills it and the other functions read it,
 * so installing comes first.
 */
#include "support/TestHome.h"

#include <cstdlib>
#include <string>

namespace torva::test
{
namespace
{
std::string& homePath()
{
    static std::string path;
    return path;
}
} // namespace

void installTemporaryHome()
{
    std::string pattern = "/tmp/torva-test-XXXXXX";
    // mkdtemp writes the real name over the X characters in place; if it fails, the process stops
    // before anything can use the real home.
    if (::mkdtemp (pattern.data()) == nullptr)
        std::abort();

    homePath() = pattern;
    ::setenv ("HOME", pattern.c_str(), 1);
    ::unsetenv ("XDG_CONFIG_HOME");
    ::unsetenv ("XDG_DATA_HOME");
    ::unsetenv ("XDG_DOCUMENTS_DIR");
}

void removeTemporaryHome()
{
    if (! homePath().empty())
        juce::File (homePath()).deleteRecursively();
}

juce::File home()
{
    return juce::File (homePath());
}

void clearHome()
{
    for (const auto& child : home().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        child.deleteRecursively();
}
} // namespace torva::test
