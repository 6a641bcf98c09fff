#pragma once

#include <algorithm>
#include <cmath>

/** The items of the choice parameters (and of the meter mode) that the code
    tests, in the order the layout lists their names (the stored index is
    the enumerator's value).
    They live beside the engine because the engine reads these choices and
    includes nothing above itself; the model, the interface and the
    processor take them through model/ParameterChoices.h. */
namespace torva::choices
{
enum class StereoEdit
{
    leftMid = 0, ///< "L / Mid"
    both = 1,    ///< "Both"
    rightSide = 2 ///< "R / Side"
};

enum class StereoMode
{
    link = 0,     ///< "Link"
    dualMono = 1, ///< "Dual Mono"
    midSide = 2   ///< "M-S"
};

enum class DualUnit
{
    off = 0,     ///< "Off"
    serial = 1,  ///< "Serial"
    parallel = 2 ///< "Parallel"
};

/** The hardware revision a unit models. */
enum class Era
{
    revA = 0,   ///< "Rev A"
    revDln = 1, ///< "Rev D/LN"
    revF = 2,   ///< "Rev F"
    ae = 3      ///< "AE"
};

/** The oversampling factor while playing live. */
enum class Oversampling
{
    x1 = 0, ///< "1x"
    x2 = 1, ///< "2x"
    x4 = 2  ///< "4x"
};

/** The oversampling factor while the host renders offline. */
enum class RenderOversampling
{
    sameAsLive = 0, ///< "Same"
    x2 = 1,         ///< "2x"
    x4 = 2,         ///< "4x"
    x8 = 3          ///< "8x"
};

/** How far each unit's parts stray from their nominal values. */
enum class Tolerance
{
    off = 0,    ///< "Off"
    light = 1,  ///< "Light"
    vintage = 2 ///< "Vintage"
};

/** What a unit's meter shows, one per meter key (kept with the instance,
    not a parameter). */
enum class MeterMode
{
    gainReduction = 0, ///< gain reduction
    output8 = 1,       ///< output level, 0 VU = +8 dB
    output4 = 2,       ///< output level, 0 VU = +4 dB
    off = 3            ///< off
};

/** The key filter's slope; each step doubles the filter's poles. */
enum class ScHpfSlope
{
    perOctave6 = 0,  ///< "6 dB/oct"
    perOctave12 = 1, ///< "12 dB/oct"
    perOctave24 = 2  ///< "24 dB/oct"
};

/** The choice a plain parameter value stands for: rounded to the nearest
    index. A value outside the items (a NaN included) is handed on as it
    rounds; callers compare it against the enumerators only. */
template <typename Choice>
Choice fromPlain (float plain) noexcept
{
    return static_cast<Choice> (std::isfinite (plain) ? static_cast<int> (std::lround (plain)) : -1);
}

/** The last item of a choice that code keeps indices within. */
template <typename Choice>
constexpr Choice lastItem() noexcept;

template <>
constexpr Era lastItem<Era>() noexcept
{
    return Era::ae;
}

/** The stored index of the item a plain value stands for, kept within the
    items: for a table indexed by the choice. A NaN reads as the first. */
template <typename Choice>
int clampedIndex (float plain) noexcept
{
    const auto last = static_cast<float> (lastItem<Choice>());
    return std::isfinite (plain) ? static_cast<int> (std::lround (std::clamp (plain, 0.0f, last))) : 0;
}

/** The stored index of a choice. */
template <typename Choice>
constexpr int indexOf (Choice choice) noexcept
{
    return static_cast<int> (choice);
}

/** The plain value of a choice, as the parameter stores it. */
template <typename Choice>
constexpr float toPlain (Choice choice) noexcept
{
    return static_cast<float> (static_cast<int> (choice));
}
} // namespace torva::choices
