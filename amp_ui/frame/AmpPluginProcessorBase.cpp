#include "amp_ui/frame/AmpPluginProcessorBase.h"

#include "amp_dsp/cabinet/StockIR.h"
#include "amp_ui/frame/CommonParameterIds.h"
#include "amp_ui/frame/StateSanitiser.h"

#include <algorithm>
#include <optional>

namespace amp_ui
{
namespace
{
using Slot = amp_dsp::DualIRLoader::Slot;
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

constexpr int parameterVersion = 1;
constexpr double tailSeconds = 2.5;
constexpr double lowestUsableRate = 1000.0, fallbackRate = 48000.0;
constexpr int minimumBlockSize = 64;
constexpr int maximumChannels = 2;
constexpr float switchOnThreshold = 0.5f;
// Built-in cabinets install in milliseconds; a long user file may take longer to convert, and
// then arrives during playback as any later request does.
constexpr int installWaitOnPrepareMs = 2000;
// Offline, a request made between blocks is in place at the next block, so an export is the same
// every time; the bound keeps a worker that never finishes from stalling the export for good.
constexpr int installWaitOfflineMs = 10000;

const juce::Identifier stateType { "VELLUMAR_STATE" };
const juce::Identifier irAPathProperty { "irAPath" };
const juce::Identifier irBPathProperty { "irBPath" };

void addFloat (Layout& layout, const char* id, const char* name, juce::NormalisableRange<float> range, float defaultValue, const char* label = nullptr)
{
    auto attributes = juce::AudioParameterFloatAttributes();

    if (label != nullptr)
        attributes = attributes.withLabel (label);

    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, parameterVersion }, name, range, defaultValue, attributes));
}

void addChoice (Layout& layout, const char* id, const char* name, const juce::StringArray& choices, int defaultIndex)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, parameterVersion }, name, choices, defaultIndex));
}

void addSwitch (Layout& layout, const char* id, const char* name)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, parameterVersion }, name, false));
}

juce::NormalisableRange<float> rangeCentredOn (float start, float end, float interval, float centre)
{
    juce::NormalisableRange<float> range (start, end, interval);
    range.setSkewForCentre (centre);
    return range;
}

/** A choice parameter's item index, truncated and kept inside the list. */
int choiceIndex (float value, int count)
{
    return std::isnan (value) ? 0 : juce::jlimit (0, count - 1, (int) value);
}

/** Only an absolute path names a user file; anything else would resolve against whatever the
    host's working directory happens to be. */
bool isAbsoluteFilePath (const juce::String& path)
{
    return path.startsWithChar (juce::File::getSeparatorChar());
}
} // namespace

AmpPluginProcessorBase::AmpPluginProcessorBase (const juce::String& name, Layout layout, std::unique_ptr<amp_dsp::AmpEngine> engine)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, stateType, std::move (layout)),
      chain (std::move (engine)),
      pluginName (name),
      aliveFlag (std::make_shared<std::atomic<bool>> (true)),
      latencyNotifier (aliveFlag, [this] { updateReportedLatency(); })
{
    inputGainParameter = apvts.getRawParameterValue (ids::inputGain);
    gateThresholdParameter = apvts.getRawParameterValue (ids::gateThreshold);
    osFactorParameter = apvts.getRawParameterValue (ids::osFactor);
    osModeParameter = apvts.getRawParameterValue (ids::osMode);
    cabBypassParameter = apvts.getRawParameterValue (ids::cabBypass);
    irBlendParameter = apvts.getRawParameterValue (ids::irBlend);
    irPhaseInvertParameter = apvts.getRawParameterValue (ids::irPhaseInvert);
    irAStockParameter = apvts.getRawParameterValue (ids::irAStock);
    irBStockParameter = apvts.getRawParameterValue (ids::irBStock);
    postHpfParameter = apvts.getRawParameterValue (ids::postHpf);
    postLpfParameter = apvts.getRawParameterValue (ids::postLpf);
    outputLevelParameter = apvts.getRawParameterValue (ids::outputLevel);

    for (const auto* id : { ids::irAStock, ids::irBStock, ids::osFactor, ids::osMode })
        apvts.addParameterListener (id, this);
}

AmpPluginProcessorBase::~AmpPluginProcessorBase()
{
    aliveFlag->store (false);

    for (const auto* id : { ids::irAStock, ids::irBStock, ids::osFactor, ids::osMode })
        apvts.removeParameterListener (id, this);
}

