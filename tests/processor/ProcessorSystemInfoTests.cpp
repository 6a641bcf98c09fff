// The system report that support reads: nine lines, each formatted exactly.

#include "processor/PluginProcessor.h"
#include "processor/ProcessorSystemInfo.h"

#include <gtest/gtest.h>

namespace
{
// Each call asks the processor for a new report, so a test can change the processor between calls
// and read the updated lines.
juce::StringArray reportLines (const TorvaProcessor& processor)
{
    return juce::StringArray::fromLines (processor.getSystemInfo());
}

// Takes the value in the parameter's own units and normalises it, because setValueNotifyingHost
// expects 0 to 1. A fatal assertion needs a function that returns void, and on an unknown id it
// leaves this helper, not the calling test.
void setPlain (TorvaProcessor& processor, const char* id, float plain)
{
    auto* parameter = processor.apvts.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}
} // namespace

TEST (SystemInfo, TheReportHasNineNonEmptyLinesInTheirOrderWithoutATrailingLineEnd)
{
    TorvaProcessor processor;
    const auto text = processor.getSystemInfo();
    const auto lines = reportLines (processor);

    // Fatal, because the checks below address lines by fixed index; the whole report is printed on
    // failure.
    ASSERT_EQ (lines.size(), 9) << text;
    EXPECT_FALSE (text.endsWithChar ('\n'));

    // No wrapper type is set before the processor is created, and that undefined type is reported
    // as CLAP. The first prefix stops at the build date, which changes with each build and is
    // checked by shape further down. The version is spelled out, so a version change must be made
    // here too.
    const char* prefixes[] { "TORVA-52 1.0.6 (CLAP, 64-bit, built ", "Host: ", "OS: ", "CPU: ", "Audio: ",
                             "Layout: ", "Unit: ", "Settings: ", "Log: " };
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_TRUE (lines[i].startsWith (prefixes[i])) << lines[i];
        EXPECT_TRUE (lines[i].trim().isNotEmpty());
    }

    EXPECT_EQ (lines[1], "Host: Unknown");
    EXPECT_EQ (lines[2], "OS: " + juce::SystemStats::getOperatingSystemName() + " 64-bit");
    EXPECT_TRUE (lines[3].endsWith (" GB")) << lines[3];
    EXPECT_TRUE (lines[3].contains (" cores / ")) << lines[3];
    // Both paths are expected with the home directory shortened to ~, so the text does not depend
    // on the user running the test.
    EXPECT_EQ (lines[7], "Settings: ~/.config/Orlu DSP/TORVA-52");
    EXPECT_EQ (lines[8], "Log: ~/.config/Orlu DSP/TORVA-52/logs/torva.log");

    // The build date: month abbreviation, day without padding, year.
    const auto date = lines[0].fromFirstOccurrenceOf ("built ", false, false).upToLastOccurrenceOf (")", false, false);
    // Splitting at each space keeps empty tokens, so a day still padded as in "Dec  7 2026" would
    // give four parts and fail the count.
    const auto parts = juce::StringArray::fromTokens (date, " ", {});
    ASSERT_EQ (parts.size(), 3) << date;
    EXPECT_EQ (parts[0].length(), 3);
    EXPECT_TRUE (parts[1].containsOnly ("0123456789") && parts[1][0] != '0') << date;
    EXPECT_EQ (parts[2].length(), 4);
}

TEST (SystemInfo, TheAudioLineShowsRateBufferLatencyInSamplesAndMillisecondsOversamplingAndOfflineRendering)
{
    struct Case
    {
        double sampleRate;
        int blockSize;
        int latency;
        // Index of the oversampling choice, not the factor: 0 reads as 1x, 1 as 2x and 2 as 4x.
        float os;
        bool offline;
        const char* expected;
    };

    // Milliseconds are latency / rate * 1000 with two decimals: 96 samples at 48000 Hz give 2.00,
    // and 5 at 44100 Hz give 0.11. A rate of 0 reads as "not playing" and drops the milliseconds,
    // which would otherwise divide by zero.
    const Case cases[] {
        { 0.0, 512, 0, 1.0f, false, "Audio: not playing, buffer 512, latency 0 samples, OS 2x" },
        { 0.0, 0, 7, 0.0f, false, "Audio: not playing, buffer 0, latency 7 samples, OS 1x" },
        { 48000.0, 256, 96, 1.0f, false, "Audio: 48000 Hz, buffer 256, latency 96 samples (2.00 ms), OS 2x" },
        { 44100.0, 512, 5, 2.0f, false, "Audio: 44100 Hz, buffer 512, latency 5 samples (0.11 ms), OS 4x" },
        { 96000.0, 64, 0, 0.0f, true, "Audio: 96000 Hz, buffer 64, latency 0 samples (0.00 ms), OS 1x, offline render" },
        { 22050.5, 128, 1, 0.0f, false, "Audio: 22050.5 Hz, buffer 128, latency 1 samples (0.05 ms), OS 1x" },
        { 384000.0, 2048, 101, 2.0f, true, "Audio: 384000 Hz, buffer 2048, latency 101 samples (0.26 ms), OS 4x, offline render" },
    };

    for (const auto& c : cases)
    {
        TorvaProcessor processor;
        // The values are set directly, without prepareToPlay, so the latency in the line is the
        // one from the table and not one worked out while preparing.
        processor.setRateAndBufferSizeDetails (c.sampleRate, c.blockSize);
        processor.setLatencySamples (c.latency);
        processor.setNonRealtime (c.offline);
        setPlain (processor, "os", c.os);

        EXPECT_EQ (reportLines (processor)[4], juce::String (c.expected));
    }
}

