#pragma once

#include "amp_ui/frame/AmpPluginProcessorBase.h"
#include "plugin/TarnelAmpProcessor.h"
#include "support/RecordingEngine.h"

namespace emberlode_test
{
/** The shared frame with the amplifier's parameters and a recording engine in place of the model. */
class FrameUnderTest final : public amp_ui::AmpPluginProcessorBase
{
public:
    explicit FrameUnderTest (bool withEngine = true)
        : FrameUnderTest (withEngine ? std::make_unique<RecordingEngine>() : nullptr)
    {
    }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    void updateEngineParameters() override {}

    /** The recording engine, or null when built without one. */
    RecordingEngine* engine() { return recorder; }

    /** Sets a parameter by ID to a real (denormalised) value, as the host would. */
    void setParameterValue (const juce::String& id, float value)
    {
        auto* parameter = apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

private:
    explicit FrameUnderTest (std::unique_ptr<RecordingEngine> engineToUse)
        : AmpPluginProcessorBase ("Frame under test", TarnelAmpProcessor::createParameterLayout(), std::move (engineToUse))
    {
        recorder = static_cast<RecordingEngine*> (chain.engine.get());
    }

    RecordingEngine* recorder = nullptr;
};
} // namespace emberlode_test
