// Any bytes in a user preset file leave a valid instance when the preset is
// loaded through the bounded reader.

#include "FuzzInstance.h"

#include "model/FactoryPresets.h"
#include "model/UserPresets.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& fuzz = torva::fuzz::instance();
    auto& p = fuzz.get();

    static const auto file = [&p]
    {
        const auto folder = torva::presets::userDirectory();
        folder.createDirectory();
        const auto presetFile = folder.getChildFile ("Fuzzed.torva52");
        presetFile.replaceWithText ("<TORVA52PRESET/>");
        p.refreshUserPresets();
        return presetFile;
    }();

    torva::fuzz::require (file.replaceWithData (data, size), "preset file written");
    p.loadPreset (static_cast<int> (torva::presets::factory().size()) + p.userPresets.indexOf (file));
    fuzz.requireValid();
    return 0;
}
