#include "plugin/TarnelAmpProcessor.h"

#include "amp_dsp/engine/TarnelAmpEngine.h"
#include "plugin/TarnelParameterIds.h"

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

constexpr int parameterVersion = 1;
constexpr float knobToEngineScale = 0.1f; // the 0..10 knobs reach the engine as 0..1

void addKnob (Layout& layout, const char* id, const char* name, float defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, parameterVersion },
                                                             name,
                                                             juce::NormalisableRange<float> { 0.0f, 10.0f, 0.05f },
                                                             defaultValue));
}
} // namespace

TarnelAmpProcessor::TarnelAmpProcessor()
    : AmpPluginProcessorBase ("Emberlode", createParameterLayout(), std::make_unique<amp_dsp::TarnelAmpEngine>())
{
    channelParameter = apvts.getRawParameterValue (tarnel_ids::channel);
    gainParameter = apvts.getRawParameterValue (tarnel_ids::gain);
    bassParameter = apvts.getRawParameterValue (tarnel_ids::bass);
    trebleParameter = apvts.getRawParameterValue (tarnel_ids::treble);
    topCutParameter = apvts.getRawParameterValue (tarnel_ids::topCut);
    masterParameter = apvts.getRawParameterValue (tarnel_ids::master);
}

Layout TarnelAmpProcessor::createParameterLayout()
{
    Layout layout;
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { tarnel_ids::channel, parameterVersion },
                                                              "Channel",
                                                              juce::StringArray { "Pentode", "Dual Triode" },
                                                              1));
    addKnob (layout, tarnel_ids::gain, "Gain / Volume", 5.5f);
    addKnob (layout, tarnel_ids::bass, "Bass", 5.0f);
    addKnob (layout, tarnel_ids::treble, "Treble", 6.0f);
    addKnob (layout, tarnel_ids::topCut, "Top Cut", 2.5f);
    addKnob (layout, tarnel_ids::master, "Master Volume", 6.2f);
    addCommonParameters (layout);
    return layout;
}

void TarnelAmpProcessor::updateEngineParameters()
{
    auto* engine = chain.engine.get();

    if (engine == nullptr)
        return;

    const std::atomic<float>* const knobs[] = { gainParameter, bassParameter, trebleParameter, topCutParameter, masterParameter };

    if (channelParameter != nullptr)
        engine->setParameter ((unsigned) amp_dsp::AmpParam::Channel, channelParameter->load (std::memory_order_relaxed));

    for (unsigned knob = 0; knob < std::size (knobs); ++knob)
        if (knobs[knob] != nullptr)
            engine->setParameter ((unsigned) amp_dsp::AmpParam::Gain + knob, knobs[knob]->load (std::memory_order_relaxed) * knobToEngineScale);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TarnelAmpProcessor();
}
