// The diagnostic log: one whole line per call, rotated through three files
// so that no file grows past its limit, and paths shown without user names.

#include "model/Log.h"
#include "model/Settings.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
juce::File logs()                { return torva::test::home().getChildFile (".config/Orlu DSP/TORVA-52/logs"); }
juce::File logFile (const char* n) { return logs().getChildFile (n); }

// Time stamp "YYYY-MM-DD hh:mm:ss " plus the line feed: the bytes a line adds
// to its text.
constexpr int stampBytes = 20;

// Subtracts the stamp and the line feed: 576 gives 576 - 20 - 1 = 555 characters, one byte each.
// lineBytes must be at least 21.
juce::String textOfLineBytes (int lineBytes)
{
    return juce::String::repeatedString ("x", lineBytes - stampBytes - 1);
}

// Leaves a file of exactly this many bytes, also for 0, which creates an empty one. The stream
// flushes when it goes out of scope, so the size is final on return.
void fill (const char* name, juce::int64 bytes, char c)
{
    ASSERT_TRUE (logs().createDirectory().wasOk());
    juce::FileOutputStream out (logFile (name));
    ASSERT_TRUE (out.openedOk());
    // An existing file opens with the position at its end, so without the rewind and the
    // truncation old bytes would stay in front.
    ASSERT_TRUE (out.setPosition (0));
    ASSERT_TRUE (out.truncate().wasOk());
    ASSERT_TRUE (out.writeRepeatedByte (static_cast<juce::uint8> (c), static_cast<size_t> (bytes)));
}

// The files as (name, size, first byte): enough to tell which file went where.
juce::String shape()
{
    // A missing file is skipped and an empty one shows "-". Filled files start with 'a', 'b' or
    // 'c', while a logged line starts with its year, so "torva.log=577:2" means a file that begins
    // with a new line.
    juce::StringArray parts;
    for (const char* name : { "torva.log", "torva.1.log", "torva.2.log" })
    {
        const auto f = logFile (name);
        if (! f.existsAsFile())
            continue;
        juce::MemoryBlock head;
        f.loadFileAsData (head);
        parts.add (juce::String (name) + "=" + juce::String (f.getSize()) + ":"
                   + (head.getSize() > 0 ? juce::String::charToString (static_cast<char> (head[0])) : "-"));
    }
    return parts.joinIntoString (" ");
}
} // namespace

// Parses "YYYY-MM-DD hh:mm:ss " at the start of a line as local time; an
// invalid time (0) when the shape differs in any character.
juce::Time stampOf (const juce::String& line)
{
    // 'd' stands for any digit; the other characters, the final blank included, must match
    // exactly.
    const juce::String shape = "dddd-dd-dd dd:dd:dd ";

    if (line.length() < shape.length())
        return {};

    for (int i = 0; i < shape.length(); ++i)
        if (shape[i] == 'd' ? ! juce::CharacterFunctions::isDigit (line[i]) : line[i] != shape[i])
            return {};

    auto field = [&] (int start, int length) { return line.substring (start, start + length).getIntValue(); };
    // juce::Time counts months from 0, so "03" becomes 2. The final true reads the fields as local
    // time.
    return juce::Time (field (0, 4), field (5, 2) - 1, field (8, 2), field (11, 2), field (14, 2), field (17, 2), 0, true);
}

TEST (Log, aLineIsATimeStampTheTextWithBlanksForLineBreaksAndALineFeed)
{
    // Brackets both calls, so the stamps can be checked against a range instead of an exact time.
    const auto before = juce::Time::getCurrentTime();
    torva::support::log ("latency: 128 samples");
    // Each break character becomes a blank of its own, so "\r\n" leaves two blanks and the lone
    // "\r" and "\n" one each.
    torva::support::log ("state: first\r\nsecond\rthird\nfourth");
    const auto after = juce::Time::getCurrentTime();

    const auto text = logFile ("torva.log").loadFileAsString();
    juce::StringArray lines;
    lines.addTokens (text, "\n", "");
    // Two lines make three tokens, because the text after the last line feed counts as an empty
    // one. A missing final line feed would give only two.
    ASSERT_EQ (lines.size(), 3) << text;
    EXPECT_EQ (lines[2], "");
    // Starts one character early, at index 19, so the blank that ends the stamp is checked too.
    EXPECT_EQ (lines[0].substring (stampBytes - 1), " latency: 128 samples");
    EXPECT_EQ (lines[1].substring (stampBytes - 1), " state: first  second third fourth");

    // The stamp is local wall-clock time, to the second.
    for (int i = 0; i < 2; ++i)
    {
        const auto stamped = stampOf (lines[i]).toMilliseconds();
        // The stamp drops the fraction of a second, so it may lie up to 999 ms before the first
        // reading but not after the second. An invalid stamp is 0 and fails here.
        EXPECT_GE (stamped, before.toMilliseconds() - 1000) << lines[i];
        EXPECT_LE (stamped, after.toMilliseconds()) << lines[i];
    }
}

