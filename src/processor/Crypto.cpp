/*
 * Turns a JSON object into one fixed text and checks an RSA signature, carried in the object's own
 * "sig" property, against that text. The signature's form, length and range and the key's strength
 * are tested first, so the costly modular arithmetic runs only on plausible input. The result is
 * then compared with the SHA-256 number of the object rewritten without "sig". Signer and checker
 * must produce identical bytes, so a change to spacing, escaping or number format here invalidates
 * existing signatures.
 */
#include "processor/Crypto.h"

#include <cmath>

namespace torva::crypto
{
namespace
{
void writeEscapedUnit (juce::MemoryOutputStream& out, juce::juce_wchar c)
{
    // Callers pass only 0 to 31 and 127, so four digits suffice: 127 gives "7f", padded to "007f".
    out << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
}

void writeString (juce::MemoryOutputStream& out, const juce::String& text)
{
    out << '"';

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        switch (c)
        {
            case '"':  out << "\\\""; break;
            case '\\': out << "\\\\"; break;
            case '\b': out << "\\b"; break;
            case '\f': out << "\\f"; break;
            case '\t': out << "\\t"; break;
            case '\r': out << "\\r"; break;
            case '\n': out << "\\n"; break;
            default:
                if (c < 32 || c == 127)
                    writeEscapedUnit (out, c);
                else
                    out << juce::String::charToString (c);
                break;
        }
    }

    out << '"';
}

// Recurses once per array or object level, so the caller must bound the nesting of outside input.
void writeValue (juce::MemoryOutputStream& out, const juce::var& v)
{
    if (v.isString())
    {
        writeString (out, v.toString());
    }
    else if (v.isBool())
    {
        out << (static_cast<bool> (v) ? "true" : "false");
    }
    else if (v.isInt() || v.isInt64())
    {
        out << juce::String (static_cast<juce::int64> (v));
    }
    else if (v.isDouble())
    {
        const auto d = static_cast<double> (v);
        out << (std::isfinite (d) ? v.toString() : juce::String ("null"));
    }
    else if (const auto* array = v.getArray())
    {
        out << '[';

        for (int i = 0; i < array->size(); ++i)
        {
            if (i > 0)
                out << ", ";

            writeValue (out, array->getReference (i));
        }

        out << ']';
    }
    else if (auto* object = v.getDynamicObject())
    {
        out << '{';
        const auto& props = object->getProperties();

        // Properties keep their stored order and are not sorted, so the same properties in another
        // order give a different text.
        for (int i = 0; i < props.size(); ++i)
        {
            if (i > 0)
                out << ", ";

            writeString (out, props.getName (i).toString());
            out << ": ";
            writeValue (out, props.getValueAt (i));
        }

        out << '}';
    }
    else
    {
        // void, undefined, methods and binary data have no JSON value.
        out << "null";
    }
}

bool isHexDigits (const juce::String& text)
{
    // The empty text is tested apart because containsOnly accepts it.
    return text.isNotEmpty() && text.containsOnly ("0123456789abcdefABCDEF");
}

struct KeyParts
{
    juce::BigInteger exponent, modulus;
};

// RSAKey keeps its numbers to itself; its text form is "exponent,modulus".
KeyParts partsOf (const juce::RSAKey& key)
{
    // For example, "11,c5" gives exponent 17 and modulus 197.
    const auto text = key.toString();
    KeyParts parts;
    parts.exponent.parseString (text.upToFirstOccurrenceOf (",", false, false), 16);
    parts.modulus.parseString (text.fromFirstOccurrenceOf (",", false, false), 16);
    return parts;
}
} // namespace

juce::String oneLineJson (const juce::var& value)
{
    juce::MemoryOutputStream out;
    writeValue (out, value);
    return out.toUTF8();
}

juce::String canonicalText (const juce::var& obj)
{
    auto* object = obj.getDynamicObject();

    if (object == nullptr)
        return {};

    juce::DynamicObject::Ptr copy (new juce::DynamicObject());
    const auto& props = object->getProperties();

    // Only the top level is filtered: a "sig" inside a nested object stays part of the signed
    // text.
    for (int i = 0; i < props.size(); ++i)
        if (props.getName (i).toString() != "sig")
            copy->setProperty (props.getName (i), props.getValueAt (i));

    return oneLineJson (juce::var (copy.get()));
}

juce::BigInteger digestNumber (const juce::String& text)
{
    const juce::SHA256 sha (text.toUTF8());
    juce::BigInteger number;
    number.loadFromMemoryBlock (sha.getRawData());
    return number;
}

bool keyIsUsable (const juce::RSAKey& key)
{
    const auto parts = partsOf (key);
    // getHighestBit is a zero-based index and -1 for zero, so 2047 means 2048 bits and a zero
    // modulus counts as 0 bits.
    return ! parts.exponent.isZero() && parts.modulus.getHighestBit() + 1 >= minimumKeyBits;
}

bool verify (const juce::var& obj, const juce::RSAKey& key)
{
    if (! obj.isObject() || obj.getDynamicObject() == nullptr)
        return false;

    const auto sigText = obj.getProperty ("sig", juce::var()).toString();

    if (! isHexDigits (sigText) || ! keyIsUsable (key))
        return false;

    // A text longer than the modulus cannot be a signature under this key;
    // refusing it also bounds the arithmetic a hostile reply can cause.
    const auto parts = partsOf (key);
    // Hex digits rounded up: highest bit 2047 gives 2051 / 4 = 512 digits, and 2048 gives 513.
    const auto modulusDigits = (parts.modulus.getHighestBit() + 4) / 4;

    if (sigText.length() > modulusDigits)
        return false;

    juce::BigInteger signature;
    signature.parseString (sigText, 16);

    if (signature.isZero() || signature >= parts.modulus)
        return false;

    // Works in place: afterwards signature holds the number recovered with the public key, no
    // longer the one sent.
    if (! key.applyToValue (signature))
        return false;

    return signature == digestNumber (canonicalText (obj));
}
} // namespace torva::crypto
