#include "amp_ui/frame/AmpPluginProcessorBase.h"

#include "amp_ui/frame/CommonParameterIds.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <string_view>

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

const juce::StringArray stockCabinetNames { "1x12 Open Ceramic", "1x12 Open Alnico", "4x12 Closed Heavy" };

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

/** Whether an ampersand at the start of rest begins one of the references the state's writer
    uses: the five named entities or a numeric character reference. */
bool startsWrittenReference (std::string_view rest)
{
    static constexpr std::string_view namedEntities[] = { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" };

    for (const auto entity : namedEntities)
        if (rest.substr (0, entity.size()) == entity)
            return true;

    if (rest.substr (0, 2) != "&#")
        return false;

    auto digits = rest.substr (2);
    const auto hex = ! digits.empty() && (digits.front() == 'x' || digits.front() == 'X');
    digits.remove_prefix (hex ? 1 : 0);
    const auto isDigit = [hex] (char c) { return hex ? std::isxdigit ((unsigned char) c) != 0 : std::isdigit ((unsigned char) c) != 0; };
    const auto end = std::find_if_not (digits.begin(), digits.end(), isDigit);
    return end != digits.begin() && end != digits.end() && *end == ';';
}

/** Whether the text uses only the markup a saved state is written with: the declaration at its
    start, elements, attributes and the references above. The framework's parser also takes
    document type declarations with their entities, comments, character data sections, processing
    instructions and unknown entities (whose names it reads as markup). Fuzzed states of that kind
    kept it busy without end (a processing instruction before text inside an element sends it back
    to the same place for ever): such text never reaches it. */
bool usesOnlyWrittenMarkup (std::string_view text)
{
    const auto declarationStart = text.find_first_not_of (" \t\r\n");
    const auto startsWithDeclaration = declarationStart != std::string_view::npos
                                    && text.substr (declarationStart, 6) == "<?xml ";

    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '<' && text.substr (i, 2) == "<!")
            return false;

        if (text[i] == '<' && text.substr (i, 2) == "<?" && ! (startsWithDeclaration && i == declarationStart))
            return false;

        if (text[i] == '&' && ! startsWrittenReference (text.substr (i)))
            return false;
    }

    return true;
}

/** Whether the XML text inside a state blob (magic, length, text) is valid UTF-8 and written
    in the markup above, as every state we write is. The framework's XML parser reads past the end
    of its buffer on some invalid sequences, so such a blob never reaches it either. */
bool holdsAcceptableText (const void* data, int sizeInBytes)
{
    constexpr int headerSize = 8; // magic number and text length
    constexpr int lengthOffset = 4;

    if (data == nullptr || sizeInBytes <= headerSize)
        return false;

    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, lengthOffset));
    const auto textLength = juce::jmin (sizeInBytes - headerSize, declaredLength);

    if (textLength <= 0)
        return true;

    const auto* text = static_cast<const char*> (data) + headerSize;
    return juce::CharPointer_UTF8::isValidString (text, textLength)
        && usesOnlyWrittenMarkup (std::string_view (text, (std::size_t) textLength));
}

/** The finite number a value property holds, if any. Text is read here rather than by the
    framework, whose conversion overflows a signed integer on a long run of exponent digits. */
std::optional<float> finiteNumberIn (const juce::var& value)
{
    auto number = (double) 0;

    if (value.isString())
    {
        const auto text = value.toString().trim().toStdString();
        const auto* begin = text.data() + (text.rfind ('+', 0) == 0 ? 1 : 0);
        const auto [end, error] = std::from_chars (begin, text.data() + text.size(), number);

        if (error != std::errc() || end == begin)
            return std::nullopt;
    }
    else
    {
        number = (double) value;
    }

    const auto asStored = (float) number;
    return std::isfinite (asStored) ? std::optional<float> (asStored) : std::nullopt;
}

/** A damaged or hostile state can hold values that are not numbers, which the framework would
    pass into the parameters as they are; such a parameter keeps its default instead. The others
    are handed on as numbers, so the framework never converts their text. */
void keepOnlyFiniteValues (juce::ValueTree& state)
{
    static const juce::Identifier valueProperty { "value" };

    for (auto child : state)
    {
        if (! child.hasProperty (valueProperty))
            continue;

        // The framework reads the first of an element's attributes of one name but keeps them all,
        // so a state that names the value twice would hand the unchecked later one on.
        const auto number = finiteNumberIn (child.getProperty (valueProperty));

        while (child.hasProperty (valueProperty))
            child.removeProperty (valueProperty, nullptr);

        if (number)
            child.setProperty (valueProperty, *number, nullptr);
    }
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
    keepOnlyFiniteValues (tree);
    const auto pathA = tree.getProperty (irAPathProperty).toString();
    const auto pathB = tree.getProperty (irBPathProperty).toString();

    apvts.replaceState (tree);

    restoreSlot (Slot::A, pathA, irAStockParameter);
    restoreSlot (Slot::B, pathB, irBStockParameter);
}

std::unique_ptr<juce::XmlElement> AmpPluginProcessorBase::parseStateBlob (const void* data, int sizeInBytes)
{
    if (! holdsAcceptableText (data, sizeInBytes))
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