struct RotationCase
{
    const char* name;
    juce::int64 currentBytes; // -1: no current file
    // Size of the whole line in the file, with stamp and line feed.
    int lineBytes;
    const char* expectedShape;
};

void PrintTo (const RotationCase& c, std::ostream* os) { *os << c.name; }

class LogRotation : public ::testing::TestWithParam<RotationCase> {};

TEST_P (LogRotation, rotatesOnlyBeforeALineThatWouldPassTheLimit)
{
    const auto& c = GetParam();
    // Distinct sizes and letters let shape() show where each older file ended up.
    fill ("torva.1.log", 10, 'a');
    fill ("torva.2.log", 20, 'b');
    // A negative size leaves torva.log missing, unlike 0, which makes an empty file. The folder
    // already exists by now, since fill() creates it.
    if (c.currentBytes >= 0)
        fill ("torva.log", c.currentBytes, 'c');
    else
        ASSERT_TRUE (logs().createDirectory().wasOk());

    torva::support::log (textOfLineBytes (c.lineBytes));

    EXPECT_EQ (shape(), c.expectedShape);
}

// The limit is 1048576 bytes. 1048000 + 576 reaches it exactly and is appended; 577 would make
// 1048577, so the files shift first: torva.1.log replaces torva.2.log, torva.log becomes
// torva.1.log, and the line starts a new torva.log. A line of 1048677 bytes is still written
// whole. With no current file to move, the shift then leaves no torva.1.log.
INSTANTIATE_TEST_SUITE_P (
    Log, LogRotation,
    ::testing::Values (
        RotationCase { "aLineThatReachesTheLimitExactlyIsAppended", 1048000, 576,
                       "torva.log=1048576:c torva.1.log=10:a torva.2.log=20:b" },
        RotationCase { "oneByteMoreRotatesFirst", 1048000, 577,
                       "torva.log=577:2 torva.1.log=1048000:c torva.2.log=10:a" },
        RotationCase { "aFullFileRotatesBeforeTheSmallestLine", 1048576, 22,
                       "torva.log=22:2 torva.1.log=1048576:c torva.2.log=10:a" },
        RotationCase { "aLineLongerThanTheLimitAloneShiftsOnlyTheFilesThatExist", -1, 1048577 + 100,
                       "torva.log=1048677:2 torva.2.log=10:a" },
        RotationCase { "anEmptyCurrentFileTakesALineOfExactlyTheLimit", 0, 1048576,
                       "torva.log=1048576:2 torva.1.log=10:a torva.2.log=20:b" }),
    [] (const ::testing::TestParamInfo<RotationCase>& p) { return std::string (p.param.name); });

TEST (Log, aPlainFileInPlaceOfTheLogFolderDropsTheLineQuietly)
{
    ASSERT_TRUE (logs().getParentDirectory().createDirectory().wasOk());
    // A file now holds the folder's name, so the log folder cannot be created. The call must still
    // return normally and leave that file as it was.
    ASSERT_TRUE (logs().replaceWithText ("in the way"));

    torva::support::log ("prepare: 48000 Hz");

    EXPECT_TRUE (logs().existsAsFile());
    EXPECT_EQ (logs().loadFileAsString(), "in the way");
}

