// User preset files: names that stay inside the preset folder, the exact
// file format, the listing order, metadata that survives rewrites, and files
// from outside that are refused without hanging and without being changed.

#include "model/UserPresets.h"
#include "model/UserPresetsReader.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using torva::presets::UserMeta;

namespace
{
// Only builds the path. Several tests rely on the folder not existing until something is written.
juce::File presets() { return torva::test::home().getChildFile ("Documents/Orlu DSP/TORVA-52/Presets"); }

// Creates missing parent folders and, with a null line ending, leaves the line breaks in the text
// untouched. The fatal checks leave only this helper, so the calling test carries on after a
// failure.
void writeBytes (const juce::File& file, const juce::String& text)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
}

// The result of the load is ignored: a file that cannot be read gives an empty block, which then
// fails the comparison.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

// Four attributes in a fixed order, which the attribute counts further down build on: 4 without
// metadata, 7 with it. The values are floats widened to double, so 0.1f is written as
// 0.1000000014901161 and shows whether digits survive a rewrite.
juce::XmlElement presetBody()
{
    juce::XmlElement e ("TORVA52PRESET");
    e.setAttribute ("input", static_cast<double> (-12.5f));
    e.setAttribute ("output", static_cast<double> (0.1f));
    e.setAttribute ("attack", static_cast<double> (3.0f));
    e.setAttribute ("ratio1", 1.0);
    return e;
}

// Ends the process if a case hangs, so a parser loop shows as a failure with
// a reason instead of a time-out.
class Watchdog
{
public:
    explicit Watchdog (int seconds)
        : thread ([this, seconds]
          {
              std::unique_lock<std::mutex> l (m);
              // Waiting with a predicate copes with spurious wake-ups and with a case that ends
              // before this thread begins to wait. The result is false only if the time runs out
              // while done is still false.
              if (! cv.wait_for (l, std::chrono::seconds (seconds), [this] { return done; }))
              {
                  std::fprintf (stderr, "watchdog: the case did not finish in %d s\n", seconds);
                  // Ends the process at once without running destructors or exit handlers, as the
                  // thread that hangs cannot be unwound.
                  std::_Exit (3);
              }
          })
    {
    }

    // Stops the wait early when the case has finished in time. The lock is given up before the
    // join, because the waiting thread needs the mutex to wake up and would otherwise never end.
    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> l (m);
            done = true;
        }
        cv.notify_all();
        thread.join();
    }

private:
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    // Declared last so that the mutex, the condition variable and the flag exist before the thread
    // starts to use them.
    std::thread thread;
};

// The result expected whenever no metadata can be read, be it from a missing file, a refused one,
// or something that is not a regular file.
void expectDefaults (const UserMeta& meta)
{
    EXPECT_EQ (meta.category, "User");
    EXPECT_TRUE (meta.tags.isEmpty());
    EXPECT_EQ (meta.description, "");
}
} // namespace

// The second list holds near misses: other case, a trailing space, an added digit. They would pass
// if the comparison ignored case or looked only at the start of the id.
TEST (UserPresets, sessionParametersAreTheTenIdsSpeltExactly)
{
    for (const char* id : { "os", "osRender", "tracking", "scExt", "scListen", "scale", "delta",
                            "tolerance", "unitSerial", "stereoEdit" })
        EXPECT_TRUE (torva::presets::isSessionParameter (id)) << id;

    for (const char* id : { "OS", "Os", "input", "", "stereoedit", "os ", "unitSerial2", "side2Ratio1" })
        EXPECT_FALSE (torva::presets::isSessionParameter (id)) << id;
}

TEST (UserPresets, theFolderIsInTheDocumentsFolderAndIsNotCreatedByAsking)
{
    EXPECT_EQ (torva::presets::userDirectory(), presets());
    EXPECT_FALSE (presets().exists());
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE (torva::presets::userPresetFiles().isEmpty());
}

