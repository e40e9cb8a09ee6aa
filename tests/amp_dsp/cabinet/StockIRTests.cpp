// Pins down the three built-in cabinets as the plug-in embeds them: the table (names, speakers,
// index fallback, no allocation), the exact WAV byte layout, what the WAV reader decodes, and the
// measured character of each response: onset samples, lead-in and final fade, peak and trough,
// zero mean, energy, energy-decay times, envelope slope and third-octave band levels.
#include "amp_dsp/cabinet/StockIR.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The three sizes depend on one another: 44 + 2048 * 3 = 6188. A change to the sample count or the
// width has to be carried into this figure too.
constexpr int fileSize = 6188;
constexpr int headerSize = 44;
constexpr int sampleCount = 2048;
constexpr int sampleRate = 48000;
constexpr int bytesPerSample = 3;
// The magnitude of the most negative 24-bit value, so -8388608 maps to -1.0 and the largest
// positive value stays just below 1.0.
constexpr double fullScale = 8388608.0; // 2^23
constexpr int leadInLength = 4;
constexpr int fadeLength = 200;
constexpr double samplesPerMs = sampleRate / 1000.0;

// Padding only makes the spectrum's grid finer. Bins lie 48000 / 16384 = 2.93 Hz apart, which puts
// four of them (16 to 19) in the 50 Hz band. At 2048 points the spacing would be 23.4 Hz, leaving
// that band a single bin.
constexpr int fftSize = 16384; // the 2048 samples zero-padded
constexpr double binWidthHz = double (sampleRate) / fftSize;
constexpr int bandCount = 27;
// Ascending order matters: the roll-off check compares a band with the entry before it, and the
// levels in each cabinet case are matched to these centres by position.
constexpr std::array<double, bandCount> bandCentresHz { 50, 63, 80, 100, 125, 160, 200, 250, 315, 400,
                                                        500, 630, 800, 1000, 1250, 1600, 2000, 2500, 3150,
                                                        4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000 };
constexpr double lowestCheckedBandHz = 50.0;
// Bands above this limit are held only to falling levels, not to their listed figures.
constexpr double highestCheckedBandHz = 12500.0;
constexpr std::array<double, 3> decayLevelsDb { -20.0, -40.0, -60.0 };
constexpr int envelopeFrame = 48; // 1 ms

// Tolerances: a band within 1.5 dB of the profile, a decay time within 15 %, the envelope slope
// ("about" the listed figure) within 0.2 dB/ms, listed sample values to their four printed
// decimals, the energy to a millionth (the files hold it to a few LSB squared).
constexpr double bandToleranceDb = 1.5;
// A share of the listed time, not milliseconds: 3.2 ms may be off by 0.48 ms, 34.0 ms by 5.1 ms.
constexpr double decayTolerance = 0.15;
constexpr double slopeToleranceDbPerMs = 0.2;
constexpr double printedValueTolerance = 0.00005;
constexpr double energy = 0.4225;
constexpr double energyTolerance = 1.0e-6;

// The fade: the last samples come within this share of the level before the fade starts.
constexpr int settledLength = 20;
// Measured as a distance from the lead-in value rather than from zero, since that is where the
// tail ends.
constexpr double settledShare = 0.03;

// What one cabinet is expected to measure. The cases below are filled in by position, so a field
// added or moved here needs the same change in every one of them.
struct CabinetCase
{
    int index;
    const char* name;
    const char* speaker;
    int leadIn; // LSB
    // Entry i is sample 4 + i, so in the first case the largest value, 2673199 at entry 4, agrees
    // with a peak index of 8 and 2673199 / 2^23 = 0.3187.
    std::array<int, 12> onset; // samples 4..15, LSB
    int peakIndex;
    double peakValue;
    int troughIndex;
    double troughValue;
    int lsbSum;
    // Times for -20, -40 and -60 dB, in the order of decayLevelsDb.
    std::array<double, 3> decayMs;
    double tailSlopeDbPerMs;
    std::array<double, bandCount> bandsDb;
};