TEST (Log, linesFromSeveralThreadsNeverInterleaveAndNoneIsLost)
{
    // 1200 lines of 1231 to 1233 bytes add up to 1478720, more than one full file and less than
    // two. One rotation therefore keeps them all; raising the counts past what three files hold
    // would drop the oldest lines and fail the count below.
    constexpr int threads = 8;
    constexpr int linesEach = 150;
    std::vector<std::thread> writers;

    for (int t = 0; t < threads; ++t)
        writers.emplace_back ([t]
        {
            // Long lines, so that an unlocked write would be split; together they
            // pass the limit once, so rotation runs under contention too.
            const auto body = juce::String::repeatedString (juce::String (t), 1200);
            for (int i = 0; i < linesEach; ++i)
                torva::support::log ("load: " + juce::String (t) + " " + juce::String (i) + " " + body);
        });

    for (auto& w : writers)
        w.join();

    // Read every file, oldest first.
    juce::StringArray lines;
    // This order matters: the index check below needs each thread's lines in the order they were
    // written, across the rotation.
    for (const char* name : { "torva.2.log", "torva.1.log", "torva.log" })
        lines.addLines (logFile (name).loadFileAsString());
    lines.removeEmptyStrings();

    ASSERT_EQ (lines.size(), threads * linesEach);
    std::vector<int> nextIndex (threads, 0);

    for (const auto& line : lines)
    {
        // The stamp contains a blank itself, so it is cut off before splitting. What remains is
        // "load:", thread, index and body.
        const auto fields = juce::StringArray::fromTokens (line.substring (stampBytes), " ", "");
        ASSERT_EQ (fields.size(), 4) << line.substring (0, 60);
        const int t = fields[1].getIntValue();
        ASSERT_TRUE (t >= 0 && t < threads);
        // Lines of different threads may mix, but within one thread the index must rise by one
        // each time, so a lost, repeated or reordered line shows here.
        EXPECT_EQ (fields[2].getIntValue(), nextIndex[(size_t) t]++);
        // The body repeats the thread's own digit, so bytes from another thread's line would show
        // up in it.
        EXPECT_EQ (fields[3], juce::String::repeatedString (juce::String (t), 1200));
    }

    // Shows that a rotation really took place, without which the test would not cover it.
    EXPECT_TRUE (logFile ("torva.1.log").existsAsFile());
    EXPECT_LE (logFile ("torva.1.log").getSize(), torva::support::maxLogFileBytes);
    EXPECT_LE (logFile ("torva.log").getSize(), torva::support::maxLogFileBytes);
}

TEST (Log, theFirstLineCreatesItsFolderOnlyAfterTheOldSettingsFolderWasCopied)
{
    const auto config = torva::test::home().getChildFile (".config");
    const auto legacy = config.getChildFile ("Basalt Forge/TORVA-52/settings.xml");
    ASSERT_TRUE (legacy.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (legacy.replaceWithText ("<PROPERTIES/>"));

    // The log folder lies inside the new settings folder. Creating it first would make the copy's
    // target exist, and an existing target is skipped, so the old settings would be left behind.
    torva::support::log ("prepare: 44100 Hz");

    EXPECT_EQ (config.getChildFile ("Orlu DSP/TORVA-52/settings.xml").loadFileAsString(), "<PROPERTIES/>");
    EXPECT_TRUE (logFile ("torva.log").existsAsFile());
}

TEST (Log, anonymisedPathsHideTheUserFolders)
{
    const auto home = torva::test::home();
    const auto homePath = home.getFullPathName();

    struct Case
    {
        juce::File file;
        juce::String expected;
    };

    // A path inside the home folder keeps its tail behind "~"; one outside keeps only its file
    // name, as its folders could reveal a user. In the upper-case path "DOCUMENTS" comes back as
    // "Documents", so a matched base is written in its own spelling, not the path's.
    const std::vector<Case> cases {
        { torva::settings::defaultFolder(), "~/.config/Orlu DSP/TORVA-52" },
        { torva::support::logFolder().getChildFile ("torva.log"), "~/.config/Orlu DSP/TORVA-52/logs/torva.log" },
        { home.getChildFile ("Documents/Orlu DSP/TORVA-52/Presets/A.torva52"), "~/Documents/Orlu DSP/TORVA-52/Presets/A.torva52" },
        { home.getChildFile ("Music/mix.wav"), "~/Music/mix.wav" },
        { home, "~" },
        { juce::File ("/var/tmp/elsewhere/report.txt"), "report.txt" },
        // Compared without regard to case, and without a separator after the base.
        { juce::File (homePath.toUpperCase() + "/DOCUMENTS/x.txt"), "~/Documents/x.txt" },
        { home.getChildFile (".configuration/y.txt"), "~/.configuration/y.txt" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (torva::support::anonymisedPath (c.file), c.expected) << c.file.getFullPathName();
}
