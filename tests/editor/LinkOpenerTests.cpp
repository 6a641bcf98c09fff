// The checks a link passes before anything is started. The launch itself is
// not exercised: it would open a browser on the test machine.

#include "editor/LinkOpener.h"
#include "model/Log.h"

#include <gtest/gtest.h>

namespace
{
struct LinkCase
{
    const char* text;
    bool openable;
};

TEST (LinkOpener, onlyHttpsAddressesWithAHostAreOpened)
{
    const LinkCase cases[] = {
        { "https://example.org/download", true },
        { "HTTPS://EXAMPLE.ORG/DOWNLOAD", true },
        { "https://example.org", true },
        { "https://example.org:8443/x?y=1#z", true },
        { "https://[2001:db8::1]/x", true },
        { "https://sub.example-site.org/a%20b", true },
        { "http://example.org/download", false },
        { "https://", false },
        { "https:///path-without-host", false },
        { "https://?q", false },
        { "https://:443/x", false },
        { "https://example.org:/x", false },
        { "https://example.org:80a/x", false },
        { "https://user@example.org/", false },
        { "https://trusted.org@evil.example/", false },
        { "https://exa mple.org/", false },
        { "https://example.org/a b", false },
        { "https://example.org/\n--help", false },
        { "https://example.org/\t", false },
        { " https://example.org/", false },
        { "https://.example.org/", false },
        { "https://-example.org/", false },
        { "https://example..org/", false },
        { "https://example.org\\@evil/", false },
        { "https://ex;ample.org/", false },
        { "https://$(reboot)/", false },
        { "https://[]/", false },
        { "https://[::1]x/", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "-https://example.org/", false },
        { "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (torva::editor::isOpenableLink (juce::String::fromUTF8 (c.text)), c.openable) << c.text;
}

TEST (LinkOpener, aRefusedLinkStartsNothingAndSaysSo)
{
    for (const auto* text : { "http://example.org/", "https://", "https://a b/\nforged line" })
        EXPECT_FALSE (torva::editor::openLink (text)) << text;

    const auto lines = juce::StringArray::fromLines (
        torva::support::logFolder().getChildFile ("torva.log").loadFileAsString().trimEnd());
    ASSERT_EQ (lines.size(), 3);

    for (const auto& line : lines)
        EXPECT_TRUE (line.contains ("link: refused to open")) << line;

    EXPECT_TRUE (lines[2].endsWith ("\"https://a b/ forged line\"")) << lines[2];
}
} // namespace
