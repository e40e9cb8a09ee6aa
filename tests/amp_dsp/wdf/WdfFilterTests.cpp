// Pins down the first-order wave-digital filters: their response equals the analytic bilinear
// transform of the RC circuit in magnitude and sign (the band passes with gain +1, not -1), and
// setCutoff applies its frequency, resistance and capacitance limits; an untrusted rate means 48 kHz.
#include "amp_dsp/wdf/WdfHighPass.h"
#include "amp_dsp/wdf/WdfLowPass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>

namespace
{
constexpr double pi = 3.14159265358979323846;

// Steady-state complex response at f, measured by rendering a sine and correlating the settled part.
template <typename Filter>
std::complex<double> measuredResponse (Filter& filter, double f, double rate)
{
    const auto w = 2 * pi * f / rate;
    const int settle = static_cast<int> (20 * rate / std::min (f, 100.0)) + 1000, measure = 200000;
    std::complex<double> sum = 0;

    for (int n = 0; n < settle + measure; ++n)
    {
        const auto y = filter.process (std::cos (w * n));

        if (n >= settle)
            sum += y * std::exp (std::complex<double> (0, -w * n));
    }

    return 2.0 * sum / double (measure);
}

// H(s) at s = 2 fs (1 - z^-1) / (1 + z^-1) on the unit circle.
std::complex<double> bilinearS (double f, double rate) { return { 0, 2 * rate * std::tan (pi * f / rate) }; }

struct ResponseCase
{
    double cutoff, frequency, rate;
};

class FilterResponse : public ::testing::TestWithParam<ResponseCase>
{
};

TEST_P (FilterResponse, HighPassMatchesBilinearRc)
{
    const auto c = GetParam();
    amp_dsp::wdf::WdfHighPass filter (22e-9, 1e6);
    filter.prepare (c.rate);
    filter.setCutoff (c.cutoff, 100000);

    const auto sRc = bilinearS (c.frequency, c.rate) * filter.getCapacitance() * filter.getResistance();
    const auto expected = sRc / (1.0 + sRc);
    const auto measured = measuredResponse (filter, c.frequency, c.rate);
    EXPECT_NEAR (std::abs (measured - expected), 0, 2e-3 * std::abs (expected) + 1e-4);
    EXPECT_GT (measured.real(), 0); // non-inverting: phase lead between 0 and +90 degrees
    EXPECT_GT (measured.imag(), 0);
}

TEST_P (FilterResponse, LowPassMatchesBilinearRc)
{
    const auto c = GetParam();
    amp_dsp::wdf::WdfLowPass filter (100000, 4.7e-9);
    filter.prepare (c.rate);
    filter.setCutoff (c.cutoff, 22000);

    const auto sRc = bilinearS (c.frequency, c.rate) * filter.getCapacitance() * filter.getResistance();
    const auto expected = 1.0 / (1.0 + sRc);
    const auto measured = measuredResponse (filter, c.frequency, c.rate);
    EXPECT_NEAR (std::abs (measured - expected), 0, 2e-3 * std::abs (expected) + 1e-4);
    EXPECT_GT (measured.real(), 0); // non-inverting: phase lag between 0 and -90 degrees
    EXPECT_LT (measured.imag(), 0);
}

// Below, at and above the cutoff, at a base and an oversampled rate.
INSTANTIATE_TEST_SUITE_P (Frequencies, FilterResponse,
                          ::testing::Values (ResponseCase { 1000, 100, 48000 }, ResponseCase { 1000, 1000, 48000 },
                                             ResponseCase { 1000, 8000, 48000 }, ResponseCase { 160, 160, 192000 },
                                             ResponseCase { 5000, 20000, 192000 }));
} // namespace

TEST (FilterResponseAtCutoff, HighPassIsThreeDbDownWithAPhaseLeadOf45Degrees)
{
    amp_dsp::wdf::WdfHighPass filter (22e-9, 1e6);
    filter.prepare (192000);
    filter.setCutoff (50, 100000);
    // At 192 kHz the bilinear warp at 50 Hz is negligible.
    const auto h = measuredResponse (filter, 50, 192000);
    EXPECT_NEAR (std::abs (h), std::sqrt (0.5), 2e-3);
    EXPECT_NEAR (std::arg (h), pi / 4, 3e-3);
}

