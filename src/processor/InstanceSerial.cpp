// The new-instance choice (every new instance unit 412, or a serial of its
// own) and the name of the plug-in wrapper.

#include "processor/PluginProcessor.h"

#include "model/AtomicFile.h"
#include "model/UnitSerials.h"
#include "model/UserPresets.h"
#include "model/UserPresetsReader.h"

#include <array>

namespace
{
// A file that is only ever four or six characters long; anything far larger
// is not one of ours and is not read into memory.
constexpr juce::int64 maxNewInstanceFileBytes = 4096;

juce::File newInstanceFile()
{
    return torva::presets::userDirectory().getParentDirectory().getChildFile ("new-instance.txt");
}
/** The file's text for "every new instance is the default unit": "0412". */
juce::String defaultSerialText()
{
    return juce::String::formatted ("%04d", torva::serials::defaultSerial);
}
} // namespace

bool TorvaProcessor::isNewInstanceRandom()
{
    const auto text = torva::presets::readBoundedText (newInstanceFile(), maxNewInstanceFileBytes);
    return ! text.has_value() || text->trim() != defaultSerialText();
}

void TorvaProcessor::setNewInstanceRandom (bool random)
{
    const auto file = newInstanceFile();
    file.getParentDirectory().createDirectory();
    torva::support::replaceFileAtomically (file, random ? juce::String ("random") : defaultSerialText());
}

juce::String TorvaProcessor::formatName() const
{
    // The framework's wrapper descriptions by wrapper type; an undefined
    // wrapper is the one format the framework does not know by name.
    static constexpr std::array<const char*, 9> names {
        "CLAP", "VST", "VST3", "AU", "AUv3", "AAX", "Standalone", "Unity", "LV2"
    };

    const auto type = static_cast<int> (wrapperType);
    if (type < 0 || type >= static_cast<int> (names.size()))
        return {};

    return names[static_cast<size_t> (type)];
}
