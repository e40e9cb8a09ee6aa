/*
 * Filters one 2x step up or down through two parallel chains of allpass sections, four channels to
 * a Float4. The constructor reduces each JUCE filter design to one factor per section and measures
 * its delay. Both process methods call pointAt first, then for each group gather a sample per
 * channel, run the two paths and scatter the results. The way up fills the base class's buffer and
 * the way down reads it; filter states carry over from block to block until reset.
 */
#include "amp_dsp/oversampling/HalfBandIirStage.h"

#include <algorithm>

namespace amp_dsp
{
namespace
{
using Structure = juce::dsp::FilterDesign<float>::IIRPolyphaseAllpassStructure;

/** Numerator and denominator of one path: the product of its sections' transfer functions. */
std::pair<juce::dsp::Polynomial<float>, juce::dsp::Polynomial<float>> pathPolynomials (const juce::ReferenceCountedArray<juce::dsp::IIR::Coefficients<float>>& path)
{
    constexpr auto one = 1.0f;
    juce::dsp::Polynomial<float> numerator ({ one }), denominator ({ one });

    for (auto* section : path)
    {
        const auto* c = section->getRawCoefficients();

        // First-order coefficients lie as b0, b1, a1 and second-order ones as b0, b1, b2, a1, a2,
        // with the leading denominator term of 1 left out. Each branch lengthens both polynomials
        // equally, so their orders stay the same.
        if (section->getFilterOrder() == 1)
        {
            numerator = numerator.getProductWith (juce::dsp::Polynomial<float> ({ c[0], c[1] }));
            denominator = denominator.getProductWith (juce::dsp::Polynomial<float> ({ one, c[2] }));
        }
        else
        {
            numerator = numerator.getProductWith (juce::dsp::Polynomial<float> ({ c[0], c[1], c[2] }));
            denominator = denominator.getProductWith (juce::dsp::Polynomial<float> ({ one, c[3], c[4] }));
        }
    }

    return { numerator, denominator };
}

/** The delay near DC of the filter the two paths sum to, as the framework's stage finds it. */
float lowFrequencyDelay (const Structure& structure)
{
    const auto [numerator1, denominator1] = pathPolynomials (structure.directPath);
    const auto [numerator2, denominator2] = pathPolynomials (structure.delayedPath);
    // Adds the paths over a common denominator: n1/d1 + n2/d2 = (n1 d2 + n2 d1) / (d1 d2). The
    // halving of the sum is left out, as a constant positive gain leaves the phase alone.
    auto numerator = numerator1.getProductWith (denominator2).getSumWith (numerator2.getProductWith (denominator1));
    auto denominator = denominator1.getProductWith (denominator2); // its indexing is not const

    juce::dsp::IIR::Coefficients<float> whole;
    whole.coefficients.clear();
    const auto inversion = 1.0f / denominator[0];

    for (int i = 0; i <= numerator.getOrder(); ++i)
        whole.coefficients.add (numerator[i] * inversion);

    // Starts at 1 because the coefficient layout implies a leading denominator term of 1, which
    // the scaling by inversion provides.
    for (int i = 1; i <= denominator.getOrder(); ++i)
        whole.coefficients.add (denominator[i] * inversion);

    constexpr double probe = 0.0001; // of the rate
    // A delay of D samples turns the phase by -2 pi f D: 3 samples at f = 0.0001 give about
    // -0.001885, and dividing by -0.000628 returns 3. So low a probe keeps the phase from wrapping
    // for delays below 5000 samples.
    return static_cast<float> (-whole.getPhaseForFrequency (probe, 1.0) / (probe * juce::MathConstants<double>::twoPi));
}

/** The cascade of count sections on x: each gives alpha x + its state and keeps x - alpha times that. */
Float4 throughSections (Float4 x, const float* alphas, Float4* states, size_t count)
{
    for (size_t n = 0; n < count; ++n)
    {
        const auto output = alphas[n] * x + states[n];
        // Needs this section's input, so it must run before x is overwritten. With alpha 0.5, a
        // zero state and inputs 1, 0, the outputs are 0.5, 0.75 and the state becomes 0.75, then
        // -0.375.
        states[n] = x - alphas[n] * output;
        x = output;
    }

    return x;
}

// Rounds up: 5 channels need (5 + 3) / 4 = 2 groups.
size_t groupsFor (size_t channels) { return (channels + Float4::laneCount - 1) / Float4::laneCount; }

/** Lanes of channels first to first + 3 of sample i, 0 where a channel is missing. Built in
    registers: four stores read back as one load would stall the processor every sample. */
Float4 gather (const float* const* channels, size_t available, size_t first, size_t i, size_t stride, size_t offset)
{
    const auto at = [&] (size_t lane) { return first + lane < available ? channels[first + lane][i * stride + offset] : 0.0f; };
    return Float4 (_mm_setr_ps (at (0), at (1), at (2), at (3)));
}

void scatter (Float4 value, float* const* channels, size_t available, size_t first, size_t index)
{
    float lanes[Float4::laneCount];
    value.store (lanes);

    for (size_t lane = 0; lane < Float4::laneCount && first + lane < available; ++lane)
        channels[first + lane][index] = lanes[lane];
}
} // namespace

Float4 HalfBandIirStage::Sections::throughDirectPath (Float4 x, Float4* states) const
{
    return throughSections (x, coefficients.data(), states, directCount);
}

Float4 HalfBandIirStage::Sections::throughDelayedPath (Float4 x, Float4* states) const
{
    return throughSections (x, coefficients.data() + directCount, states + directCount, coefficients.size() - directCount);
}

HalfBandIirStage::Sections::Sections (HalfBandDesign design)
{
    const auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (design.transitionWidth,
                                                                                                           design.stopbandDb);

    for (auto* section : structure.directPath)
        coefficients.push_back (section->coefficients[0]);

    // The delayed path starts with its delay, which the down filter keeps as the last output.
    for (int i = 1; i < structure.delayedPath.size(); ++i)
        coefficients.push_back (structure.delayedPath[i]->coefficients[0]);

    // An odd total gives the direct path the extra section: of 5, 5 - 2 = 3 are direct and 2
    // delayed.
    directCount = coefficients.size() - coefficients.size() / 2;
    latency = lowFrequencyDelay (structure);
}

// The state arrays take their sizes from the designed sections, so the class must keep declaring
// upSections and downSections before them.
HalfBandIirStage::HalfBandIirStage (size_t channels, HalfBandDesign up, HalfBandDesign down, size_t maximumInputSamples)
    : HalfBandStage (channels, maximumInputSamples),
      upSections (up),
      downSections (down),
      upStates (groupsFor (channels) * upSections.coefficients.size()),
      downStates (groupsFor (channels) * downSections.coefficients.size()),
      downDelayed (groupsFor (channels)),
      readPointers (channels),
      writePointers (channels)
{
    latency = upSections.latency + downSections.latency;
    reset();
}

void HalfBandIirStage::reset()
{
    buffer.clear();
    std::fill (upStates.begin(), upStates.end(), Float4());
    std::fill (downStates.begin(), downStates.end(), Float4());
    std::fill (downDelayed.begin(), downDelayed.end(), Float4());
}

void HalfBandIirStage::snapToZero (std::vector<Float4>& states)
{
    for (auto& state : states)
    {
        float lanes[Float4::laneCount];
        state.store (lanes);

        for (auto& lane : lanes)
            juce::dsp::util::snapToZero (lane);

        state = Float4::load (lanes);
    }
}

size_t HalfBandIirStage::pointAt (const juce::dsp::AudioBlock<const float>& from, const juce::dsp::AudioBlock<float>& to)
{
    // Pointers at or beyond this count may be left from an earlier block, so callers must stay
    // below it.
    const auto channels = std::min ({ from.getNumChannels(), to.getNumChannels(), readPointers.size() });

    for (size_t c = 0; c < channels; ++c)
    {
        readPointers[c] = from.getChannelPointer (c);
        writePointers[c] = to.getChannelPointer (c);
    }

    return channels;
}

void HalfBandIirStage::processSamplesUp (const juce::dsp::AudioBlock<const float>& input)
{
    const auto blockChannels = pointAt (input, juce::dsp::AudioBlock<float> (buffer));
    const auto* const* in = readPointers.data();
    auto* const* out = writePointers.data();

    for (size_t first = 0; first < blockChannels; first += Float4::laneCount)
    {
        // Divides before multiplying: with 5 sections, the group from channel 4 starts at state 5.
        auto* states = upStates.data() + first / Float4::laneCount * upSections.coefficients.size();

        for (size_t i = 0; i < input.getNumSamples(); ++i)
        {
            const auto x = gather (in, blockChannels, first, i, 1, 0);
            scatter (upSections.throughDirectPath (x, states), out, blockChannels, first, 2 * i);
            // The delayed path's one-sample delay is not computed here: writing to the odd
            // position, one higher-rate sample after the even one, is that delay.
            scatter (upSections.throughDelayedPath (x, states), out, blockChannels, first, 2 * i + 1);
        }
    }

    snapToZero (upStates);
}

void HalfBandIirStage::processSamplesDown (juce::dsp::AudioBlock<float>& output)
{
    const auto blockChannels = pointAt (juce::dsp::AudioBlock<const float> (buffer), output);
    const auto* const* in = readPointers.data();
    auto* const* out = writePointers.data();

    for (size_t first = 0; first < blockChannels; first += Float4::laneCount)
    {
        const auto group = first / Float4::laneCount;
        auto* states = downStates.data() + group * downSections.coefficients.size();
        auto delayed = downDelayed[group];

        for (size_t i = 0; i < output.getNumSamples(); ++i)
        {
            const auto direct = downSections.throughDirectPath (gather (in, blockChannels, first, i, 2, 0), states);
            scatter ((delayed + direct) * 0.5f, out, blockChannels, first, i);
            // Must follow the output above, which pairs this even sample with the odd one before
            // it: output 3 combines in[6] with in[5]. Computed earlier, it would bring in the
            // later in[7].
            delayed = downSections.throughDelayedPath (gather (in, blockChannels, first, i, 2, 1), states);
        }

        // Kept for the next block, whose first output needs this block's last odd sample.
        downDelayed[group] = delayed;
    }

    snapToZero (downStates);
}
} // namespace amp_dsp
