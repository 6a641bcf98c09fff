#pragma once

#include <juce_core/juce_core.h>

namespace torva::online
{
/** The update signing public key built into the system, in the framework's
    RSAKey text form ("exponent,modulus", hexadecimal): the default of the
    setting "updatePublicKey", which nothing in the system writes. */
juce::String builtInPublicKeyText();

/** The built-in manifest address: the default of the setting "updateUrl". */
juce::String builtInUpdateUrl();
} // namespace torva::online