// One cabinet a paragraph, its measurements in the order of the record.
// clang-format off
const CabinetCase cabinetCases[] = {
    { 0, "1x12 Open Ceramic", "12-inch Ceramic", 2,
      { 99596, 588859, 1559952, 2482076, 2673199, 2020114, 941072, -79708, -781061, -1138710, -1242324, -1181994 },
      8, 0.3187, 14, -0.1481, -5, { 3.2, 16.1, 34.0 }, -1.4,
      { -11.8, -5.9, -1.5, 2.5, 2.8, 1.6, -0.3, -2.6, -2.9, -1.4, 1.1, 0.6, -0.2, -2.7, -0.3, 1.1, 3.9, 4.2, 4.5,
        4.0, -1.7, -5.1, -10.7, -19.2, -30.0, -45.6, -67.1 } },
    { 1, "1x12 Open Alnico", "12-inch Alnico", -2,
      { 71264, 436177, 1215623, 2085846, 2519029, 2293866, 1580933, 696652, -110293, -724742, -1125660, -1324444 },
      8, 0.3003, 16, -0.1589, -40, { 2.9, 14.3, 30.0 }, -1.5,
      { -15.4, -9.4, -4.7, -0.6, 1.8, 0.6, -0.2, -1.0, -2.6, -1.4, -0.6, 0.7, 2.0, 0.2, 1.6, 2.9, 4.4, 4.7, 4.9,
        3.0, -3.3, -8.4, -14.0, -22.8, -33.8, -49.5, -71.0 } },
    { 2, "4x12 Closed Heavy", "4x12 Heavy Ceramic", -19,
      { 9730, 87071, 362533, 939755, 1708750, 2318413, 2410019, 1884139, 951110, -34516, -784357, -1186517 },
      10, 0.2873, 16, -0.1534, 0, { 6.3, 27.0, 39.3 }, -1.05,
      { -7.4, -1.8, 3.5, 6.0, 3.3, 0.4, -2.4, -2.4, -1.0, 0.9, 0.6, -1.3, -3.1, -2.5, -0.3, 2.0, 5.0, 5.9, 4.4,
        2.8, -3.5, -6.4, -16.2, -29.1, -45.2, -68.2, -99.5 } },
};
// clang-format on

const unsigned char* bytesOf (const amp_dsp::StockIR& entry)
{
    // Unsigned bytes keep values from 0x80 up positive; signed ones would smear their sign over
    // the higher bits when readLittleEndian joins them.
    return static_cast<const unsigned char*> (entry.data);
}

std::uint32_t readLittleEndian (const unsigned char* bytes, int size)
{
    // Starts at the last byte, the most significant one, and shifts it up as the others follow: 80
    // BB 00 00 gives 0x0000BB80 = 48000. The result holds at most four bytes.
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

/** The stored samples as signed 24-bit integers, read straight from the bytes. */
std::vector<int> storedSamples (const amp_dsp::StockIR& entry)
{
    std::vector<int> samples;
    for (int i = 0; i < sampleCount; ++i)
    {
        const auto raw = readLittleEndian (bytesOf (entry) + headerSize + bytesPerSample * i, bytesPerSample);
        // Flipping the sign bit and then subtracting its weight extends the sign from 24 bits to a
        // full int. For example, 0xFFFFFE becomes 0x7FFFFE = 8388606, and taking off 8388608
        // leaves -2. Positive values come back unchanged.
        const auto signBit = 1u << 23;
        samples.push_back (int (raw ^ signBit) - int (signBit));
    }
    return samples;
}

std::vector<double> toFullScale (const std::vector<int>& samples)
{
    // Dividing by a power of two is exact in double, so the measurements below work on the stored
    // values without rounding.
    std::vector<double> values;
    for (auto s : samples)
        values.push_back (s / fullScale);
    return values;
}

double sumOfSquares (const std::vector<double>& x, size_t from = 0)
{
    double sum = 0.0;
    for (auto i = from; i < x.size(); ++i)
        sum += x[i] * x[i];
    return sum;
}

/** Mean squared magnitude over a third-octave band (edges centre * 2^(+-1/6)) of the samples
    zero-padded to fftSize points, as a plain DFT in double precision, relative to a gain of 1. */
double bandLevelDb (const std::vector<double>& x, double centreHz)
{
    // Half of a third of an octave, a factor of about 1.122: the 50 Hz band runs from 44.5 to 56.1
    // Hz.
    const auto halfBand = std::pow (2.0, 1.0 / 6.0);
    double powerSum = 0.0;
    int bins = 0;
    // Takes the bins whose frequency lies within both edges. A band too narrow to hold one would
    // end in a division by zero, which the fine bin spacing prevents for the centres used here.
    for (auto k = (int) std::ceil (centreHz / halfBand / binWidthHz); k * binWidthHz <= centreHz * halfBand; ++k)
    {
        // The phase advance per sample at bin k. Multiplying by it repeatedly replaces a sine and
        // cosine call per sample, and the padding zeros need no turns because they add nothing to
        // the sum.
        const auto step = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * k / fftSize);
        std::complex<double> rotation (1.0, 0.0), sum (0.0, 0.0);
        for (auto value : x)
        {
            sum += value * rotation;
            rotation *= step;
        }
        powerSum += std::norm (sum);
        ++bins;
    }
    // Averages power before taking the logarithm, and leaves the transform unscaled, so a lone
    // sample of 1.0 reads 0 dB in every band.
    return 10.0 * std::log10 (powerSum / bins);
}

