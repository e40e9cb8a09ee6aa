#pragma once

#include "amp_ui/frame/AmpPluginProcessorBase.h"
#include "plugin/TarnelParameters.h"

#include <array>

/** The concrete amplifier: a class-A EL84 amp with two preamp channels, on the shared frame. */
class TarnelAmpProcessor final : public amp_ui::AmpPluginProcessorBase
{
public:
    TarnelAmpProcessor();

    /** The amplifier's six parameters followed by the frame's twelve. */
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    juce::AudioProcessorEditor* createEditor() override;
    void updateEngineParameters() override;

private:
    std::atomic<float>* channelParameter = nullptr;
    std::array<std::atomic<float>*, tarnel_parameters::knobs.size()> knobParameters {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnelAmpProcessor)
};
