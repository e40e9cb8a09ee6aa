// Pins down the two-lane double type and the lane-generic operations: every lane of a Double2
// result is bit for bit the plain-double result, including NaN, infinities and signed zeros, and
// the kit's exp, log and omega give each lane exactly what they give a double.
#include "wdft/Omega.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <tuple>
#include <vector>

namespace
{
using wdft::Double2;
namespace lanes = wdft::lanes;

constexpr double inf = std::numeric_limits<double>::infinity();
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// Comparing patterns is stricter than comparing doubles: == takes 0.0 and -0.0 as equal and never
// finds a NaN equal to itself. memcpy reads the representation without breaking the aliasing
// rules.
std::uint64_t bits (double x)
{
    std::uint64_t b;
    std::memcpy (&b, &x, sizeof (b));
    return b;
}

// Values that tell operations apart: signs, zeros, tiny and huge magnitudes, NaN, infinities.
const std::vector<double> samples { 0.0, -0.0, 1.0, -1.0, 0.5, -2.75, 3.0e-300, -7.5e-310, 1.0e300, 123.456, inf, -inf, notANumber };

// Each lane of a Double2 operation equals the double operation, bit for bit.
template <typename Lanes, typename Scalar>
void expectLanewise (Lanes&& onLanes, Scalar&& onDoubles)
{
    // All 169 ordered pairs are run, each value also against itself.
    for (const auto a : samples)
        for (const auto b : samples)
        {
            // Lane 1 gets the operands swapped, so a result landing in the wrong lane shows up for
            // operations such as a - b, where (1, 0.5) must give 0.5 and -0.5.
            const Double2 result = onLanes (Double2 (a, b), Double2 (b, a));
            EXPECT_EQ (bits (result.lane (0)), bits (onDoubles (a, b))) << a << ", " << b;
            EXPECT_EQ (bits (result.lane (1)), bits (onDoubles (b, a))) << b << ", " << a;
        }
}
} // namespace

TEST (Double2, ArithmeticIsThatOfEachLane)
{
    expectLanewise ([] (Double2 a, Double2 b) { return a + b; }, [] (double a, double b) { return a + b; });
    expectLanewise ([] (Double2 a, Double2 b) { return a - b; }, [] (double a, double b) { return a - b; });
    expectLanewise ([] (Double2 a, Double2 b) { return a * b; }, [] (double a, double b) { return a * b; });
    expectLanewise ([] (Double2 a, Double2 b) { return a / b; }, [] (double a, double b) { return a / b; });
    // Negation has to flip the sign bit even of zero: 0.0 must become -0.0, whereas 0 - a would
    // give 0.0.
    expectLanewise ([] (Double2 a, Double2) { return -a; }, [] (double a, double) { return -a; });
    // The value of the compound assignment itself is compared, so the operator must return the
    // updated lanes.
    expectLanewise ([] (Double2 a, Double2 b) { return a += b; }, [] (double a, double b) { return a += b; });
    expectLanewise ([] (Double2 a, Double2 b) { return a *= b; }, [] (double a, double b) { return a *= b; });
    // The plain doubles must act on both lanes alike.
    expectLanewise ([] (Double2 a, Double2) { return a * 3.0 - 1.5; }, [] (double a, double) { return a * 3.0 - 1.5; });
}

TEST (Double2, ComparisonsSelectLikeTheConditionalOperator)
{
    // A comparison with NaN is false, so the second value is chosen: (NaN, 1) gives 1 and (1, NaN)
    // gives NaN. For (0.0, -0.0) neither is smaller, and the result is -0.0.
    expectLanewise ([] (Double2 a, Double2 b) { return lanes::select (a < b, a, b); },
                    [] (double a, double b) { return a < b ? a : b; });
    expectLanewise ([] (Double2 a, Double2 b) { return lanes::select (a <= b, a, b); },
                    [] (double a, double b) { return a <= b ? a : b; });
    expectLanewise ([] (Double2 a, Double2 b) { return lanes::select (a > b, a, b); },
                    [] (double a, double b) { return a > b ? a : b; });
    expectLanewise ([] (Double2 a, Double2 b) { return lanes::select (a >= b, a, b); },
                    [] (double a, double b) { return a >= b ? a : b; });
    // 0.0 == -0.0 holds, so that pair must return the first operand with its own sign.
    expectLanewise ([] (Double2 a, Double2 b) { return lanes::select (a == b, a, b); },
                    [] (double a, double b) { return a == b ? a : b; });
    // Each lane combines its own two conditions; (1, 123.456) takes a in lane 0, while the swapped
    // lane 1 takes b.
    expectLanewise ([] (Double2 a, Double2 b) { return lanes::select (a < b && b > Double2 (0), a, b); },
                    [] (double a, double b) { return a < b && b > 0 ? a : b; });
    expectLanewise ([] (Double2 a, Double2 b) { return lanes::select (a < b || b > Double2 (0), a, b); },
                    [] (double a, double b) { return a < b || b > 0 ? a : b; });
    // Negating a < b is not the same as a >= b: for (NaN, 1) the negation is true and gives NaN,
    // while a >= b is false and gives 1.
    expectLanewise ([] (Double2 a, Double2 b) { return lanes::select (! (a < b), a, b); },
                    [] (double a, double b) { return ! (a < b) ? a : b; });
}

