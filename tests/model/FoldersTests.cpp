// The one-time copy of the folders an earlier maker name left behind: it
// never touches what exists, never follows links, and a copy that failed
// part-way leaves nothing behind, so the next start tries again.

#include "model/Folders.h"
#include "model/Settings.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace
{
juce::File home (const char* relative)
{
    return torva::test::home().getChildFile (relative);
}

// Both helpers only build paths. The two folders differ just in the maker's name, so one base,
// such as Documents or .config, can hold the old and the new folder side by side.
juce::File legacyIn (const juce::File& base)  { return base.getChildFile ("Basalt Forge/TORVA-52"); }
juce::File currentIn (const juce::File& base) { return base.getChildFile ("Orlu DSP/TORVA-52"); }

// ASSERT macros need a void function, and a failure here leaves only this helper: the calling test
// still runs on.
void makeLegacyContent (const juce::File& folder)
{
    // Makes the missing parents too, which the writes below rely on, since replaceWithText creates
    // no folders.
    ASSERT_TRUE (folder.getChildFile ("Presets").createDirectory().wasOk());
    ASSERT_TRUE (folder.getChildFile ("Presets/Warm Bus.torva52").replaceWithText ("<TORVA52PRESET input=\"-12\"/>"));
    ASSERT_TRUE (folder.getChildFile ("new-instance.txt").replaceWithText ("0412"));
    // A dot name counts as hidden, so a copy that skipped hidden files would lose this one.
    ASSERT_TRUE (folder.getChildFile (".hidden").replaceWithText ("kept"));
}

// A missing file loads as an empty string and so fails its check. Extra files go unnoticed here; a
// test that cares about them has to look for them itself.
void expectLegacyContent (const juce::File& folder)
{
    EXPECT_EQ (folder.getChildFile ("Presets/Warm Bus.torva52").loadFileAsString(), "<TORVA52PRESET input=\"-12\"/>");
    EXPECT_EQ (folder.getChildFile ("new-instance.txt").loadFileAsString(), "0412");
    EXPECT_EQ (folder.getChildFile (".hidden").loadFileAsString(), "kept");
}

// The scan skips hidden entries, so the dot-named partial folder needs its own exists() check. A
// missing parent counts as holding no partial copy.
bool noPartialCopyIn (const juce::File& parent)
{
    return parent.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false, "*.partial").isEmpty()
        && ! parent.getChildFile (".TORVA-52.partial").exists();
}

// Links are listed with "@" but not entered, so a link loop cannot make the walk endless. The sort
// heeds case: '.' comes before 'P' and 'P' before 'n', hence ".hidden Presets Presets/Warm
// Bus.torva52 new-instance.txt". An empty folder, a missing one and a plain file all give "".
juce::String listing (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*",
                                                juce::File::FollowSymlinks::no))
        names.add (f.getRelativePathFrom (folder) + (f.isSymbolicLink() ? "@" : ""));
    names.sort (false);
    return names.joinIntoString (" ");
}
} // namespace

