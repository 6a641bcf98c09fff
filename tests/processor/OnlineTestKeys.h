#pragma once

#include <juce_core/juce_core.h>
#include <juce_cryptography/juce_cryptography.h>

namespace torva::test
{
/** A test-only signing key pair under tests/fixtures/online, in the
    framework's RSAKey text form. Never the system's built-in key. */
struct TestKeyPair
{
    juce::RSAKey publicKey, privateKey;
    juce::String publicText;
};

/** The pair of the given size (2048 or 1024 bits). */
const TestKeyPair& testKeys (int bits = 2048);

/** The signature number of the object's canonical text under the private
    key, as a publisher computes it. */
juce::BigInteger signatureNumber (const juce::var& obj, const juce::RSAKey& privateKey);

/** A copy of obj (an object) with "sig" set to the lower-case hex signature
    under the private key; "sig" goes last. */
juce::var signedCopy (const juce::var& obj, const juce::RSAKey& privateKey);

/** An object with the given members in order.
    */
juce::var manifestOf (std::initializer_list<std::pair<const char*, juce::var>> members);
} // namespace torva::test