TEST (Double2, AllOfAndAnyOfLookAtEveryLane)
{
    // The false lane stands once in lane 0 and once in lane 1, so looking at a single lane cannot
    // pass. In the last row NaN > 0 is false, like -1 > 0, so neither lane holds.
    for (const auto& [a, b, all, any] : { std::tuple { 1.0, 2.0, true, true }, std::tuple { -1.0, 2.0, false, true },
                                          std::tuple { 1.0, -2.0, false, true }, std::tuple { -1.0, notANumber, false, false } })
    {
        EXPECT_EQ (lanes::allOf (Double2 (a, b) > Double2 (0)), all);
        EXPECT_EQ (lanes::anyOf (Double2 (a, b) > Double2 (0)), any);
    }

    // Lane-generic code run on plain double passes an ordinary bool here, which counts as a single
    // lane.
    EXPECT_TRUE (lanes::allOf (true));
    EXPECT_FALSE (lanes::anyOf (false));
}

TEST (Double2, MinMaxClampFollowTheStandardLibrary)
{
    // std::min (a, b) is b < a ? b : a, std::max (a, b) is a < b ? b : a: the order decides which
    // of two equal zeros, and what a NaN gives.
    expectLanewise ([] (Double2 a, Double2 b) { return lanes::min (a, b); }, [] (double a, double b) { return std::min (a, b); });
    // With NaN the first argument wins, because the comparison is false: max (1, NaN) is 1 and max
    // (NaN, 1) is NaN.
    expectLanewise ([] (Double2 a, Double2 b) { return lanes::max (a, b); }, [] (double a, double b) { return std::max (a, b); });
    // -2.75 and -inf become -1, 123.456 and inf become 2, and -0.0 must keep its sign.
    expectLanewise ([] (Double2 a, Double2) { return lanes::clamp (a, Double2 (-1), Double2 (2)); },
                    [] (double a, double) { return std::clamp (a, -1.0, 2.0); });
}

TEST (Double2, SignAndMagnitudeOperations)
{
    expectLanewise ([] (Double2 a, Double2) { return lanes::abs (a); }, [] (double a, double) { return std::abs (a); });
    // The sign comes from the sign bit, not from a test for b < 0: (1, -0.0) must give -1.
    expectLanewise ([] (Double2 a, Double2 b) { return lanes::copysign (a, b); },
                    [] (double a, double b) { return std::copysign (a, b); });
    // NaN and both infinities become 0.0, while -0.0 is finite and must pass through unchanged.
    expectLanewise ([] (Double2 a, Double2) { return lanes::zeroIfNotFinite (a); },
                    [] (double a, double) { return std::isfinite (a) ? a : 0.0; });
}

TEST (Double2, TruncationAndTableLookups)
{
    // The arguments below stay within 0 to 5.999, so their truncated indices reach the last entry,
    // 5, but never pass it.
    const double table[] = { 10, 11, 12, 13, 14, 15 };
    const std::array<std::array<double, 3>, 3> rows { { { 1, 2, 3 }, { 4, 5, 6 }, { 7, 8, 9 } } };

    for (const double x : { 0.0, 0.25, 1.0, 2.999, 4.5, 5.0 })
        for (const double y : { 0.0, 1.75, 2.0, 5.999 })
        {
            const Double2 both (x, y);
            EXPECT_EQ (lanes::truncate (both).lane (0), std::trunc (x));
            EXPECT_EQ (lanes::truncate (both).lane (1), std::trunc (y));
            // Truncation, not rounding, picks the entry: 2.999 reads index 2.
            const auto index = lanes::truncatedIndex (both);
            EXPECT_EQ (index.lane (0), lanes::truncatedIndex (x));
            EXPECT_EQ (index.lane (1), lanes::truncatedIndex (y));
            EXPECT_EQ (lanes::gather (table, index).lane (0), table[(std::size_t) x]);
            EXPECT_EQ (lanes::gather (table, index).lane (1), table[(std::size_t) y]);

            // Halving is exact in binary, so the product matches the x / 2 used below. The largest
            // argument, 5.999, gives 2.9995 and thus the last row, 2.
            const auto rowIndex = lanes::truncatedIndex (both * (1.0 / 2));
            const auto gathered = lanes::gatherRow (rows.data(), rowIndex);

            for (std::size_t k = 0; k < 3; ++k)
            {
                // Each lane picks its own row, and gathered[k] holds column k of both: x = 5 and y
                // = 0 choose rows 2 and 0, so gathered[0] is (7, 1).
                EXPECT_EQ (gathered[k].lane (0), rows[(std::size_t) (x / 2)][k]);
                EXPECT_EQ (gathered[k].lane (1), rows[(std::size_t) (y / 2)][k]);
            }
        }

    // Truncation goes towards zero; rounding down would give -3.
    EXPECT_EQ (lanes::truncate (-2.5), -2.0);
    EXPECT_EQ (lanes::truncate (Double2 (-2.5)).lane (0), -2.0);
}