/** Time from the start of the file until the backward-integrated energy first falls to each level. */
std::array<double, 3> decayTimesMs (const std::vector<double>& x)
{
    // Entry n holds the energy from sample n to the end. The extra last entry stays zero and gives
    // the backward sum its start. The values never rise with n, so the first crossing is the only
    // one.
    std::vector<double> remaining (x.size() + 1, 0.0);
    for (auto i = (int) x.size() - 1; i >= 0; --i)
        remaining[(size_t) i] = remaining[(size_t) i + 1] + x[(size_t) i] * x[(size_t) i];

    std::array<double, 3> times {};
    for (size_t level = 0; level < decayLevelsDb.size(); ++level)
    {
        // Levels are energy ratios, hence the division by 10: -20 dB is a hundredth of the total.
        // With a total of 0.4225 the search stops once 0.004225 or less remains.
        const auto threshold = remaining[0] * std::pow (10.0, decayLevelsDb[level] / 10.0);
        size_t n = 0;
        while (n < x.size() && remaining[n] > threshold)
            ++n;
        times[level] = double (n) / samplesPerMs;
    }
    return times;
}

/** Least-squares slope of the 1 ms frame energy in dB between the -20 and -60 dB decay times. */
double envelopeSlopeDbPerMs (const std::vector<double>& x)
{
    const auto times = decayTimesMs (x);
    // Turns the times back into whole sample positions before dividing, as a rounding error just
    // below a frame boundary would otherwise pick the frame before. Times of 3.2 and 34.0 ms give
    // frames 3 to 33.
    const auto firstFrame = (int) std::lround (times[0] * samplesPerMs) / envelopeFrame;
    const auto endFrame = (int) std::lround (times[2] * samplesPerMs) / envelopeFrame;

    std::vector<double> centresMs, levelsDb;
    for (auto frame = firstFrame; frame < endFrame; ++frame)
    {
        // Every frame needs some energy, because a silent one would put minus infinity into the
        // fit. The end frame is left out, so the reads stay inside the 2048 samples.
        double frameEnergy = 0.0;
        for (auto n = frame * envelopeFrame; n < (frame + 1) * envelopeFrame; ++n)
            frameEnergy += x[(size_t) n] * x[(size_t) n];
        centresMs.push_back ((frame + 0.5) * envelopeFrame / samplesPerMs);
        levelsDb.push_back (10.0 * std::log10 (frameEnergy));
    }

    const auto count = double (centresMs.size());
    double meanTime = 0.0, meanLevel = 0.0;
    for (size_t i = 0; i < centresMs.size(); ++i)
    {
        meanTime += centresMs[i] / count;
        meanLevel += levelsDb[i] / count;
    }
    // Both sums lack the division by the count, which cancels in the quotient. At least two frames
    // are required, otherwise the variance is zero and there is no slope.
    double covariance = 0.0, variance = 0.0;
    for (size_t i = 0; i < centresMs.size(); ++i)
    {
        covariance += (centresMs[i] - meanTime) * (levelsDb[i] - meanLevel);
        variance += (centresMs[i] - meanTime) * (centresMs[i] - meanTime);
    }
    return covariance / variance;
}

class StockIRCabinet : public ::testing::TestWithParam<CabinetCase>
{
protected:
    // Runs before each parameterised test. A fatal assertion here makes GoogleTest skip the test
    // body, so no body works on a missing response, and the size is checked before storedSamples
    // reads up to the last byte.
    void SetUp() override
    {
        entry = amp_dsp::getStockIR (GetParam().index);
        ASSERT_NE (entry.data, nullptr);
        ASSERT_EQ (entry.size, fileSize);
        samples = storedSamples (entry);
        values = toFullScale (samples);
    }

    amp_dsp::StockIR entry {};
    std::vector<int> samples;
    std::vector<double> values;
};

TEST_P (StockIRCabinet, EntryCarriesItsIndexAndNames)
{
    EXPECT_EQ (entry.index, GetParam().index);
    EXPECT_STREQ (entry.name, GetParam().name);
    EXPECT_STREQ (entry.speaker, GetParam().speaker);
}

