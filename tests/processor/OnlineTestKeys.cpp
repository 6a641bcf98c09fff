/*
 * Loads the fixture key pairs and signs test objects with them. testKeys() reads a pair on first
 * use and keeps it; signedCopy() drops any old "sig", has signatureNumber() sign the canonical
 * text and adds the result as the last member.
 */
#include "processor/OnlineTestKeys.h"

#include "processor/Crypto.h"

#include <gtest/gtest.h>

#include <map>

namespace torva::test
{
namespace
{
juce::File fixtureFolder()
{
    const auto root = juce::SystemStats::getEnvironmentVariable ("TORVA_TEST_SOURCE_DIR", {});
    return juce::File (root).getChildFile ("fixtures").getChildFile ("online");
}
} // namespace

const TestKeyPair& testKeys (int bits)
{
    // References to map elements stay valid when another size is added, so callers may hold two
    // pairs at once.
    static std::map<int, TestKeyPair> pairs;
    auto& pair = pairs[bits];

    // An empty text means not loaded yet, so a missing fixture is tried and reported again on each
    // call.
    if (pair.publicText.isEmpty())
    {
        const auto stem = "test-" + juce::String (bits);
        pair.publicText = fixtureFolder().getChildFile (stem + ".public").loadFileAsString().trim();
        pair.publicKey = juce::RSAKey (pair.publicText);
        pair.privateKey = juce::RSAKey (fixtureFolder().getChildFile (stem + ".private").loadFileAsString().trim());
        EXPECT_TRUE (pair.publicText.isNotEmpty()) << "missing key fixture " << stem << " (is TORVA_TEST_SOURCE_DIR set?)";
    }

    return pair;
}

juce::BigInteger signatureNumber (const juce::var& obj, const juce::RSAKey& privateKey)
{
    auto number = torva::crypto::digestNumber (torva::crypto::canonicalText (obj));
    privateKey.applyToValue (number);
    return number;
}

juce::var signedCopy (const juce::var& obj, const juce::RSAKey& privateKey)
{
    juce::DynamicObject::Ptr copy (new juce::DynamicObject());

    for (auto& prop : obj.getDynamicObject()->getProperties())
        if (prop.name.toString() != "sig")
            copy->setProperty (prop.name, prop.value);

    // result and copy share one object, so the "sig" set through copy appears in result.
    juce::var result (copy.get());
    copy->setProperty ("sig", signatureNumber (result, privateKey).toString (16));
    return result;
}

juce::var manifestOf (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    juce::DynamicObject::Ptr object (new juce::DynamicObject());

    // A repeated name overwrites the earlier value and keeps its place.
    for (const auto& [name, value] : members)
        object->setProperty (name, value);

    return juce::var (object.get());
}
} // namespace torva::test