struct CutoffLimitCase
{
    bool highPass;
    double cutoff, resistance, expectedFrequency, expectedResistance, sizingResistance;
};

class CutoffLimits : public ::testing::TestWithParam<CutoffLimitCase>
{
};

TEST_P (CutoffLimits, FrequencyAndResistanceAreLimited)
{
    const auto c = GetParam();
    const auto expectedCap = 1 / (2 * pi * c.expectedFrequency * c.sizingResistance);

    if (c.highPass)
    {
        amp_dsp::wdf::WdfHighPass filter (22e-9, 1e6);
        filter.prepare (48000);
        filter.setCutoff (c.cutoff, c.resistance);
        EXPECT_NEAR (filter.getCapacitance(), expectedCap, 1e-12 * expectedCap);
        EXPECT_EQ (filter.getResistance(), c.expectedResistance);
    }
    else
    {
        amp_dsp::wdf::WdfLowPass filter (100000, 4.7e-9);
        filter.prepare (48000);
        filter.setCutoff (c.cutoff, c.resistance);
        EXPECT_NEAR (filter.getCapacitance(), expectedCap, 1e-12 * expectedCap);
        EXPECT_EQ (filter.getResistance(), c.expectedResistance);
    }
}

INSTANTIATE_TEST_SUITE_P (Limits, CutoffLimits,
                          ::testing::Values (CutoffLimitCase { true, 30000, 100000, 0.45 * 48000, 100000, 100000 },
                                             CutoffLimitCase { true, 0.5, 100000, 1, 100000, 100000 },
                                             CutoffLimitCase { false, 5, 22000, 20, 22000, 22000 },
                                             CutoffLimitCase { false, 30000, 22000, 0.45 * 48000, 22000, 22000 },
                                             // 10 ohm stored, the capacitor sized for the 5 asked for
                                             CutoffLimitCase { true, 1000, 5, 1000, 10, 5 },
                                             CutoffLimitCase { false, 1000, 5, 1000, 10, 5 }));

TEST (CutoffLimits, TinyCapacitanceIsFloored)
{
    amp_dsp::wdf::WdfLowPass filter (100000, 4.7e-9);
    filter.prepare (192000);
    filter.setCutoff (80000, 1e9); // 1 / (2 pi f R) would be 2e-15 F
    EXPECT_EQ (filter.getCapacitance(), 1e-12);
}

/** make gives a new filter: a wave-digital tree refers to its own parts and is never copied. */
template <typename MakeFilter>
void expectUntrustedRatesMean48k (MakeFilter make)
{
    // From 96 kHz, so that a rate left as it was cannot pass for 48 kHz; the filter must then
    // also run as one prepared at 48 kHz.
    for (const double rate : { 0.0, 1000.0, -5.0, std::nan ("") })
    {
        auto filter = make();
        filter->prepare (96000);
        filter->prepare (rate);
        EXPECT_EQ (filter->getRate(), 48000.0) << rate;

        auto at48k = make();
        at48k->prepare (48000);

        for (int n = 0; n < 20; ++n)
            ASSERT_EQ (filter->process (1.0), at48k->process (1.0)) << rate << ", sample " << n;
    }
}

TEST (FilterRate, UntrustedRateMeans48k)
{
    expectUntrustedRatesMean48k ([] { return std::make_unique<amp_dsp::wdf::WdfHighPass> (22e-9, 1e6); });
    expectUntrustedRatesMean48k ([] { return std::make_unique<amp_dsp::wdf::WdfLowPass> (100000, 4.7e-9); });
}

TEST (FilterState, PrepareAndResetClearTheState)
{
    amp_dsp::wdf::WdfLowPass filter (100000, 4.7e-9);
    filter.prepare (48000);

    for (int n = 0; n < 100; ++n)
        filter.process (1.0);

    filter.reset();
    EXPECT_EQ (filter.process (0.0), 0.0);
    filter.process (1.0);
    filter.prepare (96000);
    EXPECT_EQ (filter.process (0.0), 0.0);
}