// Digit runs are compared as numbers, so "9 Drums" comes before "10 Drums" and "b9" before "b10",
// whereas plain text order would put the tens first.
TEST (UserPresets, filesAreListedInNaturalOrderIgnoringCase)
{
    for (const char* name : { "b10", "B1", "b9", "Vocal 2", "vocal 10", "Vocal 1a", "10 Drums", "9 Drums" })
        writeBytes (presets().getChildFile (juce::String (name) + ".torva52"), "<TORVA52PRESET/>");

    // This and the next three lines must stay out of the list: a different extension, the
    // extension followed by another one, a file in a subfolder, and a folder that has the
    // extension.
    writeBytes (presets().getChildFile ("notes.txt"), "x");
    writeBytes (presets().getChildFile ("b2.torva52.bak"), "x");
    writeBytes (presets().getChildFile ("sub/b3.torva52"), "<TORVA52PRESET/>");
    ASSERT_TRUE (presets().getChildFile ("folder.torva52").createDirectory().wasOk());
    writeBytes (torva::test::home().getChildFile ("elsewhere/b4.torva52"), "<TORVA52PRESET/>");
    // A link inside the preset folder is listed under its own name even though its target lies
    // elsewhere.
    ASSERT_EQ (::symlink (torva::test::home().getChildFile ("elsewhere/b4.torva52").getFullPathName().toRawUTF8(),
                          presets().getChildFile ("b4 link.torva52").getFullPathName().toRawUTF8()), 0);

    juce::StringArray names;
    for (const auto& f : torva::presets::userPresetFiles())
        names.add (f.getFileNameWithoutExtension());

    // "b4 link" falls between "B1" and "b9" because its number is 4, and the lower case "vocal 10"
    // follows "Vocal 2" because case is ignored.
    EXPECT_EQ (names.joinIntoString ("|"), "9 Drums|10 Drums|B1|b4 link|b9|b10|Vocal 1a|Vocal 2|vocal 10");
}

