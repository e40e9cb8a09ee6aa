#include "OurPlugin.h"

#include "GuitarDemo.h"

#include <stdexcept>

namespace emberlode_peer_bench
{
namespace
{
/** A parameter of ours by its string ID: the framework's VST3 wrapper hashes the ID into the
    VST3 parameter ID, with the top bit cleared. */
juce::AudioProcessorParameter& parameterOf (juce::AudioPluginInstance& ours, const juce::String& parameterId)
{
    const auto vstId = juce::String ((juce::uint32) parameterId.hashCode() & 0x7fffffffu);

    for (auto* parameter : ours.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (hosted->getParameterID() == vstId)
                return *parameter;

    throw std::runtime_error (("the plug-in has no parameter " + parameterId).toStdString());
}

/** The normalised value of each choice of a discrete parameter. */
float valueOfChoice (const juce::AudioProcessorParameter& parameter, int index)
{
    return (float) index / (float) (parameter.getNumSteps() - 1);
}

/** A discrete parameter's choices as its text for each of them (the framework's VST3 host lists
    no value strings of its own). */
juce::StringArray choicesOf (const juce::AudioProcessorParameter& parameter)
{
    juce::StringArray choices;

    if (parameter.isDiscrete() && parameter.getNumSteps() >= 2)
        for (int index = 0; index < parameter.getNumSteps(); ++index)
            choices.add (parameter.getText (valueOfChoice (parameter, index), 1024));

    return choices;
}

void selectChoice (juce::AudioPluginInstance& ours, const juce::String& parameterId, const juce::String& text)
{
    auto& parameter = parameterOf (ours, parameterId);
    const auto index = choicesOf (parameter).indexOf (text);

    if (index < 0)
        throw std::runtime_error (("parameter " + parameterId + " has no choice " + text).toStdString());

    parameter.setValue (valueOfChoice (parameter, index));
}
} // namespace

std::vector<OversamplingChoice> oversamplingChoices (PluginLoader& loader, const BenchOptions& options)
{
    auto probe = loader.loadVst3 (options.vst3Bundle, emberlode_render::demoSampleRate, options.blockSize);
    auto& factor = parameterOf (*probe, "os_factor");
    auto& filter = parameterOf (*probe, "os_mode");

    if (! options.everyOversampling)
        return { { factor.getCurrentValueAsText(), filter.getCurrentValueAsText() } };

    std::vector<OversamplingChoice> choices;

    for (const auto& filterText : choicesOf (filter))
        for (const auto& factorText : choicesOf (factor))
            choices.push_back ({ factorText, filterText });

    return choices;
}

std::unique_ptr<juce::AudioPluginInstance> loadOurs (PluginLoader& loader, const BenchOptions& options, const Layout& layout,
                                                     const OversamplingChoice& choice, int blockSize)
{
    auto ours = loader.loadVst3 (options.vst3Bundle, emberlode_render::demoSampleRate, blockSize);

    if (! requestLayout (*ours, layout.inputs, layout.outputs))
        throw std::runtime_error ("our plug-in refused " + std::to_string (layout.inputs) + " in / " + std::to_string (layout.outputs) + " out");

    selectChoice (*ours, "os_factor", choice.factor);
    selectChoice (*ours, "os_mode", choice.filter);
    return ours;
}
} // namespace emberlode_peer_bench