void AmpPluginProcessorBase::addCommonParameters (Layout& layout)
{
    addFloat (layout, ids::inputGain, "Input Gain", { -24.0f, 24.0f, 0.1f }, 0.0f, "dB");
    addFloat (layout, ids::gateThreshold, "Noise Gate", { -80.0f, -20.0f, 0.5f }, -80.0f, "dB");
    addChoice (layout, ids::osFactor, "Oversampling", { "2x", "4x", "8x" }, 1);
    addChoice (layout, ids::osMode, "AA Filter", { "IIR (Min-Phase)", "Linear Phase" }, 0);
    addSwitch (layout, ids::cabBypass, "Cab Bypass");
    addFloat (layout, ids::irBlend, "IR Blend", { 0.0f, 1.0f, 0.001f }, 0.0f);
    addSwitch (layout, ids::irPhaseInvert, "IR B Phase Invert");
    const juce::StringArray stockCabinetNames (amp_dsp::stockIRNames.data(), amp_dsp::stockIRCount);
    addChoice (layout, ids::irAStock, "IR A Stock Cab", stockCabinetNames, 1);
    addChoice (layout, ids::irBStock, "IR B Stock Cab", stockCabinetNames, 0);
    addFloat (layout, ids::postHpf, "Post HPF", rangeCentredOn (40.0f, 200.0f, 0.5f, 90.0f), 80.0f, "Hz");
    addFloat (layout, ids::postLpf, "Post LPF", rangeCentredOn (3000.0f, 18000.0f, 10.0f, 8000.0f), 12000.0f, "Hz");
    addFloat (layout, ids::outputLevel, "Output", { -24.0f, 24.0f, 0.1f }, 0.0f, "dB");
}

const juce::String AmpPluginProcessorBase::getName() const { return pluginName; }

void AmpPluginProcessorBase::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto rate = sampleRate > lowestUsableRate ? sampleRate : fallbackRate;
    const auto channels = juce::jlimit (1, maximumChannels, getTotalNumOutputChannels());
    const juce::dsp::ProcessSpec spec { rate,
                                        (juce::uint32) juce::jmax (minimumBlockSize, maximumExpectedSamplesPerBlock),
                                        (juce::uint32) channels };

    updateCommonParameters();
    updateEngineParameters();

    chain.input.prepare (rate);
    chain.host.prepare (spec);
    chain.cabinet.prepare (spec);
    chain.post.prepare (spec);
    chain.cabinet.waitForInstalls (installWaitOnPrepareMs);

    setLatencySamples (chain.activeLatencySamples());
}

void AmpPluginProcessorBase::releaseResources()
{
    chain.input.clearGate();
    chain.host.reset();
    chain.cabinet.reset();
    chain.post.reset();
}

void AmpPluginProcessorBase::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    // Only offline may a block wait: the host then allows it.
    if (isNonRealtime())
        chain.cabinet.waitForInstalls (installWaitOfflineMs);

    const auto inputChannels = getTotalNumInputChannels();
    const auto outputChannels = getTotalNumOutputChannels();
    const auto numSamples = buffer.getNumSamples();

    if (inputChannels == 1 && outputChannels == 2 && buffer.getNumChannels() >= 2)
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);
    else
        for (auto channel = inputChannels; channel < juce::jmin (outputChannels, buffer.getNumChannels()); ++channel)
            buffer.clear (channel, 0, numSamples);

    updateCommonParameters();
    updateEngineParameters();

    // Never more channels than the bank and filters were prepared for, and never a piece longer
    // than the prepared block: hosts do send longer blocks.
    const auto numChannels = std::min ({ maximumChannels, outputChannels, buffer.getNumChannels(), (int) chain.host.baseSpec.numChannels });
    const auto pieceLength = (int) chain.host.baseSpec.maximumBlockSize;

    if (numChannels > 0)
    {
        const auto block = juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, (size_t) numChannels);

        for (int start = 0; start < numSamples; start += pieceLength)
            chain.process (block.getSubBlock ((size_t) start, (size_t) juce::jmin (pieceLength, numSamples - start)));
    }

    sagDb.store (chain.engine != nullptr ? chain.engine->getSagDb() : 0.0f, std::memory_order_relaxed);
}

double AmpPluginProcessorBase::getTailLengthSeconds() const { return tailSeconds; }
bool AmpPluginProcessorBase::acceptsMidi() const { return false; }
bool AmpPluginProcessorBase::producesMidi() const { return false; }
bool AmpPluginProcessorBase::hasEditor() const { return true; }
int AmpPluginProcessorBase::getNumPrograms() { return 1; }
int AmpPluginProcessorBase::getCurrentProgram() { return 0; }
void AmpPluginProcessorBase::setCurrentProgram (int) {}
const juce::String AmpPluginProcessorBase::getProgramName (int) { return "Default"; }
void AmpPluginProcessorBase::changeProgramName (int, const juce::String&) {}