TEST (UserPresets, tagsAreSplitTrimmedLowerCasedAndUnique)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };

    // Commas and semicolons both separate. The first row splits into drums, punchy, a second drums
    // and some blanks, and ends as two tags. Quote marks have no special meaning, so the quoted
    // text is still cut at its comma and keeps its marks. Spaces inside a tag stay, as in "vocal
    // chain".
    const Case cases[] = {
        { "Drums, Punchy;drums ,, ; ", "drums|punchy" },
        { "", "" },
        { " ; , ", "" },
        { "Bus;VOCAL; bus ;Vocal Chain", "bus|vocal|vocal chain" },
        { "\"quoted, tag\"", "\"quoted|tag\"" },
        { "\tkick\n,snare", "kick|snare" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (torva::presets::parseTags (c.text).joinIntoString ("|"), c.expected) << c.text;
}

// Path separators, colons, control characters and leading tildes are dropped, not replaced. A name
// with nothing left, or with only dots and spaces left, is refused. A leading dot before other
// text is kept.
TEST (UserPresets, presetNamesBecomeFileNamesInsideThePresetFolderOnly)
{
    struct Case
    {
        juce::String name;
        juce::String expectedFileName; // empty: refused
    };

    const auto euro = juce::String::charToString (0x20ac);     // 3 bytes in UTF-8
    // Shows the limit of 200 bytes at work. 66 euro signs are 198 bytes and a 67th would make 201,
    // so 66 remain. With "Bass " in front, 5 + 65 * 3 is exactly 200, so 65 remain. The cut falls
    // between characters and not inside one.
    const auto hundredEuros = juce::String::repeatedString (euro, 100); // 300 bytes

    const std::vector<Case> cases {
        { "  Warm Bus  ", "Warm Bus.torva52" },
        { "~root", "root.torva52" },
        { "~~ /etc/passwd", "etcpasswd.torva52" },
        { "../../escape", "....escape.torva52" },
        { "a/b\\c:d", "abcd.torva52" },
        { juce::String ("Tab\there\r\nline") + juce::String::charToString (0x7f) + juce::String::charToString (0x85) + "end",
          "Tabherelineend.torva52" },
        { hundredEuros, juce::String::repeatedString (euro, 66) + ".torva52" },
        { "Bass " + hundredEuros, "Bass " + juce::String::repeatedString (euro, 65) + ".torva52" },
        { "", "" },
        { "   ", "" },
        { "~", "" },
        { "/", "" },
        { juce::String::charToString (1) + juce::String::charToString (2), "" },
        { "..", "" },
        { ".", "" },
        { " . . ", "" },
        { "~..", "" },
        { ".hidden", ".hidden.torva52" },
    };

    for (const auto& c : cases)
    {
        const auto file = torva::presets::userPresetFile (c.name);

        if (c.expectedFileName.isEmpty())
        {
            // A refusal is reported as a default File, so callers have to test for that before
            // they use the result.
            EXPECT_EQ (file, juce::File()) << c.name;
            continue;
        }

        EXPECT_EQ (file.getFileName(), c.expectedFileName) << c.name;
        // Names with ".." and slashes come through the same check, so none of them may resolve to
        // another folder.
        EXPECT_EQ (file.getParentDirectory(), presets()) << c.name;
        // The extension adds 8 bytes to the 200, which stays below the usual file system limit of
        // 255 bytes for a name.
        EXPECT_LE (file.getFileNameWithoutExtension().getNumBytesAsUTF8(), 200u) << c.name;
    }

    // Working out a path must leave the disk alone, and the next line checks that for the whole
    // home folder apart from hidden entries.
    EXPECT_FALSE (presets().exists());
    EXPECT_EQ (torva::test::home().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 0);
}

TEST (UserPresets, aLongMultibyteNameCanBeWrittenAndListed)
{
    const auto file = torva::presets::userPresetFile (juce::String::repeatedString (juce::String::charToString (0x20ac), 100));
    // The folder has not been made at this point, so writePresetFile has to create it.
    ASSERT_TRUE (torva::presets::writePresetFile (file, presetBody()));
    ASSERT_EQ (torva::presets::userPresetFiles().size(), 1);
    // The name read back from the disk must equal the one built in memory, so the shortened name
    // is stored without further change.
    EXPECT_EQ (torva::presets::userPresetFiles()[0], file);
}

TEST (UserPresets, aSavedFileHasTheDeclarationTheRootItsAttributesAndCrLfLineEnds)
{
    const auto file = presets().getChildFile ("Format.torva52");
    auto body = presetBody();
    // Five more attributes make the element long enough for the writer to break the line, which
    // four would not do.
    for (const char* id : { "release", "era", "dual", "stereoMode", "catch" })
        body.setAttribute (id, 2.0);

    ASSERT_TRUE (torva::presets::writePresetFile (file, body));

    // The framework's default format: declaration, blank line, a new indented
    // line once an attribute ends past column 60, CR LF throughout.
    const char* expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<TORVA52PRESET input=\"-12.5\" output=\"0.1000000014901161\" attack=\"3.0\" ratio1=\"1.0\"\r\n"
        "               release=\"2.0\" era=\"2.0\" dual=\"2.0\" stereoMode=\"2.0\" catch=\"2.0\"/>\r\n";
    const auto bytes = bytesOf (file);
    EXPECT_EQ (bytes.toString(), juce::String (expected));
    // The text comparison stops at a zero byte, so the size is checked too, which would reveal
    // bytes written after one.
    EXPECT_EQ (bytes.getSize(), std::strlen (expected));
}

// Defaults apply only where an attribute is missing. A category that is present but empty stays
// empty instead of becoming "User".
TEST (UserPresets, metadataReadsWithDefaultsWhereAttributesAreMissing)
{
    struct Case
    {
        const char* name;
        const char* attributes;
        const char* category;
        const char* tags;
        const char* description;
    };

    // The category is returned with its outer spaces, while the tags go through splitting: "Room,
    // kick;room" becomes room and kick. Entities such as &amp; are decoded in the description.
    const Case cases[] = {
        { "none", "input=\"1.0\"", "User", "", "" },
        { "emptyCategory", "presetCategory=\"\"", "", "", "" },
        { "all", "presetCategory=\" Drums \" presetTags=\"Room, kick;room\" presetDescription=\"Big &amp; wide\"",
          " Drums ", "room|kick", "Big & wide" },
        { "tagsOnly", "presetTags=\";;\"", "User", "", "" },
    };

    for (const auto& c : cases)
    {
        const auto file = presets().getChildFile (juce::String (c.name) + ".torva52");
        writeBytes (file, "<?xml version=\"1.0\"?>\n<TORVA52PRESET " + juce::String (c.attributes) + "/>\n");

        const auto meta = torva::presets::readUserMeta (file);
        EXPECT_EQ (meta.category, c.category) << c.name;
        EXPECT_EQ (meta.tags.joinIntoString ("|"), c.tags) << c.name;
        EXPECT_EQ (meta.description, c.description) << c.name;
    }

    expectDefaults (torva::presets::readUserMeta (presets().getChildFile ("missing.torva52")));
}

TEST (UserPresets, writingMetadataAppendsItOnceAndKeepsEveryOtherAttributeAsWritten)
{
    const auto file = presets().getChildFile ("Meta.torva52");
    ASSERT_TRUE (torva::presets::writePresetFile (file, presetBody()));

    UserMeta meta;
    // The outer spaces are there on purpose: the category must come back with them, the
    // description without its own.
    meta.category = "  Mix Bus ";
    meta.tags = { "glue", "bus" };
    meta.description = "  Gentle <!ENTITY> & \"quoted\"\r\n  ";
    ASSERT_TRUE (torva::presets::writeUserMeta (file, meta));

    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    // The four attributes of the body plus the three of the metadata.
    ASSERT_EQ (xml->getNumAttributes(), 7);
    // The metadata goes behind the existing attributes, whose order does not change.
    const char* names[] = { "input", "output", "attack", "ratio1", "presetCategory", "presetTags", "presetDescription" };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (xml->getAttributeName (i), names[i]);
    // The number keeps its exact text, so a metadata write must not parse and print the sound
    // values anew.
    EXPECT_EQ (xml->getStringAttribute ("output"), "0.1000000014901161");

    // Read back through the bounded reader: escaped text is not a declaration.
    auto read = torva::presets::readUserMeta (file);
    EXPECT_EQ (read.category, "  Mix Bus ");
    EXPECT_EQ (read.tags.joinIntoString ("|"), "glue|bus");
    EXPECT_EQ (read.description, "Gentle <!ENTITY> & \"quoted\"");

    // A second write changes the three in place.
    meta.category = "Drums";
    meta.tags = {};
    meta.description = "";
    ASSERT_TRUE (torva::presets::writeUserMeta (file, meta));
    xml = juce::parseXML (file);
    // Still 7 and not 10, so existing metadata is overwritten and not appended again. The count
    // also shows that presetTags is still present, since reading it gives an empty string either
    // way.
    ASSERT_EQ (xml->getNumAttributes(), 7);
    EXPECT_EQ (xml->getAttributeName (4), "presetCategory");
    EXPECT_EQ (xml->getStringAttribute ("presetCategory"), "Drums");
    EXPECT_EQ (xml->getStringAttribute ("presetTags"), "");
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
}

TEST (UserPresets, reSavingKeepsTheMetadataAndAnUnreadableOldFileIsReplacedWithout)
{
    const auto file = presets().getChildFile ("Resave.torva52");
    ASSERT_TRUE (torva::presets::writePresetFile (file, presetBody()));
    UserMeta meta;
    meta.category = "Vocals";
    meta.tags = { "airy" };
    meta.description = "First take";
    ASSERT_TRUE (torva::presets::writeUserMeta (file, meta));

    // A body without metadata, like a fresh save of the sound, so any metadata in the result must
    // come from the old file.
    auto newer = presetBody();
    newer.setAttribute ("input", "-3.0");
    ASSERT_TRUE (torva::presets::writePresetFile (file, newer));

    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("input"), "-3.0");
    // Metadata carried over ends up behind the new body, with the category as the third attribute
    // from the end.
    EXPECT_EQ (xml->getAttributeName (xml->getNumAttributes() - 3), "presetCategory");
    const auto kept = torva::presets::readUserMeta (file);
    EXPECT_EQ (kept.category, "Vocals");
    EXPECT_EQ (kept.tags.joinIntoString ("|"), "airy");
    EXPECT_EQ (kept.description, "First take");

    // A file without metadata gains none by being saved again.
    const auto plain = presets().getChildFile ("Plain.torva52");
    ASSERT_TRUE (torva::presets::writePresetFile (plain, presetBody()));
    ASSERT_TRUE (torva::presets::writePresetFile (plain, newer));
    // Four attributes again: defaults such as "User" must not be written into a file that never
    // had them.
    EXPECT_EQ (juce::parseXML (plain)->getNumAttributes(), 4);

    // An unreadable old file is replaced by the new body alone.
    writeBytes (file, "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"b\">]><TORVA52PRESET presetCategory=\"&a;\"/>");
    // Overwriting succeeds even though the old file is refused by the reader. Its metadata is
    // lost, but the user's save is not blocked.
    ASSERT_TRUE (torva::presets::writePresetFile (file, newer));
    xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumAttributes(), 4);
    EXPECT_FALSE (xml->hasAttribute ("presetCategory"));
}

