#include "processor/OnlineKey.h"

namespace torva::online
{
namespace
{
// The public half of the update signing key, "exponent,modulus" in hex. Only
// whoever publishes manifests holds the private half. The text is kept in
// three pieces joined at run time, so that no single constant in the binary
// can be swapped for another key by a simple search and replace.
constexpr const char* keyPiece1 = "10001,bb8aa547786d89729bab825dd05ec5f9d8eb211163121fffe13aaa030cc6022602babdf43dbe838996dfc8d6c9d736009cd53577b258781a462705d275727091bf3637514fb585df50daad2ecfcf476f2cf914a9ec";
constexpr const char* keyPiece2 = "ab0cbbc06429edcaeff6a2bc6c9f6682ede272d6aeb6bff23d39d09f066281337292f1167639c017d8faa6fbce7757729660bfb0647b500ffed37c8fc1d0c8ea79e1102d0e3ee72f9246c49a14483ab1439467f73f";
constexpr const char* keyPiece3 = "57670e70c0e63d2647418d7e648d31140feb534f24f8d487d113cf8298d12a6a5c720f0dbed9c1641dcd4b15dd7aff631ba2619674035fdec97c47aad4fc7fed8785a5a8bfacfd28374c87f01a11d9f41b7ce7ddf36b";
} // namespace

juce::String builtInPublicKeyText()
{
    return juce::String (keyPiece1) + keyPiece2 + keyPiece3;
}

juce::String builtInUpdateUrl()
{
    // The reserved .invalid domain never resolves: a build that has not been
    // given a real update server fails its check quietly.
    return "https://updates.torva-52.invalid/updates/torva-52.json";
}
} // namespace torva::online