// Each case arranges one source and one target, runs the copy, and states
// what the target holds afterwards.
struct MigrationCase
{
    const char* name;
    // A plain function pointer, so the lambdas below cannot capture; what they need arrives
    // through the two paths.
    void (*arrange) (const juce::File& from, const juce::File& to);
    // The markers are needed because listing() returns "" for a missing folder and for a plain
    // file alike.
    juce::String expectedTarget; // listing of `to`, or "<file>" / "<absent>"
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
// struct's raw bytes.
void PrintTo (const MigrationCase& c, std::ostream* os) { *os << c.name; }

class LegacyFolderCopy : public ::testing::TestWithParam<MigrationCase> {};

TEST_P (LegacyFolderCopy, copiesOnlyIntoAnAbsentTargetAndLeavesTheSource)
{
    const auto& c = GetParam();
    const auto from = legacyIn (home ("Documents"));
    const auto to = currentIn (home ("Documents"));
    c.arrange (from, to);
    // Taken after arrange, so the later check compares against the source as the copy found it. It
    // covers names and links, not file contents.
    const auto sourceBefore = listing (from);

    // Called directly, without the once-per-process guard of migrateLegacyFolders(), so each case
    // gets a copy attempt of its own.
    torva::settings::migrateFolder (from, to);

    // exists() follows links, so a dangling link at the target also counts as absent, while a
    // folder put in its place would not.
    if (c.expectedTarget == "<absent>")
        EXPECT_FALSE (to.exists());
    else if (c.expectedTarget == "<file>")
        EXPECT_EQ (to.loadFileAsString(), "not a folder");
    else
        EXPECT_EQ (listing (to), c.expectedTarget);

    EXPECT_EQ (listing (from), sourceBefore);
    EXPECT_TRUE (noPartialCopyIn (to.getParentDirectory()));
}

// The last argument turns each case name into part of the test name, so names must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P (
    Folders, LegacyFolderCopy,
    ::testing::Values (
        MigrationCase { "targetAbsent",
                        [] (const juce::File& from, const juce::File&) { makeLegacyContent (from); },
                        ".hidden Presets Presets/Warm Bus.torva52 new-instance.txt" },
        MigrationCase { "targetAnEmptyFolder",
                        [] (const juce::File& from, const juce::File& to)
                        {
                            makeLegacyContent (from);
                            // Even an empty folder counts as an existing target, so it has to stay
                            // empty.
                            ASSERT_TRUE (to.createDirectory().wasOk());
                        },
                        "" },
        MigrationCase { "targetHoldsOtherFiles",
                        [] (const juce::File& from, const juce::File& to)
                        {
                            makeLegacyContent (from);
                            // create() also makes the missing parent folders. The source holds a
                            // file of the same name plus others, and none of those may be merged
                            // in beside this one.
                            ASSERT_TRUE (to.getChildFile ("new-instance.txt").create().wasOk());
                            ASSERT_TRUE (to.getChildFile ("new-instance.txt").replaceWithText ("random"));
                        },
                        "new-instance.txt" },
        MigrationCase { "targetAPlainFile",
                        [] (const juce::File& from, const juce::File& to)
                        {
                            makeLegacyContent (from);
                            ASSERT_TRUE (to.getParentDirectory().createDirectory().wasOk());
                            ASSERT_TRUE (to.replaceWithText ("not a folder"));
                        },
                        "<file>" },
        MigrationCase { "targetADanglingLink",
                        [] (const juce::File& from, const juce::File& to)
                        {
                            makeLegacyContent (from);
                            ASSERT_TRUE (to.getParentDirectory().createDirectory().wasOk());
                            // The link occupies the target's name although exists() reports false
                            // for it, so the name is taken even where a plain existence test calls
                            // it free.
                            ASSERT_EQ (::symlink ("/nonexistent/elsewhere", to.getFullPathName().toRawUTF8()), 0);
                        },
                        "<absent>" },
        MigrationCase { "sourceAPlainFile",
                        [] (const juce::File& from, const juce::File&)
                        {
                            ASSERT_TRUE (from.getParentDirectory().createDirectory().wasOk());
                            ASSERT_TRUE (from.replaceWithText ("a file"));
                        },
                        "<absent>" },
        MigrationCase { "sourceMissing",
                        [] (const juce::File&, const juce::File&) {},
                        "<absent>" },
        MigrationCase { "sourceWithALinkLoopAndOutwardLinks",
                        [] (const juce::File& from, const juce::File&)
                        {
                            makeLegacyContent (from);
                            const auto presets = from.getChildFile ("Presets").getFullPathName();
                            // Relative to its own folder, so "loop" leads back into Presets and
                            // following it would never end. The other two links lead out of the
                            // source, one to a file and one to the whole file system. The expected
                            // listing has no "@" entry: links are left out, not recreated.
                            ASSERT_EQ (::symlink (".", (presets + "/loop").toRawUTF8()), 0);
                            ASSERT_EQ (::symlink ("/etc/hostname", (presets + "/outside.torva52").toRawUTF8()), 0);
                            ASSERT_EQ (::symlink ("/", (presets + "/root").toRawUTF8()), 0);
                        },
                        ".hidden Presets Presets/Warm Bus.torva52 new-instance.txt" },
        MigrationCase { "sourceWithAPipe",
                        [] (const juce::File& from, const juce::File&)
                        {
                            makeLegacyContent (from);
                            // Opening a pipe for reading blocks until a writer appears, so a copy
                            // that treated it as a normal file would hang. It is left out and the
                            // rest still arrives.
                            ASSERT_EQ (::mkfifo (from.getChildFile ("pipe").getFullPathName().toRawUTF8(), 0600), 0);
                        },
                        ".hidden Presets Presets/Warm Bus.torva52 new-instance.txt" }),
    [] (const ::testing::TestParamInfo<MigrationCase>& p) { return std::string (p.param.name); });

TEST (Folders, aCopyThatFailsPartWayLeavesNoTargetAndSucceedsNextTime)
{
    const auto from = legacyIn (home ("Documents"));
    const auto to = currentIn (home ("Documents"));
    makeLegacyContent (from);
    // 262144 bytes, four times the 65536-byte limit set below; the other files stay far under it.
    ASSERT_TRUE (from.getChildFile ("Presets/zz-large.torva52")
                     .replaceWithText (juce::String::repeatedString ("x", 256 * 1024)));

    // A file size limit makes the large file's copy come out short, as a
    // full disk would; every earlier file has already arrived by then.
    rlimit saved {};
    ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process. Once it is ignored, a write past the limit fails
    // with an error that the copy can handle.
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit drops. An unprivileged process may raise it again up to the hard limit,
    // but could not undo a lowered hard limit.
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &limited), 0);

    torva::settings::migrateFolder (from, to);

    // The limit covers the whole process, so it goes back before anything else is written, and
    // before the signal regains its old handler.
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &saved), 0);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_FALSE (to.exists());
    EXPECT_TRUE (noPartialCopyIn (to.getParentDirectory()));

    // With the limit gone the same call must succeed, which needs the failed attempt to have left
    // the target name free.
    torva::settings::migrateFolder (from, to);
    expectLegacyContent (to);
    EXPECT_EQ (to.getChildFile ("Presets/zz-large.torva52").getSize(), 256 * 1024);
}

