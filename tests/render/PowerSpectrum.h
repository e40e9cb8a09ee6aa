#pragma once

// Power spectra for the demo tests: a radix-2 FFT and Welch's averaged periodogram.

#include <cmath>
#include <complex>
#include <vector>

namespace render_test
{
/** In-place iterative radix-2 FFT; the size must be a power of two. */
inline void fft (std::vector<std::complex<double>>& data)
{
    const auto size = data.size();

    for (size_t i = 1, j = 0; i < size; ++i)
    {
        auto bit = size >> 1;

        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;

        j ^= bit;

        if (i < j)
            std::swap (data[i], data[j]);
    }

    for (size_t length = 2; length <= size; length <<= 1)
    {
        const auto step = std::polar (1.0, -2.0 * M_PI / (double) length);

        for (size_t start = 0; start < size; start += length)
        {
            std::complex<double> twiddle (1.0);

            for (size_t k = 0; k < length / 2; ++k)
            {
                const auto even = data[start + k];
                const auto odd = data[start + k + length / 2] * twiddle;
                data[start + k] = even + odd;
                data[start + k + length / 2] = even - odd;
                twiddle *= step;
            }
        }
    }
}

/** Power per bin (0 .. size/2) of a Hann-windowed stretch, zero-padded to fftSize. */
inline std::vector<double> powerSpectrum (const std::vector<float>& samples, size_t start, size_t length, size_t fftSize)
{
    std::vector<std::complex<double>> data (fftSize);

    for (size_t n = 0; n < length && start + n < samples.size(); ++n)
    {
        const auto window = 0.5 - 0.5 * std::cos (2.0 * M_PI * (double) n / (double) (length - 1));
        data[n] = window * samples[start + n];
    }

    fft (data);
    std::vector<double> power (fftSize / 2 + 1);

    for (size_t bin = 0; bin < power.size(); ++bin)
        power[bin] = std::norm (data[bin]);

    return power;
}

/** Welch's estimate over the whole signal: half-overlapping Hann segments, averaged. */
inline std::vector<double> averagedPowerSpectrum (const std::vector<float>& samples, size_t segment)
{
    std::vector<double> sum (segment / 2 + 1, 0.0);

    for (size_t start = 0; start + segment <= samples.size(); start += segment / 2)
    {
        const auto power = powerSpectrum (samples, start, segment, segment);

        for (size_t bin = 0; bin < sum.size(); ++bin)
            sum[bin] += power[bin];
    }

    return sum;
}
} // namespace render_test
