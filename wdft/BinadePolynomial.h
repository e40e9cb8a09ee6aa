#pragma once

#include "wdft/Math.h"
#include "wdft/PiecewisePolynomial.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace wdft
{
/** A smooth function of x > 0 tabulated as one polynomial of the given degree per eighth of each
    binade [2^e, 2^(e+1)), from 2^firstExponent over binadeCount binades, fitted by the compiler
    like PiecewisePolynomial. The row and the coordinate in it are x's own exponent and mantissa
    bits: a function that is smooth in ln x needs no logarithm per sample. */
template <std::size_t degree, int firstExponent, std::size_t binadeCount>
class BinadePolynomial
{
public:
    /** Fits f (long double to long double, evaluated by the compiler, called with increasing x). */
    template <typename Function>
    constexpr explicit BinadePolynomial (Function f)
        : rows (detail::fitRows<degree, rowCount + 1> (f, [] (std::size_t row, long double t) {
              return powerOfTwo (firstExponent + static_cast<int> (row / rowsPerBinade))
                     * (1 + (static_cast<long double> (row % rowsPerBinade) + t) / rowsPerBinade);
          }))
    {
    }

    /** First x of the table, 2^firstExponent. */
    static constexpr double first() { return static_cast<double> (powerOfTwo (firstExponent)); }

    /** End of the table: the function is tabulated for first() <= x <= last(). */
    static constexpr double last() { return static_cast<double> (powerOfTwo (firstExponent + static_cast<int> (binadeCount))); }

    /** The tabulated function per lane for first() <= x <= last(); any other x, NaN included,
        counts as the nearer end of the table. */
    template <typename T>
    [[gnu::always_inline]] T operator() (T x) const
    {
        const auto bits = lanes::bitsOf (lanes::min (T (last()), lanes::max (T (first()), x)));
        // The exponent field and the three leading mantissa bits number the rows; the other 49
        // bits, moved up into a mantissa of their own, are the coordinate in the row.
        const auto index = (bits >> (math::detail::mantissaBits - rowBits)) - firstRowBits;
        const auto t = lanes::fromBits (((bits << rowBits) & math::detail::mantissaMask) | math::detail::bitsOfOne) - 1.0;
        return detail::estrin (lanes::gatherRow (rows.data(), index), t);
    }

private:
    static constexpr int rowBits = 3;
    static constexpr std::size_t rowsPerBinade = std::size_t (1) << rowBits;
    static constexpr std::size_t rowCount = binadeCount * rowsPerBinade;
    static constexpr std::uint64_t firstRowBits = std::uint64_t (firstExponent + math::detail::exponentBias) << rowBits;

    static constexpr long double powerOfTwo (int exponent)
    {
        long double power = 1;

        for (int k = 0; k < exponent; ++k)
            power *= 2;

        for (int k = 0; k > exponent; --k)
            power /= 2;

        return power;
    }

    // One row more than the range holds: x = last() reads it.
    std::array<std::array<double, degree + 1>, rowCount + 1> rows;
};

/** BinadePolynomial (f) as a constant that depends on the template parameter Holder: fitted only
    where a template that reads it is used (see fitFor). */
template <std::size_t degree, int firstExponent, std::size_t binadeCount, typename Holder, typename Function>
constexpr BinadePolynomial<degree, firstExponent, binadeCount> fitBinadesFor (Function f)
{
    return BinadePolynomial<degree, firstExponent, binadeCount> { f };
}
} // namespace wdft