TEST (Double2, BitsRoundTripAndIntegerOperations)
{
    for (const auto a : samples)
        for (const auto b : samples)
        {
            const auto raw = lanes::bitsOf (Double2 (a, b));
            EXPECT_EQ (raw.lane (0), bits (a));
            EXPECT_EQ (raw.lane (1), bits (b));
            EXPECT_EQ (bits (lanes::fromBits (raw).lane (1)), bits (b));

            // The shift and mask isolate the 11-bit exponent field. For 1.0 it is 1023, and adding
            // 3 and taking away 1 gives 1025.
            const auto mixed = ((raw >> 52) & std::uint64_t (0x7ff)) + std::uint64_t (3) - std::uint64_t (1);
            EXPECT_EQ (mixed.lane (0), ((bits (a) >> 52) & 0x7ff) + 2);
            // The shift binds before the or: it pushes out the sign and exponent, and the lowest
            // bit, now zero, is set. For 1.0 the result is 1.
            EXPECT_EQ ((raw << 12 | std::uint64_t (1)).lane (1), bits (b) << 12 | 1);
        }
}

TEST (Double2, ConstructionAndLanes)
{
    EXPECT_EQ (Double2 (1.5, -2.5).lane (0), 1.5);
    EXPECT_EQ (Double2 (1.5, -2.5).lane (1), -2.5);
    EXPECT_EQ (Double2 (7.0).lane (1), 7.0);
    EXPECT_EQ (Double2().lane (0), 0.0);
    // A plain double hands back its own value even for lane 1, so generic code can ask for a lane
    // of either type.
    EXPECT_EQ (lanes::lane (4.0, 1), 4.0);
    EXPECT_EQ (lanes::eachLane (Double2 (1, 4), [] (double v) { return std::sqrt (v); }).lane (1), 2.0);
    EXPECT_EQ (lanes::count<Double2>, 2u);
    EXPECT_EQ (lanes::count<double>, 1u);
}

TEST (LaneMath, ExpLogAndOmegaGiveEachLaneTheScalarResult)
{
    // Arguments inside and outside the omega table, so that lanes may also take different branches.
    std::vector<double> arguments;

    for (double x = -60; x < 60; x += 0.37)
        arguments.push_back (x);

    // The values at 40 and just inside it, on both sides, test a change of branch; at 800 the true
    // exponential exceeds the range of double, and at -800 it falls below it.
    arguments.insert (arguments.end(), { -40.0, 40.0, -39.999999, 39.999999, -800.0, 800.0, 0.0, -0.0 });

    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        // Lane 1 runs through the arguments backwards.
        const auto a = arguments[i], b = arguments[arguments.size() - 1 - i];
        // Mostly the lanes hold unrelated values: the first pair is -60 with -0.0, the last of the
        // list.
        const Double2 x (a, b);
        EXPECT_EQ (bits (wdft::math::exp (x).lane (0)), bits (wdft::math::exp (a)));
        EXPECT_EQ (bits (wdft::math::exp (x).lane (1)), bits (wdft::math::exp (b)));
        EXPECT_EQ (bits (wdft::omega (x).lane (0)), bits (wdft::omega (a)));
        EXPECT_EQ (bits (wdft::omega (x).lane (1)), bits (wdft::omega (b)));

        // The logarithm needs positive, finite arguments. Dividing by 8 keeps them so: 800 becomes
        // e^100, about 2.7e43, where e^800 would be infinite.
        const Double2 positive (std::exp (a / 8), std::exp (b / 8));
        EXPECT_EQ (bits (wdft::math::log (positive).lane (0)), bits (wdft::math::log (std::exp (a / 8))));
        EXPECT_EQ (bits (wdft::math::log (positive).lane (1)), bits (wdft::math::log (std::exp (b / 8))));
    }
}
