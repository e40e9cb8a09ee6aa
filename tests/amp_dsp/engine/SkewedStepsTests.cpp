// Pins down the pipelined running of per-sample steps: every step sees every sample once and in
// turn, always after the step before it finished that sample, and a chain of recursive steps gives
// the values of running each step over the whole signal in turn, for chunks shorter and longer
// than the chain.
#include "amp_dsp/engine/SkewedSteps.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace
{
constexpr std::size_t chainLength = 4;

/** A recursive step: out = 0.5 out + in + k, as a one-pole filter with an offset per step. */
struct Recursion
{
    double state = 0;
    double operator() (double in, std::size_t k) { return state = 0.5 * state + in + static_cast<double> (k); }
};

std::vector<double> signalOf (std::size_t count)
{
    std::vector<double> signal (count);

    for (std::size_t i = 0; i < count; ++i)
        signal[i] = static_cast<double> ((i * 7) % 5) - 2.0;

    return signal;
}
} // namespace

class SkewedSteps : public ::testing::TestWithParam<std::size_t>
{
};

TEST_P (SkewedSteps, EachStepTakesEverySampleInTurnAfterTheStepBeforeIt)
{
    const auto count = GetParam();
    std::vector<std::pair<std::size_t, std::size_t>> visits; // (step, sample)
    const auto step = [&visits] (std::size_t k) { return [&visits, k] (std::size_t i) { visits.emplace_back (k, i); }; };

    amp_dsp::runSkewed (count, step (0), step (1), step (2), step (3));

    ASSERT_EQ (visits.size(), count * chainLength);
    std::array<std::size_t, chainLength> next {};
    std::vector<std::array<bool, chainLength>> done (count);

    for (const auto& [k, i] : visits)
    {
        EXPECT_EQ (i, next[k]) << "step " << k << " out of turn";
        next[k] = i + 1;

        if (k > 0)
        {
            EXPECT_TRUE (done[i][k - 1]) << "step " << k << " took sample " << i << " before step " << k - 1;
        }

        done[i][k] = true;
    }
}

TEST_P (SkewedSteps, ChainOfRecursionsGivesTheValuesOfOneStepAfterAnother)
{
    const auto count = GetParam();
    const auto input = signalOf (count);

    auto expected = input;
    for (std::size_t k = 0; k < chainLength; ++k)
    {
        Recursion recursion;
        for (auto& sample : expected)
            sample = recursion (sample, k);
    }

    std::array<std::vector<double>, chainLength + 1> stages;
    stages.fill (std::vector<double> (count));
    stages[0] = input;
    std::array<Recursion, chainLength> recursions;
    const auto step = [&] (std::size_t k) {
        return [&, k] (std::size_t i) { stages[k + 1][i] = recursions[k](stages[k][i], k); };
    };

    amp_dsp::runSkewed (count, step (0), step (1), step (2), step (3));

    EXPECT_EQ (stages[chainLength], expected);
}

// Empty, shorter than the chain, exactly as long, one longer, an engine chunk.
INSTANTIATE_TEST_SUITE_P (ChunkLengths, SkewedSteps, ::testing::Values (0, 1, 3, 4, 5, 64));
