#pragma once

#include "amp_dsp/chain/SignalChain.h"
#include "amp_ui/frame/CabinetStatus.h"
#include "amp_ui/frame/LatencyNotifier.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace amp_ui
{
/** The frame shared by every amplifier of the family: parameters, signal chain, cabinet loader,
    state persistence and the glue to the editor. The concrete amplifier supplies its name, its
    parameter layout, its engine and its editor. */
class AmpPluginProcessorBase : public juce::AudioProcessor,
                               private juce::AudioProcessorValueTreeState::Listener
{
public:
    /** Builds the frame around the amplifier's layout and engine (which may be null). */
    AmpPluginProcessorBase (const juce::String& name,
                            juce::AudioProcessorValueTreeState::ParameterLayout layout,
                            std::unique_ptr<amp_dsp::AmpEngine> engine);

    /** Marks the instance dead for queued callbacks before anything is torn down. */
    ~AmpPluginProcessorBase() override;

    /** Appends the twelve parameters every amplifier of the family shares. */
    static void addCommonParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout);

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock; // the double-precision one stays the framework's
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Pushes the amplifier's own parameters into the engine; called at the start of every block
        and by prepareToPlay. */
    virtual void updateEngineParameters() = 0;

    /** The XML of a state blob that a restore accepts (framework layout, valid UTF-8 text that
        parses, our root tag in any letter case), or null for anything else. */
    static std::unique_ptr<juce::XmlElement> parseStateBlob (const void* data, int sizeInBytes);

    /** Reads the twelve common parameters into the chain. */
    void updateCommonParameters();

    /** Asks a cabinet slot to play a user WAV file; it is decoded off the audio thread and saved
        with the state. */
    void loadCabinetFile (amp_dsp::DualIRLoader::Slot slot, const juce::File& file);

    /** What a cabinet slot holds now. Safe from the message thread while audio runs. */
    CabinetStatus getCabinetStatus (amp_dsp::DualIRLoader::Slot slot) const;

    juce::AudioProcessorValueTreeState apvts;
    amp_dsp::SignalChain chain;

protected:
    /** The amplifier's engine, for the parameters only the concrete amplifier knows; may be null. */
    amp_dsp::AmpEngine* getEngine() const { return chain.engine.get(); }

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void updateReportedLatency();
    int requestedLatencySamples() const;
    void restoreSlot (amp_dsp::DualIRLoader::Slot slot, const juce::String& path, const std::atomic<float>* stockParameter);

    juce::String pluginName;
    std::shared_ptr<std::atomic<bool>> aliveFlag;
    LatencyNotifier latencyNotifier;

public:
    /** The engine's supply-sag level in dB after the last block, for the editor's meter. */
    std::atomic<float> sagDb { 0.0f };

private:
    std::atomic<float>* inputGainParameter = nullptr;
    std::atomic<float>* gateThresholdParameter = nullptr;
    std::atomic<float>* osFactorParameter = nullptr;
    std::atomic<float>* osModeParameter = nullptr;
    std::atomic<float>* cabBypassParameter = nullptr;
    std::atomic<float>* irBlendParameter = nullptr;
    std::atomic<float>* irPhaseInvertParameter = nullptr;
    std::atomic<float>* irAStockParameter = nullptr;
    std::atomic<float>* irBStockParameter = nullptr;
    std::atomic<float>* postHpfParameter = nullptr;
    std::atomic<float>* postLpfParameter = nullptr;
    std::atomic<float>* outputLevelParameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmpPluginProcessorBase)
};
} // namespace amp_ui