TEST (Folders, aLeftoverPartialCopyIsReplacedByAWholeOne)
{
    const auto from = legacyIn (home ("Documents"));
    const auto to = currentIn (home ("Documents"));
    makeLegacyContent (from);
    // The same name noPartialCopyIn() looks for: the partial folder sits beside the target, not
    // inside it.
    const auto leftover = to.getSiblingFile (".TORVA-52.partial");
    ASSERT_TRUE (leftover.getChildFile ("Presets/half.torva52").create().wasOk());

    torva::settings::migrateFolder (from, to);

    expectLegacyContent (to);
    // expectLegacyContent() ignores extra files, so this check is what shows that the old partial
    // folder was not simply filled up and renamed.
    EXPECT_FALSE (to.getChildFile ("Presets/half.torva52").exists());
    EXPECT_FALSE (leftover.exists());
}

TEST (Folders, theFirstSettingsUseCopiesBothBasesIndependently)
{
    makeLegacyContent (legacyIn (home (".config")));
    ASSERT_TRUE (legacyIn (home (".config")).getChildFile ("settings.xml")
                     .replaceWithText ("<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"checkForUpdates\" val=\"0\"/></PROPERTIES>\n"));
    makeLegacyContent (legacyIn (home ("Documents")));

    // The copy runs on the first use in a process, so this test relies on no earlier call having
    // triggered it.
    auto* settings = torva::settings::get();

    expectLegacyContent (currentIn (home (".config")));
    expectLegacyContent (currentIn (home ("Documents")));
    // The fallback is true, so false can only come from the copied settings.xml. The copy must
    // therefore finish before the settings are read.
    EXPECT_FALSE (settings->getBoolValue ("checkForUpdates", true));
    EXPECT_TRUE (legacyIn (home (".config")).getChildFile ("settings.xml").existsAsFile());
}

TEST (Folders, aBaseWithATargetIsSkippedWhileTheOtherBaseIsCopied)
{
    makeLegacyContent (legacyIn (home (".config")));
    // This empty folder blocks the copy for .config only; the decision is made for each base
    // separately.
    ASSERT_TRUE (currentIn (home (".config")).createDirectory().wasOk());
    makeLegacyContent (legacyIn (home ("Documents")));

    torva::settings::migrateLegacyFolders();

    EXPECT_EQ (listing (currentIn (home (".config"))), "");
    expectLegacyContent (currentIn (home ("Documents")));
}

TEST (Folders, theCopyRunsOncePerProcessAndConcurrentCallersWaitForIt)
{
    const auto from = legacyIn (home ("Documents"));
    const auto to = currentIn (home ("Documents"));
    makeLegacyContent (from);
    // With "Warm Bus" from makeLegacyContent() this makes 201 presets, the count each caller
    // checks below. The many files also lengthen the copy, so the callers are likelier to overlap.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE (from.getChildFile ("Presets/Preset " + juce::String (i) + ".torva52").replaceWithText ("<TORVA52PRESET/>"));

    // Every caller returns only after the whole copy is in place.
    std::atomic<int> completeOnReturn { 0 };
    std::vector<std::thread> callers;

    for (int i = 0; i < 4; ++i)
        callers.emplace_back ([&, i]
        {
            // Callers 0 and 2 enter through get(), 1 and 3 through migrateLegacyFolders(), so both
            // entry points must share one guard. The index is captured by value because the loop
            // changes it while the threads run.
            if (i % 2 == 0)
                torva::settings::get();
            else
                torva::settings::migrateLegacyFolders();

            // A caller let through during the copy would find Presets missing or holding fewer
            // than 201 files, and the counter would stay below 4.
            if (to.getChildFile ("Presets").getNumberOfChildFiles (juce::File::findFiles) == 201)
                ++completeOnReturn;
        });

    // The threads use locals by reference, so they must end before the counter is read and the
    // target removed.
    for (auto& t : callers)
        t.join();

    EXPECT_EQ (completeOnReturn.load(), 4);

    // Once per process: a target removed afterwards is not copied again.
    ASSERT_TRUE (to.deleteRecursively());
    // Both entry points are tried again, since either could start a second copy.
    torva::settings::migrateLegacyFolders();
    torva::settings::get();
    EXPECT_FALSE (to.exists());
}