void AmpPluginProcessorBase::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = apvts.copyState();
    state.setProperty (irAPathProperty, chain.cabinet.getSlotFile (Slot::A).getFullPathName(), nullptr);
    state.setProperty (irBPathProperty, chain.cabinet.getSlotFile (Slot::B).getFullPathName(), nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void AmpPluginProcessorBase::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = parseStateBlob (data, sizeInBytes);

    if (xml == nullptr)
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    state_sanitiser::keepOnlyFiniteValues (tree);
    const auto pathA = tree.getProperty (irAPathProperty).toString();
    const auto pathB = tree.getProperty (irBPathProperty).toString();

    apvts.replaceState (tree);

    restoreSlot (Slot::A, pathA, irAStockParameter);
    restoreSlot (Slot::B, pathB, irBStockParameter);
}

std::unique_ptr<juce::XmlElement> AmpPluginProcessorBase::parseStateBlob (const void* data, int sizeInBytes)
{
    if (! state_sanitiser::holdsAcceptableText (data, sizeInBytes))
        return nullptr;

    auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateType.toString()))
        return nullptr;

    return xml;
}

bool AmpPluginProcessorBase::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto isMonoOrStereo = [] (const juce::AudioChannelSet& set)
    { return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo(); };

    return isMonoOrStereo (layouts.getMainOutputChannelSet()) && isMonoOrStereo (layouts.getMainInputChannelSet());
}

void AmpPluginProcessorBase::updateCommonParameters()
{
    const auto read = [] (const std::atomic<float>* parameter) { return parameter->load (std::memory_order_relaxed); };

    if (inputGainParameter != nullptr)
        chain.input.setInputGainDb (read (inputGainParameter));

    if (gateThresholdParameter != nullptr)
        chain.input.setThresholdDb (read (gateThresholdParameter));

    if (osFactorParameter != nullptr)
        chain.host.requestedFactor.store (choiceIndex (read (osFactorParameter), EngineHost::factorCount), std::memory_order_relaxed);

    if (osModeParameter != nullptr)
        chain.host.requestedMode.store (choiceIndex (read (osModeParameter), EngineHost::modeCount), std::memory_order_relaxed);

    if (cabBypassParameter != nullptr)
        chain.cabinet.setBypassed (read (cabBypassParameter) >= switchOnThreshold);

    if (irBlendParameter != nullptr)
        chain.cabinet.setBlend (read (irBlendParameter));

    if (irPhaseInvertParameter != nullptr)
        chain.cabinet.setPhaseInvertB (read (irPhaseInvertParameter) >= switchOnThreshold);

    if (postHpfParameter != nullptr)
        chain.post.setHighPassHz (read (postHpfParameter));

    if (postLpfParameter != nullptr)
        chain.post.setLowPassHz (read (postLpfParameter));

    if (outputLevelParameter != nullptr)
        chain.post.setOutputDb (read (outputLevelParameter));
}

void AmpPluginProcessorBase::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID == ids::irAStock)
        chain.cabinet.requestStockIR (Slot::A, (int) newValue);
    else if (parameterID == ids::irBStock)
        chain.cabinet.requestStockIR (Slot::B, (int) newValue);
    else if (parameterID == ids::osFactor || parameterID == ids::osMode)
        latencyNotifier.requestUpdate(); // host automation calls this on the audio thread
}

void AmpPluginProcessorBase::updateReportedLatency()
{
    const auto latency = requestedLatencySamples();

    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

int AmpPluginProcessorBase::requestedLatencySamples() const
{
    // The choice as the parameters hold it now, which the audio thread switches to at its next
    // block: a host never keeps the latency of the previous choice.
    const auto mode = osModeParameter != nullptr ? choiceIndex (osModeParameter->load(), EngineHost::modeCount) : chain.host.activeMode.load();
    const auto factor = osFactorParameter != nullptr ? choiceIndex (osFactorParameter->load(), EngineHost::factorCount) : chain.host.activeFactor.load();
    return chain.host.latencySamplesFor (mode, factor);
}

void AmpPluginProcessorBase::restoreSlot (Slot slot, const juce::String& path, const std::atomic<float>* stockParameter)
{
    const auto stockIndex = stockParameter != nullptr ? (int) stockParameter->load() : 0;

    // A file missing on this machine stays the slot's choice, to be saved again: the project may
    // be opened where it exists. A directory names no cabinet at all.
    if (isAbsoluteFilePath (path) && ! juce::File (path).isDirectory())
        chain.cabinet.restoreFileIR (slot, juce::File (path), stockIndex);
    else
        chain.cabinet.requestStockIR (slot, stockIndex);
}
} // namespace amp_ui