TEST_P (StockIRCabinet, HeaderIsCanonicalMono24Bit48k)
{
    // The tags are compared as four bare bytes, since they have no terminating zero in the file.
    struct Tag
    {
        int offset;
        const char* text;
    };
    for (const auto& tag : { Tag { 0, "RIFF" }, Tag { 8, "WAVE" }, Tag { 12, "fmt " }, Tag { 36, "data" } })
        EXPECT_EQ (std::memcmp (bytesOf (entry) + tag.offset, tag.text, 4), 0) << "tag at " << tag.offset;

    struct Field
    {
        int offset;
        int size;
        std::uint32_t value;
    };
    // Each entry is offset, width in bytes and expected value. The two lengths count what follows
    // them: 6188 - 8 = 6180 for the RIFF chunk and 2048 * 3 = 6144 for the samples. The byte rate
    // is 48000 * 3 = 144000.
    const Field fields[] = {
        { 4, 4, fileSize - 8 },
        { 16, 4, 16 },
        { 20, 2, 1 },
        { 22, 2, 1 },
        { 24, 4, sampleRate },
        { 28, 4, sampleRate * bytesPerSample },
        { 32, 2, bytesPerSample },
        { 34, 2, 24 },
        { 40, 4, sampleCount * bytesPerSample },
    };
    for (const auto& field : fields)
        EXPECT_EQ (readLittleEndian (bytesOf (entry) + field.offset, field.size), field.value) << "field at " << field.offset;
}

TEST_P (StockIRCabinet, WavReaderDecodesTheIntegersOverFullScale)
{
    juce::WavAudioFormat format;
    // The stream refers to the embedded bytes without copying them. The reader takes the stream
    // over, and the final true has it deleted if no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (new juce::MemoryInputStream (entry.data, (size_t) entry.size, false), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->lengthInSamples, sampleCount);
    EXPECT_EQ (reader->sampleRate, sampleRate);
    EXPECT_EQ (reader->bitsPerSample, 24u);

    juce::AudioBuffer<float> decoded (1, sampleCount);
    ASSERT_TRUE (reader->read (&decoded, 0, sampleCount, 0, true, false));
    // Exact equality is fair here: a 24-bit integer fits a float's significand, and dividing by
    // 2^23 changes only the exponent. The fatal assertion stops at the first mismatch instead of
    // reporting up to 2048 of them.
    for (int i = 0; i < sampleCount; ++i)
        ASSERT_EQ (decoded.getSample (0, i), float (samples[(size_t) i] / fullScale)) << "sample " << i;
}

TEST_P (StockIRCabinet, OnsetIsTheListedSixteenSamples)
{
    for (int i = 0; i < leadInLength; ++i)
        EXPECT_EQ (samples[(size_t) i], GetParam().leadIn) << "lead-in sample " << i;
    for (size_t i = 0; i < GetParam().onset.size(); ++i)
        EXPECT_EQ (samples[leadInLength + i], GetParam().onset[i]) << "sample " << leadInLength + i;
}

TEST_P (StockIRCabinet, PeakAndTroughSitWhereListed)
{
    // With equal extremes the first one counts, so the index is that of the earliest occurrence.
    const auto peak = std::max_element (values.begin(), values.end());
    const auto trough = std::min_element (values.begin(), values.end());
    EXPECT_EQ (peak - values.begin(), GetParam().peakIndex);
    EXPECT_NEAR (*peak, GetParam().peakValue, printedValueTolerance);
    EXPECT_EQ (trough - values.begin(), GetParam().troughIndex);
    EXPECT_NEAR (*trough, GetParam().troughValue, printedValueTolerance);
}

TEST_P (StockIRCabinet, SumsToTheListedLsbCount)
{
    // 2048 samples of full magnitude would reach 2^34, beyond a 32-bit int. The listed sums are
    // tiny: -40 over 2048 samples is a mean of about -0.02 LSB.
    long long sum = 0;
    for (auto s : samples)
        sum += s;
    EXPECT_EQ (sum, GetParam().lsbSum);
}

TEST_P (StockIRCabinet, EnergyIsTheSameForEveryCabinet)
{
    // The target is one shared constant, not a field of the case, so a cabinet added to the table
    // has to be scaled to this energy as well.
    EXPECT_NEAR (sumOfSquares (values), energy, energyTolerance);
}

TEST_P (StockIRCabinet, TailFadesSmoothlyToTheLeadInValue)
{
    const auto leadIn = GetParam().leadIn;
    // The fade covers samples 1848 to 2047. Its reference level is the largest deviation in the
    // 200 samples before it, 1648 to 1847, and the settled part is 2028 to 2047.
    const auto fadeStart = sampleCount - fadeLength;
    auto largestDeviation = [&] (int from, int to) {
        int largest = 0;
        for (auto i = from; i < to; ++i)
            largest = std::max (largest, std::abs (samples[(size_t) i] - leadIn));
        return largest;
    };
    const auto beforeFade = largestDeviation (fadeStart - fadeLength, fadeStart);
    EXPECT_EQ (samples.back(), leadIn);
    EXPECT_LE (largestDeviation (fadeStart, sampleCount), beforeFade);
    EXPECT_LE (largestDeviation (sampleCount - settledLength, sampleCount), settledShare * beforeFade);
}