// Files that came from outside: each is refused or read safely, within the
// watchdog's time, and is left byte for byte as it was.
struct HostileCase
{
    const char* name;
    // A function instead of a string, so that the large texts are built only when their own case
    // runs and not when the cases are registered.
    juce::String (*content)();
};

void PrintTo (const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostilePresetFile : public ::testing::TestWithParam<HostileCase> {};

TEST_P (HostilePresetFile, isRefusedWithoutHangingAndLeftUnchanged)
{
    const auto file = presets().getChildFile ("Hostile.torva52");
    writeBytes (file, GetParam().content());
    // Taken after writing, so the later comparison is with what was really on disk.
    const auto before = bytesOf (file);
    const auto bystander = presets().getChildFile ("Bystander.torva52");
    writeBytes (bystander, "<TORVA52PRESET presetCategory=\"Keep\"/>");

    {
        // Its scope ends with the inner block, so the time limit covers the reads and the write
        // but not the final comparisons.
        Watchdog watchdog (20);

        EXPECT_EQ (torva::presets::readPresetXml (file), nullptr);
        expectDefaults (torva::presets::readUserMeta (file));

        UserMeta meta;
        meta.category = "Changed";
        // The category differs from the default, so a write that went through would change the
        // bytes compared below.
        EXPECT_FALSE (torva::presets::writeUserMeta (file, meta));
    }

    EXPECT_EQ (bytesOf (file), before);
    EXPECT_EQ (torva::presets::readUserMeta (bystander).category, "Keep");
    // Only the two preset files may be left. Temporary or backup files would raise the count,
    // hidden ones included.
    EXPECT_EQ (presets().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
}

// Many cases have a sound root with the category "Drums" and a fault elsewhere. A reader that used
// what it had parsed up to the fault would return "Drums" and fail the check for defaults.
INSTANTIATE_TEST_SUITE_P (
    UserPresets, HostilePresetFile,
    ::testing::Values (
        HostileCase { "nestedEntities", []
        {
            // Each entity holds the previous one twice, so the text doubles 29 times: a0 has 2
            // characters, a1 has 4, and a29 would expand to 2^30, about a thousand million, from a
            // file of a few kilobytes.
            juce::String dtd = "<!ENTITY a0 \"ha\">";
            for (int i = 1; i < 30; ++i)
                dtd << "<!ENTITY a" << i << " \"&a" << (i - 1) << ";&a" << (i - 1) << ";\">";
            return "<?xml version=\"1.0\"?><!DOCTYPE TORVA52PRESET [" + dtd
                 + "]><TORVA52PRESET presetCategory=\"&a29;\"/>";
        } },
        HostileCase { "selfReferencingEntity", []
        {
            // The entity contains itself, so expanding it would never end.
            return juce::String ("<?xml version=\"1.0\"?><!DOCTYPE P [<!ENTITY a \"&a;\">]><TORVA52PRESET presetDescription=\"&a;\"/>");
        } },
        HostileCase { "externalEntity", []
        {
            return juce::String ("<?xml version=\"1.0\"?><!DOCTYPE P [<!ENTITY x SYSTEM \"/etc/passwd\">]><TORVA52PRESET presetDescription=\"&x;\"/>");
        } },
        HostileCase { "lowerCaseDoctype", []
        {
            // The keyword is in lower case and no entity is declared, so a search for the upper
            // case spelling alone would miss it. The named device never reaches an end when read.
            return juce::String ("<?xml version=\"1.0\"?><!doctype P SYSTEM \"/dev/zero\"><TORVA52PRESET/>");
        } },
        HostileCase { "entityWithoutDoctype", []
        {
            // The root is complete and no document type is given, yet a declaration after it is
            // enough for a refusal.
            return juce::String ("<TORVA52PRESET/><!ENTITY a \"b\">");
        } },
        HostileCase { "overOneMebibyte", []
        {
            // The description alone is 1,048,576 characters. With the 34 before it and the 3 after
            // it the file is 37 bytes over the limit.
            return "<TORVA52PRESET presetDescription=\"" + juce::String::repeatedString ("x", 1024 * 1024) + "\"/>";
        } },
        HostileCase { "deeplyNested", []
        {
            // About 600,000 bytes, well within the size limit, so the depth has to be dealt with
            // separately. A parser that calls itself for each level could run out of stack here.
            return "<TORVA52PRESET>" + juce::String::repeatedString ("<a>", 200000) + "</TORVA52PRESET>";
        } },
        HostileCase { "notXml", []
        {
            return juce::String ("input = -12\noutput = 3\n");
        } },
        HostileCase { "empty", [] { return juce::String(); } },
        HostileCase { "instructionInsideTheRoot", []
        {
            // The framework's parser loops for ever on this.
            return juce::String ("<tor-->t<?=\"?>=r");
        } },
        HostileCase { "secondDeclarationAfterTheRoot", []
        {
            return juce::String ("<?xml version=\"1.0\"?><TORVA52PRESET>x<?xml version=\"1.0\"?></TORVA52PRESET>");
        } },
        HostileCase { "unterminated", []
        {
            return juce::String ("<TORVA52PRESET presetCategory=\"Drums");
        } },
        HostileCase { "rootNeverClosed", []
        {
            // The child element is closed but the root is not, so reaching the end of the file
            // must not count as closing it.
            return juce::String ("<?xml version=\"1.0\"?><TORVA52PRESET presetCategory=\"Drums\"><a/>");
        } },
        HostileCase { "onlyTheRootsName", []
        {
            return juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><TORVA52PRESET");
        } },
        HostileCase { "textAfterTheRoot", []
        {
            return juce::String ("<TORVA52PRESET presetCategory=\"Drums\"/>input=\"3\"");
        } },
        HostileCase { "secondRoot", []
        {
            return juce::String ("<TORVA52PRESET presetCategory=\"Drums\"/><TORVA52PRESET/>");
        } },
        HostileCase { "unterminatedCommentAfterTheRoot", []
        {
            // Comments after the root are allowed, as the next test shows, but this one has no
            // end.
            return juce::String ("<TORVA52PRESET presetCategory=\"Drums\"/><!-- cut");
        } }),
    [] (const ::testing::TestParamInfo<HostileCase>& p) { return std::string (p.param.name); });

// Guards against refusing too much. The file starts with a UTF-8 byte order mark and has comments
// before, inside and after the root, all of which a strict check must let through.
TEST (UserPresets, whiteSpaceAndCommentsAroundTheRootAreRead)
{
    const auto file = presets().getChildFile ("Commented.torva52");
    writeBytes (file, juce::String::fromUTF8 ("\xef\xbb\xbf") + "<?xml version=\"1.0\"?>\r\n<!-- before -->\r\n<TORVA52PRESET presetCategory=\"Drums\">"
                      "<!-- inside --></TORVA52PRESET>\r\n<!-- after -->\r\n\t \r\n");

    EXPECT_EQ (torva::presets::readUserMeta (file).category, "Drums");
}

// The other side of the "overOneMebibyte" case: a file of exactly 1,048,576 bytes is accepted, so
// the limit is inclusive.
TEST (UserPresets, aFileOfExactlyTheSizeLimitIsStillRead)
{
    const juce::String head = "<TORVA52PRESET presetDescription=\"";
    const juce::String tail = "\"/>";
    const auto file = presets().getChildFile ("Limit.torva52");
    // All the text is ASCII, so lengths in characters equal bytes. With 34 for the head and 3 for
    // the tail, 1,048,539 characters fill the file exactly.
    writeBytes (file, head + juce::String::repeatedString ("y", 1024 * 1024 - head.length() - tail.length()) + tail);
    ASSERT_EQ (file.getSize(), 1024 * 1024);

    // Compares the full length, so a description cut short near the limit would be noticed.
    EXPECT_EQ (torva::presets::readUserMeta (file).description.length(), 1024 * 1024 - head.length() - tail.length());
}

TEST (UserPresets, aPipeOrAFolderWithThePresetExtensionIsNotOpened)
{
    const auto pipe = presets().getChildFile ("Pipe.torva52");
    ASSERT_TRUE (presets().createDirectory().wasOk());
    // Opening a pipe for reading normally blocks until someone opens it for writing, which nobody
    // does here. The code must therefore look at the kind of file before it opens it.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto folder = presets().getChildFile ("Folder.torva52");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    // Lives until the end of the test, so it covers both the pipe and the folder.
    Watchdog watchdog (20);

    for (const auto& f : { pipe, folder })
    {
        expectDefaults (torva::presets::readUserMeta (f));
        // A pipe or a folder must be reported as a failed write, not replaced by a new file.
        EXPECT_FALSE (torva::presets::writeUserMeta (f, {}));
    }

    EXPECT_TRUE (folder.isDirectory());
}