TEST (SystemInfo, TheUnitLineShowsTheChosenOrDrawnSerialWithFourDigitsToleranceAndVoicing)
{
    struct Case
    {
        // Picks the source of the serial: the "unitSerial" parameter when true, instanceSerial
        // when false.
        bool unitChosen;
        float unitSerial;
        int instanceSerial;
        float tolerance;
        int voicing;
        const char* expected;
    };

    // The two serials differ in each row, so reading the wrong source shows up. Serial 5252 is
    // displayed as #1967 from either source, as rows three and four check.
    const Case cases[] {
        { false, 5252.0f, 412, 1.0f, 5, "Unit: #0412, tolerance Light, voicing 5" },
        { false, 412.0f, 7, 0.0f, 5, "Unit: #0007, tolerance Off, voicing 5" },
        { true, 5252.0f, 412, 2.0f, 3, "Unit: #1967, tolerance Vintage, voicing 3" },
        { false, 412.0f, 5252, 1.0f, 1, "Unit: #1967, tolerance Light, voicing 1" },
        { true, 9999.0f, 7, 1.0f, 5, "Unit: #9999, tolerance Light, voicing 5" },
        { true, 1.0f, 7, 0.0f, 5, "Unit: #0001, tolerance Off, voicing 5" },
    };

    for (const auto& c : cases)
    {
        TorvaProcessor processor;
        processor.unitChosen = c.unitChosen;
        // A new instance gets its serial from the new-instance file or a random draw, so it is
        // overwritten to make the line predictable.
        processor.instanceSerial = c.instanceSerial;
        processor.voicing = c.voicing;
        setPlain (processor, "unitSerial", c.unitSerial);
        setPlain (processor, "tolerance", c.tolerance);

        EXPECT_EQ (reportLines (processor)[6], juce::String (c.expected));
    }
}

TEST (SystemInfo, TheLayoutLineCountsTheMainBusChannelsAndSaysWhetherTheSidechainIsOn)
{
    TorvaProcessor processor;
    EXPECT_EQ (reportLines (processor)[5], "Layout: 2 in / 2 out, sidechain off");

    auto layout = processor.getBusesLayout();
    ASSERT_EQ (layout.inputBuses.size(), 2);
    // Input bus 1 is the sidechain. Turning it on in stereo must leave the count at "2 in", since
    // its channels are not added to those of the main bus.
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
    ASSERT_TRUE (processor.setBusesLayout (layout));
    EXPECT_EQ (reportLines (processor)[5], "Layout: 2 in / 2 out, sidechain on");

    // The same layout object is edited again, so the sidechain has to be disabled explicitly here.
    // Mono in with stereo out shows that the two counts are taken separately.
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::disabled();
    ASSERT_TRUE (processor.setBusesLayout (layout));
    EXPECT_EQ (reportLines (processor)[5], "Layout: 1 in / 2 out, sidechain off");
}

TEST (SystemInfo, NumbersAreFormattedAsTheReportPromises)
{
    using namespace torva::report;

    // Megabytes are divided by 1024 and rounded to one decimal: 15923 / 1024 is 15.55 to two
    // places but 15.5498 exactly, hence "15.5", while 8191 rounds up to "8.0".
    const std::pair<int, const char*> memory[] {
        { 16384, "16.0" }, { 15923, "15.5" }, { 8191, "8.0" }, { 1536, "1.5" }, { 0, "0.0" }, { 65536, "64.0" },
    };
    for (const auto& [megabytes, text] : memory)
        EXPECT_EQ (gigabytesText (megabytes), juce::String (text)) << megabytes;

    // The input has the form of the compiler's __DATE__, which pads a one-digit day with a second
    // space; the report keeps a single space.
    const std::pair<const char*, const char*> dates[] {
        { "Oct 25 2026", "Oct 25 2026" }, { "Dec  7 2026", "Dec 7 2026" }, { "Jan  1 2027", "Jan 1 2027" },
    };
    for (const auto& [compiler, text] : dates)
        EXPECT_EQ (buildDateText (compiler), juce::String (text)) << compiler;

    // Six significant digits are kept and trailing zeros dropped, so 11025.5 survives whole while
    // 1234567 turns into exponent form.
    const std::pair<double, const char*> rates[] {
        { 48000.0, "48000" }, { 44100.0, "44100" }, { 176400.0, "176400" }, { 11025.5, "11025.5" },
        { 1234567.0, "1.23457e+06" },
    };
    for (const auto& [rate, text] : rates)
        EXPECT_EQ (sampleRateText (rate), juce::String (text)) << rate;

    // Four digits is a minimum width: 7 is padded with zeros and 12345 keeps all five. Since 5252
    // and 1967 give the same text, the displayed serial cannot be turned back into the stored one.
    const std::pair<int, const char*> serials[] {
        { 7, "#0007" }, { 412, "#0412" }, { 5252, "#1967" }, { 1967, "#1967" }, { 9999, "#9999" }, { 12345, "#12345" },
    };
    for (const auto& [serial, text] : serials)
        EXPECT_EQ (unitSerialText (serial), juce::String (text)) << serial;
}
