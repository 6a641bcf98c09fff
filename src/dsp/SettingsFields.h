#pragma once

#include <cmath>
#include <cstddef>
#include <type_traits>

namespace torva::dsp::settings_fields
{
/** How a change of a settings field reaches the sound. */
enum class Change
{
    inPlace,     // taken by the running units at once, gliding where they glide
    structural,  // changes the unit graph: crossfaded from the old graph to the new one
    keysOnly     // a unit record of which only the ratio keys change the graph
};

/** True for a record that lists its fields: a static `forEachField (f)` that
    calls f (member pointer, Change) once for every field, in the record's
    order. Every place that walks the fields walks that one list. */
template <typename T>
concept FieldListed = requires { T::forEachField ([] (auto, Change) {}); };

namespace detail
{
/** Converts to any field type; only named in unevaluated operands. */
struct AnyField
{
    template <typename T>
    operator T() const noexcept;
};

/** The number of members of an aggregate: the most initialisers it takes. */
template <typename Record, typename... Given>
consteval std::size_t aggregateFieldCount() noexcept
{
    if constexpr (requires { Record { Given {}..., AnyField {} }; })
        return aggregateFieldCount<Record, Given..., AnyField>();
    else
        return sizeof...(Given);
}

template <FieldListed Record>
consteval std::size_t listedFieldCount() noexcept
{
    std::size_t n = 0;
    Record::forEachField ([&n] (auto, Change) { ++n; });
    return n;
}
} // namespace detail

/** True when a record's list names as many fields as the record has, so that
    a field added to the record but not to its list fails to compile. */
template <FieldListed Record>
inline constexpr bool listsEveryField = detail::listedFieldCount<Record>() == detail::aggregateFieldCount<Record>();

/** Replaces every non-finite float field by the field's default, in nested
    listed records too, so that NaN or infinity never reaches a recursive
    state. Returns true when a field was replaced. */
template <FieldListed Record>
bool replaceNonFinite (Record& record) noexcept
{
    const Record defaults;
    bool replaced = false;
    Record::forEachField ([&] (auto member, Change) {
        auto& field = record.*member;
        using Field = std::remove_cvref_t<decltype (field)>;
        if constexpr (std::is_same_v<Field, float>)
        {
            if (! std::isfinite (field))
            {
                field = defaults.*member;
                replaced = true;
            }
        }
        else if constexpr (FieldListed<Field>)
        {
            replaced = replaceNonFinite (field) || replaced;
        }
    });
    return replaced;
}
} // namespace torva::dsp::settings_fields
