/*
 * Pins down which text of a manifest is signed and which signatures over it verify() accepts. Most
 * tests sign a sample object with a fixture key pair, alter the object or its "sig" in a separate
 * copy, and check the verdict under the public key. The first two tests cover the text itself,
 * since a signature holds only if signer and checker write the same bytes. Cases sit in tables
 * whose text names the one that failed.
 */
#include "processor/Crypto.h"
#include "processor/OnlineKey.h"
#include "processor/OnlineTestKeys.h"

#include <gtest/gtest.h>

namespace
{
using torva::test::manifestOf;
using torva::test::signedCopy;
using torva::test::testKeys;

// Mixes text, a bool, a nested object and an array with escaped quotes, so that signing covers
// each of these. A different nonce gives different content and thus another signature.
juce::var sampleManifest (const juce::String& nonce = "0")
{
    juce::Array<juce::var> notes { juce::var ("Faster meters"), juce::var ("Fixed a \"quoted\" note") };
    return manifestOf ({ { "product", "TORVA-52" },
                         { "latest", "1.0.7" },
                         { "released", "2026-12-01" },
                         { "critical", false },
                         { "download", manifestOf ({ { "linux", "https://example.invalid/dl" } }) },
                         { "notes", notes },
                         { "nonce", nonce } });
}

// A juce::var holds its object by reference, so a plain copy would let setProperty change the
// caller's object too. Writing the JSON and parsing it back gives an object of its own. An
// existing "sig" is replaced; otherwise it is added.
juce::var withSig (const juce::var& obj, const juce::var& sig)
{
    auto copy = juce::JSON::parse (torva::crypto::oneLineJson (obj));
    copy.getDynamicObject()->setProperty ("sig", sig);
    return copy;
}

juce::var without (const juce::var& obj, const char* name)
{
    // Parsed anew for the same reason as in withSig(): the removal must not reach the caller's
    // object.
    auto copy = juce::JSON::parse (torva::crypto::oneLineJson (obj));
    copy.getDynamicObject()->removeProperty (name);
    return copy;
}

TEST (OnlineSignature, oneLineJsonWritesTheTextThatIsSignedByteForByte)
{
    struct Case
    {
        const char* json;   // parsed first, as a manifest is
        const char* expected;
    };

    const std::vector<Case> cases {
        { "{}", "{}" },
        { "[]", "[]" },
        { "{\"b\":1,\"a\":[true,false,null],\"c\":{\"d\":\"e\"}}", "{\"b\": 1, \"a\": [true, false, null], \"c\": {\"d\": \"e\"}}" },
        { "[-12345678901234, 0.5, 28.0, 1e300]", "[-12345678901234, 0.5, 28.0, 1.0e300]" },
        { "[\"quote \\\" backslash \\\\ slash /\"]", "[\"quote \\\" backslash \\\\ slash /\"]" },
        { "[\"\\b\\f\\t\\r\\n\\u0001\\u007f\"]", "[\"\\b\\f\\t\\r\\n\\u0001\\u007f\"]" },
        { "[\"caf\\u00e9 \\u266b \xf0\x9f\x8e\xb5\"]", "[\"caf\xc3\xa9 \xe2\x99\xab \xf0\x9f\x8e\xb5\"]" },
        { "{\"k\" : \n [ 1 ,2 ] }", "{\"k\": [1, 2]}" },
    };

    for (const auto& c : cases)
    {
        juce::var parsed;
        // The parse result is asserted so that a bad case text stops the test here and is not
        // compared as an empty value.
        ASSERT_TRUE (juce::JSON::parse (juce::String::fromUTF8 (c.json), parsed).wasOk()) << c.json;
        EXPECT_EQ (torva::crypto::oneLineJson (parsed), juce::String::fromUTF8 (c.expected)) << c.json;
    }
}

TEST (OnlineSignature, theSignedTextLeavesOutExactlyTheSigMember)
{
    // Only the exact lower-case name is left out: "Sig" stays in the text, and the other members
    // keep their order.
    const auto obj = juce::JSON::parse ("{\"a\": 1, \"sig\": \"ff\", \"Sig\": \"x\", \"b\": \"2\"}");
    EXPECT_EQ (torva::crypto::canonicalText (obj), "{\"a\": 1, \"Sig\": \"x\", \"b\": \"2\"}");

    // Values without members have no signed text at all, so the result is empty and not their
    // JSON.
    for (const auto& notAnObject : { juce::var(), juce::JSON::parse ("[1]"), juce::var ("text"), juce::var (3) })
        EXPECT_EQ (torva::crypto::canonicalText (notAnObject), "");
}

TEST (OnlineSignature, aValidSignatureVerifiesAndAnyChangeToTheContentBreaksIt)
{
    const auto& keys = testKeys (2048);
    const auto good = signedCopy (sampleManifest(), keys.privateKey);
    ASSERT_TRUE (torva::crypto::verify (good, keys.publicKey));

    const auto served = torva::crypto::oneLineJson (good);
    // No string in the sample contains ", " or ": ", so only white space between tokens changes
    // and the content stays the same. The check below makes sure that something did change.
    const auto reformatted = served.replace (", ", " ,\r\n\t ").replace (": ", "   :");
    ASSERT_NE (reformatted, served);

    auto changedValue = juce::JSON::parse (served);
    changedValue.getDynamicObject()->setProperty ("latest", "1.0.8");

    auto changedType = juce::JSON::parse (served);
    // The bool false and the text "false" differ in the signed text by the quotes, which is enough
    // to change the digest.
    changedType.getDynamicObject()->setProperty ("critical", "false");

    // Each variant is parsed from the served text again, so this change inside the nested object
    // cannot leak into the other cases.
    auto changedNested = juce::JSON::parse (served);
    changedNested["download"].getDynamicObject()->setProperty ("linux", "https://example.invalid/dm");

    auto added = juce::JSON::parse (served);
    added.getDynamicObject()->setProperty ("extra", 1);

    // The same members, served in another order than the one signed.
    auto reordered = manifestOf ({ { "latest", good["latest"] }, { "product", good["product"] } });
    // Setting a name that is already there keeps its place, so "latest" stays ahead of "product"
    // while all values, "sig" included, equal those of the signed object.
    for (auto& prop : good.getDynamicObject()->getProperties())
        reordered.getDynamicObject()->setProperty (prop.name, prop.value);

    auto upperHex = juce::JSON::parse (served);
    upperHex.getDynamicObject()->setProperty ("sig", good["sig"].toString().toUpperCase());

    struct Case
    {
        const char* what;
        juce::var obj;
        bool valid;
    };

    const std::vector<Case> cases {
        { "the signed object", good, true },
        { "the same reply parsed from other white space", juce::JSON::parse (reformatted), true },
        { "the signature in capital hex digits", upperHex, true },
        { "a changed value", changedValue, false },
        { "a value of another type", changedType, false },
        { "a changed nested value", changedNested, false },
        { "an added member", added, false },
        { "the members in another order", reordered, false },
        { "the signature of other content", withSig (good, signedCopy (sampleManifest ("1"), keys.privateKey)["sig"]), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (torva::crypto::verify (c.obj, keys.publicKey), c.valid) << c.what;
}

TEST (OnlineSignature, aShortSignatureIsValidWithOrWithoutLeadingZerosUpToTheModulusLength)
{
    // About one signature in thirteen has a zero top digit under this modulus;
    // search the nonce until one does.
    const auto& keys = testKeys (2048);
    // The public text is exponent, comma, modulus in hex, so what follows the comma gives the
    // modulus length in digits.
    const auto modulusDigits = keys.publicText.fromFirstOccurrenceOf (",", false, false).length();
    juce::var shortOne;
    juce::String hex;

    // toString (16) writes no leading zeros, so a signature with a zero top digit shows up as a
    // shorter text. At one in thirteen, 200 tries would all miss with a chance of about one in ten
    // million.
    for (int nonce = 0; nonce < 200 && shortOne.isVoid(); ++nonce)
    {
        auto candidate = signedCopy (sampleManifest (juce::String (nonce)), keys.privateKey);

        if (candidate["sig"].toString().length() < modulusDigits)
        {
            shortOne = candidate;
            hex = candidate["sig"].toString();
        }
    }

    // Without a short signature the table below would test an empty text, so the test stops here.
    ASSERT_FALSE (shortOne.isVoid());

    struct Case
    {
        const char* what;
        juce::String sig;
        bool valid;
    };

    // All three texts stand for the same number; only the length decides. With the 512 digits of a
    // 2048-bit modulus, a 511-digit signature passes as it is and padded to 512, but not at 513.
    const std::vector<Case> cases {
        { "fewer digits than the modulus", hex, true },
        { "padded with zeros to the modulus length", hex.paddedLeft ('0', modulusDigits), true },
        { "padded one digit beyond the modulus length", hex.paddedLeft ('0', modulusDigits + 1), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (torva::crypto::verify (withSig (shortOne, c.sig), keys.publicKey), c.valid) << c.what;
}

TEST (OnlineSignature, malformedSignaturesAreRefused)
{
    const auto& keys = testKeys (2048);
    const auto good = signedCopy (sampleManifest(), keys.privateKey);
    const auto sig = good["sig"].toString();
    const auto modulus = keys.publicText.fromFirstOccurrenceOf (",", false, false);

    // In modular arithmetic the modulus counts as 0 and the modulus plus one as 1. The modulus has
    // no more digits than a signature may have, so a length check alone would let it through; the
    // value has to be compared as well.
    juce::BigInteger modulusPlusOne;
    modulusPlusOne.parseString (modulus, 16);
    modulusPlusOne += 1;

    struct Case
    {
        const char* what;
        juce::var sig;
    };

    // Several cases keep the good digits and add a sign, a prefix or a blank: a hex reader that
    // skips odd characters would still get the right number from some of them, so the text itself
    // must be checked.
    const std::vector<Case> cases {
        { "empty", "" },
        { "zero", "0" },
        { "many zeros", juce::String::repeatedString ("0", 40) },
        { "negative", "-" + sig },
        { "with a plus sign", "+" + sig },
        { "with a 0x prefix", "0x" + sig },
        { "with a blank in front", " " + sig },
        { "with a blank inside", sig.substring (0, 10) + " " + sig.substring (10) },
        { "with a non-hex letter", sig.replaceSection (5, 1, "g") },
        { "the modulus itself", modulus },
        { "the modulus plus one", modulusPlusOne.toString (16) },
        { "longer than the modulus", sig + "0" },
        { "a huge number", juce::String::repeatedString ("f", 100000) },
        { "a number instead of text", 12345 },
        { "an array", juce::Array<juce::var> { juce::var (sig) } },
    };

    // withSig() stores the value as it is, so the number and the array reach verify() with their
    // own types and not as text.
    for (const auto& c : cases)
        EXPECT_FALSE (torva::crypto::verify (withSig (good, c.sig), keys.publicKey)) << c.what;

    EXPECT_FALSE (torva::crypto::verify (without (good, "sig"), keys.publicKey)) << "missing";
}

TEST (OnlineSignature, aCaseVariantOfSigIsSignedContentNotTheSignature)
{
    const auto& keys = testKeys (2048);
    const auto good = signedCopy (sampleManifest(), keys.privateKey);

    // The right signature under the name "SIG" leaves the object without a "sig", so it must count
    // as unsigned.
    auto alone = without (good, "sig");
    alone.getDynamicObject()->setProperty ("SIG", good["sig"]);
    EXPECT_FALSE (torva::crypto::verify (alone, keys.publicKey));

    auto content = sampleManifest();
    content.getDynamicObject()->setProperty ("Sig", "part of the content");
    // Here "Sig" is present when the object is signed, so it belongs to the signed text: the
    // object verifies with it and fails once it is removed.
    const auto besideReal = signedCopy (content, keys.privateKey);
    EXPECT_TRUE (torva::crypto::verify (besideReal, keys.publicKey));
    EXPECT_FALSE (torva::crypto::verify (without (besideReal, "Sig"), keys.publicKey));
}

TEST (OnlineSignature, valuesThatAreNotObjectsAndUnusableKeysAreRefused)
{
    const auto& keys = testKeys (2048);
    const auto& small = testKeys (1024);
    const auto good = signedCopy (sampleManifest(), keys.privateKey);
    const auto smallSigned = signedCopy (sampleManifest(), small.privateKey);

    // Correct arithmetic under the 1024-bit pair, but the key is too short.
    juce::BigInteger check;
    check.parseString (smallSigned["sig"].toString(), 16);
    small.publicKey.applyToValue (check);
    // Applying the public key to the signature must give back the digest number. This shows that
    // the refusal below is not due to a wrong signature.
    ASSERT_EQ (check, torva::crypto::digestNumber (torva::crypto::canonicalText (smallSigned)));
    EXPECT_FALSE (torva::crypto::verify (smallSigned, small.publicKey));

    // Three keys that cannot check anything: an empty one, one with exponent 0 and the real
    // modulus, and one with the usual exponent (hex 10001, or 65537) and modulus 0.
    EXPECT_FALSE (torva::crypto::verify (good, juce::RSAKey()));
    EXPECT_FALSE (torva::crypto::verify (good, juce::RSAKey ("0," + keys.publicText.fromFirstOccurrenceOf (",", false, false))));
    EXPECT_FALSE (torva::crypto::verify (good, juce::RSAKey ("10001,0")));

    for (const auto& notAnObject : { juce::JSON::parse ("[1, 2]"), juce::var ("text"), juce::var (3), juce::var(), juce::var (true) })
        EXPECT_FALSE (torva::crypto::verify (notAnObject, keys.publicKey)) << notAnObject.toString();
}

// Builds the key from its text form, so a damaged key text that keyIsUsable() rejects is noticed
// here.
TEST (OnlineSignature, theBuiltInKeyIsAUsableFullLengthKey)
{
    // Only the public half exists; nothing here can sign for it.
    EXPECT_TRUE (torva::crypto::keyIsUsable (juce::RSAKey (torva::online::builtInPublicKeyText())));
}
} // namespace
