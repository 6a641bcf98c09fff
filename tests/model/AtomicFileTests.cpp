// Files replaced whole or not at all: the new bytes arrive complete, a write
// that cannot happen leaves the old file exactly as it was, and nothing is
// ever left beside the target.

#include "model/AtomicFile.h"
#include "support/ReadOnlyFolder.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

namespace
{
class AtomicFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The home is emptied first, so the entry counts in the tests include only what each test
        // creates itself.
        torva::test::clearHome();
        ASSERT_TRUE (folder.createDirectory().wasOk());
    }

    // Counts direct children, folders and hidden files included, so a temporary file left beside
    // the target shows up.
    int entries() const { return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories); }

    juce::File folder = torva::test::home().getChildFile ("atomic");
    juce::File target = folder.getChildFile ("Target.torva52");
};

TEST_F (AtomicFile, aFileIsCreatedAndThenReplacedWholeWithNothingLeftBeside)
{
    // The first text is the longer one because an overwrite without truncation would leave its
    // tail behind the second.
    ASSERT_TRUE (torva::support::replaceFileAtomically (target, juce::String ("first, and longer than the second")));
    EXPECT_EQ (target.loadFileAsString(), "first, and longer than the second");

    ASSERT_TRUE (torva::support::replaceFileAtomically (target, juce::String ("second")));
    EXPECT_EQ (target.loadFileAsString(), "second");
    EXPECT_EQ (entries(), 1);

    juce::XmlElement xml ("ROOT");
    xml.setAttribute ("a", 1);
    ASSERT_TRUE (torva::support::replaceFileAtomically (target, xml, juce::XmlElement::TextFormat()));
    EXPECT_TRUE (target.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_EQ (entries(), 1);
}

TEST_F (AtomicFile, aTargetThatCannotBeWrittenIsReportedAndLeftAsItWas)
{
    ASSERT_TRUE (torva::support::replaceFileAtomically (target, juce::String ("old")));
    const auto plainFile = folder.getChildFile ("plain");
    ASSERT_TRUE (plainFile.replaceWithText ("x"));

    struct Case
    {
        const char* what;
        juce::File file;
    };

    // Each path is unwritable for a different reason. The missing folder must not be created on
    // the way either, which the count of 2 below confirms: the target and the plain file.
    const Case cases[] {
        { "a folder", folder },
        { "inside a plain file", plainFile.getChildFile ("Inside.torva52") },
        { "in a missing folder", folder.getChildFile ("missing/Inside.torva52") },
        { "no path", juce::File() },
    };

    for (const auto& c : cases)
        EXPECT_FALSE (torva::support::replaceFileAtomically (c.file, juce::String ("new"))) << c.what;

    EXPECT_EQ (target.loadFileAsString(), "old");
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (plainFile.loadFileAsString(), "x");
    EXPECT_EQ (entries(), 2);

    torva::test::ReadOnlyFolder locked (folder);

    // Folder permissions do not bind every process, an administrator's for example, and then no
    // refusal can be expected. The cases above have already run by this point.
    if (! locked.holds())
        GTEST_SKIP() << "this process can write into any folder";

    EXPECT_FALSE (torva::support::replaceFileAtomically (target, juce::String ("new")));
    EXPECT_EQ (target.loadFileAsString(), "old");
    // A third entry would be a leftover of the refused attempt.
    EXPECT_EQ (entries(), 2);
}
} // namespace
