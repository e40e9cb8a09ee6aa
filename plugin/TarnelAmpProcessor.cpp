/*
 * Connects the amplifier's parameters to its engine. The constructor looks up each parameter's
 * atomic value once, and updateEngineParameters() then reads those pointers without searching by
 * id.
 */
#include "plugin/TarnelAmpProcessor.h"

#include "amp_dsp/engine/TarnelAmpEngine.h"
#include "amp_ui/frame/ParameterFactory.h"
#include "plugin/TarnelParameters.h"

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

constexpr float knobToEngineScale = 1.0f / tarnel_parameters::knobMaximum; // the engine takes 0..1
} // namespace

// The base is built first, with the layout, so apvts already holds the parameters when the body
// looks them up.
TarnelAmpProcessor::TarnelAmpProcessor()
    : AmpPluginProcessorBase ("Emberlode", createParameterLayout(), std::make_unique<amp_dsp::TarnelAmpEngine>())
{
    channelParameter = apvts.getRawParameterValue (tarnel_parameters::channel.id);

    for (size_t knob = 0; knob < knobParameters.size(); ++knob)
        knobParameters[knob] = apvts.getRawParameterValue (tarnel_parameters::knobs[knob]->id);
}

Layout TarnelAmpProcessor::createParameterLayout()
{
    Layout layout;
    // The channel, the knobs and then the common parameters: this order is the one hosts list.
    amp_ui::addParameter (layout, tarnel_parameters::channel);

    for (const auto* knob : tarnel_parameters::knobs)
        amp_ui::addParameter (layout, *knob);

    addCommonParameters (layout);
    return layout;
}

void TarnelAmpProcessor::updateEngineParameters()
{
    auto* engine = getEngine();

    if (engine == nullptr)
        return;

    // The channel goes over unscaled, as its choice index: 0 is Pentode, 1 Dual Triode.
    if (channelParameter != nullptr)
        engine->setParameter ((unsigned) amp_dsp::AmpParam::Channel, channelParameter->load (std::memory_order_relaxed));

    // The offset from Gain works only while tarnel_parameters::knobs and AmpParam keep the same
    // order. Treble is knob 2, so its default 6.0 reaches Gain + 2 as 0.6.
    for (unsigned knob = 0; knob < knobParameters.size(); ++knob)
        if (knobParameters[knob] != nullptr)
            engine->setParameter ((unsigned) amp_dsp::AmpParam::Gain + knob, knobParameters[knob]->load (std::memory_order_relaxed) * knobToEngineScale);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TarnelAmpProcessor();
}