TEST_P (StockIRCabinet, EnergyDecaysOnTime)
{
    const auto measured = decayTimesMs (values);
    // The times count from the first stored sample, so the four lead-in samples are part of them.
    for (size_t i = 0; i < measured.size(); ++i)
        EXPECT_NEAR (measured[i], GetParam().decayMs[i], decayTolerance * GetParam().decayMs[i])
            << "decay to " << decayLevelsDb[i] << " dB";
}

TEST_P (StockIRCabinet, EnvelopeFallsAtTheListedSlope)
{
    EXPECT_NEAR (envelopeSlopeDbPerMs (values), GetParam().tailSlopeDbPerMs, slopeToleranceDbPerMs);
}

TEST_P (StockIRCabinet, BandLevelsFollowTheProfile)
{
    std::array<double, bandCount> measured {};
    for (size_t band = 0; band < bandCount; ++band)
        measured[band] = bandLevelDb (values, bandCentresHz[band]);

    for (size_t band = 0; band < bandCount; ++band)
    {
        // Listed levels are compared up to 12.5 kHz. The 16 and 20 kHz bands only have to be
        // quieter than the band below, using its measured level, and they always have such a
        // neighbour.
        if (bandCentresHz[band] >= lowestCheckedBandHz && bandCentresHz[band] <= highestCheckedBandHz)
        {
            EXPECT_NEAR (measured[band], GetParam().bandsDb[band], bandToleranceDb) << bandCentresHz[band] << " Hz";
        }
        else if (bandCentresHz[band] > highestCheckedBandHz)
        {
            EXPECT_LT (measured[band], measured[band - 1]) << "roll-off continues at " << bandCentresHz[band] << " Hz";
        }
    }
}

// Test names may hold only letters, digits and underscores, which rules out the cabinet names with
// their spaces. The index gives a valid and unique suffix such as Index0.
INSTANTIATE_TEST_SUITE_P (AllCabinets,
                          StockIRCabinet,
                          ::testing::ValuesIn (cabinetCases),
                          [] (const ::testing::TestParamInfo<CabinetCase>& cabinet) { return "Index" + std::to_string (cabinet.param.index); });

TEST (StockIRTable, IndexOutsideTheTableGivesTheFirstEntry)
{
    const auto first = amp_dsp::getStockIR (0);
    // Covers the first index past the end, one further out, a negative one and both ends of the
    // int range.
    for (const auto index : { amp_dsp::stockIRCount, 5, -1, INT_MIN, INT_MAX })
    {
        const auto entry = amp_dsp::getStockIR (index);
        EXPECT_EQ (entry.index, 0) << "index " << index;
        EXPECT_STREQ (entry.name, "1x12 Open Ceramic") << "index " << index;
        // Compares addresses, so the fallback has to hand out the same stored bytes and not a copy
        // of them.
        EXPECT_EQ (entry.data, first.data) << "index " << index;
        EXPECT_EQ (entry.size, first.size) << "index " << index;
    }
}

TEST (StockIRTable, EveryEntryHasItsOwnFile)
{
    // Also ties the table to the cases above: a cabinet added to only one of them fails here.
    ASSERT_EQ (amp_dsp::stockIRCount, (int) std::size (cabinetCases)) << "a table of one entry has no pair to compare";

    // Starting j after i visits each pair once and never compares an entry with itself. Three
    // entries give the pairs 0-1, 0-2 and 1-2.
    for (int i = 0; i < amp_dsp::stockIRCount; ++i)
        for (int j = i + 1; j < amp_dsp::stockIRCount; ++j)
            EXPECT_NE (std::memcmp (amp_dsp::getStockIR (i).data, amp_dsp::getStockIR (j).data, fileSize), 0)
                << "entries " << i << " and " << j;
}

TEST (StockIRTable, LookupAllocatesNothing)
{
    // a stock request under host automation reads the table on the audio thread
    emberlode_test::AllocationGuard guard;
    // Runs from one below the table to one past it, so both fallback paths are held to the same
    // rule as the valid indices.
    for (int index = -1; index <= amp_dsp::stockIRCount; ++index)
        EXPECT_NE (amp_dsp::getStockIR (index).data, nullptr);
    EXPECT_EQ (guard.allocations(), 0);
}
} // namespace
