#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace amp_dsp
{
namespace field_count_detail
{
/** Stands in for a value of any field type. */
struct AnyValue
{
    template <typename Field>
    constexpr operator Field() const
    {
        return Field {};
    }
};

template <typename Record, typename Indices, typename = void>
struct BracesTake : std::false_type
{
};

template <typename Record, std::size_t... i>
struct BracesTake<Record, std::index_sequence<i...>, std::void_t<decltype (Record { (static_cast<void> (i), AnyValue {})... })>>
    : std::true_type
{
};
} // namespace field_count_detail

/** The number of fields of an aggregate record: the most values its braces take. Named voicings
    check it, so that a field added to the record cannot go without its value in each of them. */
template <typename Record, std::size_t known = 0>
constexpr std::size_t fieldCount()
{
    if constexpr (field_count_detail::BracesTake<Record, std::make_index_sequence<known + 1>>::value)
        return fieldCount<Record, known + 1>();
    else
        return known;
}
} // namespace amp_dsp
