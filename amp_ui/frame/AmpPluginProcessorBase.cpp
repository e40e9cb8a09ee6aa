#include "amp_ui/frame/AmpPluginProcessorBase.h"

#include "amp_dsp/EngineRate.h"
#include "amp_dsp/chain/ChainParameters.h"
#include "amp_ui/frame/ParameterFactory.h"
#include "amp_ui/frame/StateSanitiser.h"

#include <algorithm>
#include <optional>

namespace amp_ui
{
namespace
{
using Slot = amp_dsp::DualIRLoader::Slot;
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
namespace params = amp_dsp::chain_parameters;

constexpr double tailSeconds = 2.5;
constexpr int minimumBlockSize = 64;
constexpr int maximumChannels = 2;
constexpr float switchOnThreshold = 0.5f;
// Built-in cabinets install in milliseconds; a long user file may take longer to convert, and
// then arrives during playback as any later request does.
constexpr int installWaitOnPrepareMs = 2000;
// Offline, a request made between blocks is in place at the next block, so an export is the same
// every time; the bound keeps a worker that never finishes from stalling the export for good.
constexpr int installWaitOfflineMs = 10000;

// Changes the audio thread cannot act on by itself: a cabinet to decode, a latency to report.
constexpr const char* listenedParameterIds[] = { params::irAStock.id, params::irBStock.id, params::osFactor.id, params::osMode.id };

const juce::Identifier stateType { "VELLUMAR_STATE" };
const juce::Identifier irAPathProperty { "irAPath" };
const juce::Identifier irBPathProperty { "irBPath" };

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
    inputGainParameter = apvts.getRawParameterValue (params::inputGain.id);
    gateThresholdParameter = apvts.getRawParameterValue (params::gateThreshold.id);
    osFactorParameter = apvts.getRawParameterValue (params::osFactor.id);
    osModeParameter = apvts.getRawParameterValue (params::osMode.id);
    cabBypassParameter = apvts.getRawParameterValue (params::cabBypass.id);
    irBlendParameter = apvts.getRawParameterValue (params::irBlend.id);
    irPhaseInvertParameter = apvts.getRawParameterValue (params::irPhaseInvert.id);
    irAStockParameter = apvts.getRawParameterValue (params::irAStock.id);
    irBStockParameter = apvts.getRawParameterValue (params::irBStock.id);
    postHpfParameter = apvts.getRawParameterValue (params::postHpf.id);
    postLpfParameter = apvts.getRawParameterValue (params::postLpf.id);
    outputLevelParameter = apvts.getRawParameterValue (params::outputLevel.id);

    for (const auto* id : listenedParameterIds)
        apvts.addParameterListener (id, this);
}

AmpPluginProcessorBase::~AmpPluginProcessorBase()
{
    aliveFlag->store (false);

    for (const auto* id : listenedParameterIds)
        apvts.removeParameterListener (id, this);
}

void AmpPluginProcessorBase::addCommonParameters (Layout& layout)
{
    amp_ui::addParameter (layout, params::inputGain);
    amp_ui::addParameter (layout, params::gateThreshold);
    amp_ui::addParameter (layout, params::osFactor);
    amp_ui::addParameter (layout, params::osMode);
    amp_ui::addParameter (layout, params::cabBypass);
    amp_ui::addParameter (layout, params::irBlend);
    amp_ui::addParameter (layout, params::irPhaseInvert);
    amp_ui::addParameter (layout, params::irAStock);
    amp_ui::addParameter (layout, params::irBStock);
    amp_ui::addParameter (layout, params::postHpf);
    amp_ui::addParameter (layout, params::postLpf);
    amp_ui::addParameter (layout, params::outputLevel);
}

const juce::String AmpPluginProcessorBase::getName() const { return pluginName; }

void AmpPluginProcessorBase::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto rate = amp_dsp::trustedRate (sampleRate);
    const auto channels = juce::jlimit (1, maximumChannels, getTotalNumOutputChannels());
    const juce::dsp::ProcessSpec spec { rate,
                                        (juce::uint32) juce::jmax (minimumBlockSize, maximumExpectedSamplesPerBlock),
                                        (juce::uint32) channels };

    updateCommonParameters();
    updateEngineParameters();

    chain.prepare (spec);
    chain.cabinet.waitForInstalls (installWaitOnPrepareMs);

    setLatencySamples (chain.activeLatencySamples());
}

void AmpPluginProcessorBase::releaseResources()
{
    chain.reset();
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

    // Never more channels than the bank and filters were prepared for, and never a piece longer
    // than the prepared block: hosts do send longer blocks.
    const auto numChannels = std::min ({ maximumChannels, outputChannels, buffer.getNumChannels(), (int) chain.host.getPreparedSpec().numChannels });
    const auto pieceLength = (int) chain.host.getPreparedSpec().maximumBlockSize;

    // A mono input sounds on both outputs of a stereo pair. Where the chain holds both, the
    // amplifier runs once and the chain copies its output to the second channel before the cabinet.
    const auto monoSource = inputChannels == 1 && outputChannels == 2 && buffer.getNumChannels() >= 2;
    const auto amplifierOnce = monoSource && numChannels == 2;

    if (monoSource && ! amplifierOnce)
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);
    else if (! monoSource)
        for (auto channel = inputChannels; channel < juce::jmin (outputChannels, buffer.getNumChannels()); ++channel)
            buffer.clear (channel, 0, numSamples);

    updateCommonParameters();
    updateEngineParameters();

    if (numChannels > 0)
    {
        const auto block = juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, (size_t) numChannels);

        for (int start = 0; start < numSamples; start += pieceLength)
        {
            const auto piece = block.getSubBlock ((size_t) start, (size_t) juce::jmin (pieceLength, numSamples - start));

            if (amplifierOnce)
                chain.processMonoIntoStereo (piece);
            else
                chain.process (piece);
        }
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
    const auto isMonoOrStereo = [] (const juce::AudioChannelSet& set) { return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo(); };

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
        chain.host.requestFactor (choiceIndex (read (osFactorParameter), amp_dsp::EngineHost::factorCount));

    if (osModeParameter != nullptr)
        chain.host.requestMode (choiceIndex (read (osModeParameter), amp_dsp::EngineHost::modeCount));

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

void AmpPluginProcessorBase::loadCabinetFile (Slot slot, const juce::File& file)
{
    chain.cabinet.requestFileIR (slot, file);
}

CabinetStatus AmpPluginProcessorBase::getCabinetStatus (Slot slot) const
{
    const auto& loader = chain.cabinet;
    CabinetStatus status;
    status.name = loader.getSlotName (slot);
    status.fileName = loader.getSlotFile (slot).getFileName();
    status.problem = loader.getSlotFileProblem (slot);
    status.loading = loader.isSlotLoading (slot);
    status.sourceRate = loader.getSlotSourceRate (slot);
    status.playbackRate = loader.getSlotPlaybackRate (slot);
    return status;
}

void AmpPluginProcessorBase::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID == params::irAStock.id)
        chain.cabinet.requestStockIR (Slot::A, (int) newValue);
    else if (parameterID == params::irBStock.id)
        chain.cabinet.requestStockIR (Slot::B, (int) newValue);
    else if (parameterID == params::osFactor.id || parameterID == params::osMode.id)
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
    const auto mode = osModeParameter != nullptr ? choiceIndex (osModeParameter->load(), amp_dsp::EngineHost::modeCount) : chain.host.getActiveMode();
    const auto factor = osFactorParameter != nullptr ? choiceIndex (osFactorParameter->load(), amp_dsp::EngineHost::factorCount) : chain.host.getActiveFactor();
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
