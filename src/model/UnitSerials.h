#pragma once

#include "dsp/WornSerial.h"

#include <array>

namespace torva::serials
{
/** Every instance has a unit serial 1 to 9999 that seeds its part
    tolerances; new instances take the default unless the user asks for one
    of their own. */
inline constexpr int defaultSerial = 412;
inline constexpr int lowest = 1;
inline constexpr int highest = 9999;

/** A unit the user can pick by name. */
struct NamedUnit
{
    int serial;
    const char* name;
    const char* tag;
    const char* description;
};

inline constexpr std::array<NamedUnit, 4> namedUnits { {
    { 1, "MATCHED PAIR", "#0001", "matched pair: left and right identical, no drift" },
    { 412, "LIGHT DRIFT", "#0412", "light drift: the 1.0 default unit, a well-kept original" },
    { 733, "WARM LEFT SIDE", "#0733", "warm left side: the left channel is a little darker and fuller" },
    { wornSerial, "VINTAGE WORN", "#1967", "vintage worn: the most drift, old caps and a tired FET" },
} };

/** The serials a random pick must avoid: the named ones with their own
    character (412, 733, 1967) and the hidden worn one. */
constexpr bool isNamedOrWornSerial (int serial) noexcept
{
    return serial == 412 || serial == 733 || serial == wornSerial || serial == hiddenWornSerial;
}
} // namespace torva::serials
