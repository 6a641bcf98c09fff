#pragma once

/** The worn unit has two serials: its own, shown everywhere, and a hidden one
    that draws the same parts. The rule lives beside the engine because the
    engine seeds the part tolerances and includes nothing above itself; the
    model, the interface and the processor take it through
    model/UnitSerials.h. */
namespace torva::serials
{
inline constexpr int wornSerial = 1967;

/** A serial that draws the worn unit's parts but is printed as its number. */
inline constexpr int hiddenWornSerial = 5252;

/** The number a serial is shown, heard and stored as: the hidden worn serial
    is the worn unit. */
constexpr int shownSerial (int serial) noexcept
{
    return serial == hiddenWornSerial ? wornSerial : serial;
}

/** The serial whose parts a unit draws: the worn unit draws the hidden worn
    serial's. */
constexpr int partsSerial (int serial) noexcept
{
    return serial == wornSerial ? hiddenWornSerial : serial;
}
} // namespace torva::serials
