#pragma once

#include <juce_core/juce_core.h>
#include <juce_cryptography/juce_cryptography.h>

namespace torva::crypto
{
/** Shortest modulus accepted for a signing key. Raw RSA over a short modulus
    can be factored, and a forged manifest could then point users anywhere. */
inline constexpr int minimumKeyBits = 2048;

/** The value as JSON text all on one line: "{", each property as its quoted
    name, ": " and its value, separated by ", ", then "}"; arrays as "[a, b]".
    Strings escape the quote, the backslash, \b \f \t \r \n and other control
    characters (as \u00XX) and keep every other character as UTF-8; whole
    numbers are written in decimal, other finite doubles as the framework's
    var text, non-finite ones and void as null.
    Any thread; allocates. The same function must produce the text a
    publisher signs and the text checked here, byte for byte, so it is ours
    rather than the framework's writer (whose escaping differs by version). */
juce::String oneLineJson (const juce::var& value);

/** The signed text of a manifest object: oneLineJson of a copy holding every
    property except the one named exactly "sig", in the object's own order.
    A value that is not an object gives an empty text. */
juce::String canonicalText (const juce::var& obj);

/** SHA-256 of the text's UTF-8 bytes as an unsigned number, the first digest
    byte being the least significant. */
juce::BigInteger digestNumber (const juce::String& text);

/** Whether the key has a non-zero exponent and a modulus of at least
    minimumKeyBits bits. */
bool keyIsUsable (const juce::RSAKey& key);

/** True when obj is an object whose "sig" holds the hexadecimal signature
    (raw RSA, no padding) of canonicalText (obj) under the public key.
    Refused without any arithmetic: a missing or empty "sig", one with
    anything but hex digits, one with more digits than the modulus, a value
    not in 1..modulus-1, and an unusable key. Any thread; allocates; keeps no
    state. */
bool verify (const juce::var& obj, const juce::RSAKey& key);
} // namespace torva::crypto
