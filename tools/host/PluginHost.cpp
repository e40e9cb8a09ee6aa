/*
 * Scans a VST3 bundle, loads its first class through JUCE's VST3 host and drives that instance,
 * turning framework types into standard-library ones on the way out. A HostRuntime has to exist
 * first, since it brings up the message manager; load() then yields a HostedPlugin whose Impl owns
 * the instance, a reused MIDI buffer and the editor window. Parameter, layout and audio calls go
 * to the JUCE instance, while program names, the class ID and preset files are reached through the
 * VST3 interfaces. The editor depends on the instance, so its window closes before the instance
 * goes.
 */
#include "PluginHost.h"

#include "EditorWindow.h"
#include "HostApplication.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Silences shadowing warnings for the VST3 SDK headers alone; the matching END macro restores the
// setting for the code below.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow")
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>

namespace emberlode_host
{
namespace
{
std::string toStd (const juce::String& text) { return text.toStdString(); }

// Shared by scanBundle() and HostedPlugin::info(), so that a scan and a loaded instance describe a
// class in the same way.
PluginClassInfo toClassInfo (const juce::PluginDescription& description)
{
    PluginClassInfo info;
    info.name = toStd (description.name);
    info.vendor = toStd (description.manufacturerName);
    info.version = toStd (description.version);
    info.category = toStd (description.category);
    info.format = toStd (description.pluginFormatName);
    info.isInstrument = description.isInstrument;
    info.numInputChannels = description.numInputChannels;
    info.numOutputChannels = description.numOutputChannels;
    return info;
}

/** The bundle as an absolute path without "." or ".." parts, which the VST3 loader expects. */
juce::String resolveBundlePath (const std::string& bundlePath)
{
    std::error_code error;
    // weakly_canonical() accepts a path whose tail does not exist, so a mistyped name still
    // reaches the scan, which then reports that it found nothing. With no symbolic links involved,
    // /a/b/../x.vst3 becomes /a/x.vst3.
    const auto resolved = std::filesystem::weakly_canonical (std::filesystem::absolute (bundlePath, error), error);
    return juce::String (error ? bundlePath : resolved.string());
}

std::string fromString128 (const Steinberg::Vst::String128& text)
{
    // The SDK and JUCE use different types for a 16-bit UTF-16 unit, so the cast changes the type
    // and not the data; the text is read up to its zero terminator.
    return toStd (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text))));
}

/** The ID of the root unit's program list, which is where a plug-in built on the framework lists
    its programs. */
Steinberg::Vst::ProgramListID rootProgramListId (Steinberg::Vst::IUnitInfo& units)
{
    for (Steinberg::int32 index = 0; index < units.getUnitCount(); ++index)
    {
        Steinberg::Vst::UnitInfo unit {};

        // A unit whose details cannot be read is passed over rather than ending the search.
        if (units.getUnitInfo (index, unit) == Steinberg::kResultOk && unit.id == Steinberg::Vst::kRootUnitId)
            return unit.programListId;
    }

    // The SDK's marker for "no list"; programListNames() compares it with the list IDs like any
    // other value.
    return Steinberg::Vst::kNoProgramListId;
}

std::vector<std::string> programListNames (Steinberg::Vst::IUnitInfo& units, Steinberg::Vst::ProgramListID listId)
{
    std::vector<std::string> names;

    // Lists are fetched by index but their programs by list ID, so this loop looks for the entry
    // whose ID matches.
    for (Steinberg::int32 index = 0; index < units.getProgramListCount(); ++index)
    {
        Steinberg::Vst::ProgramListInfo list {};

        if (units.getProgramListInfo (index, list) != Steinberg::kResultOk || list.id != listId)
            continue;

        for (Steinberg::int32 program = 0; program < list.programCount; ++program)
        {
            Steinberg::Vst::String128 name {};

            // A program whose name cannot be read is left out, so the result can be shorter than
            // programCount and a position in it need not equal the program's index.
            if (units.getProgramName (listId, program, name) == Steinberg::kResultOk)
                names.push_back (fromString128 (name));
        }
    }

    return names;
}

/** The module inside a bundle on this platform: Contents/x86_64-linux/<bundle name>.so. */
std::string modulePath (const juce::String& bundlePath)
{
    const juce::File bundle (bundlePath);
    // For example /plugins/Foo.vst3 gives /plugins/Foo.vst3/Contents/x86_64-linux/Foo.so.
    // componentClassId() uses this path to find the module that is already loaded.
    return toStd (bundle.getChildFile ("Contents").getChildFile ("x86_64-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so").getFullPathName());
}

/** The class ID of the factory's first audio component. */
bool audioComponentClassId (Steinberg::IPluginFactory& factory, std::array<std::uint8_t, 16>& classId)
{
    for (Steinberg::int32 index = 0; index < factory.countClasses(); ++index)
    {
        Steinberg::PClassInfo info {};

        // The comparison is bounded by the size of the field, so a category that fills it without
        // a terminator is not read past its end.
        if (factory.getClassInfo (index, &info) == Steinberg::kResultOk
            && std::strncmp (info.category, kVstAudioEffectClass, sizeof (info.category)) == 0)
        {
            // The 16 bytes are copied as the factory stores them, with no change of byte order.
            // When no class matches, classId keeps what the caller had in it.
            std::memcpy (classId.data(), info.cid, classId.size());
            return true;
        }
    }

    return false;
}

/** Calls a function with the framework's VST3 view of a hosted instance, if it is one. */
template <typename Function>
void withVst3Client (juce::AudioPluginInstance& instance, Function&& function)
{
    // Holds the callable by reference, which suffices because the visit happens inside
    // getExtensions(), while the caller's lambda is still alive.
    struct Visitor : juce::ExtensionsVisitor
    {
        explicit Visitor (Function& f) : call (f) {}
        void visitVST3Client (const VST3Client& client) override { call (client); }
        Function& call;
    };

    Visitor visitor (function);
    // An instance that is not a VST3 client leaves the function uncalled, so callers set their
    // fallback beforehand: an empty block in sdkPresetFile(), false in loadPresetFile().
    instance.getExtensions (visitor);
}

juce::AudioChannelSet channelSetFor (int numChannels)
{
    // Two channels give stereo and six give 5.1, so a request for 2 in / 6 out asks for a 5.1
    // output. Zero is handled by setChannelLayout() before it gets here.
    return numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::canonicalChannelSet (numChannels);
}
} // namespace

// The member order is the start-up order: registration first, then the framework's initialiser,
// and the constructor body last. The SIGINT reset therefore replaces a handler installed during
// initialisation; done earlier, it would be overwritten.
struct HostRuntime::Impl
{
    Impl()
    {
        // As an application JUCE turns Ctrl-C into a request to leave a dispatch loop that a tool
        // may not be running; the default keeps Ctrl-C ending the process.
        std::signal (SIGINT, SIG_DFL);
    }

    // Returns a value so that the call can initialise a member, which is what places it ahead of
    // the initialiser below.
    static bool registerApplication()
    {
        HostApplication::registerAsProcessApplication();
        return true;
    }

    // Before the initialiser, so that the X error handlers are in place when a window opens.
    bool registered = registerApplication();
    juce::ScopedJuceInitialiser_GUI initialiser;
};

HostRuntime::HostRuntime() : impl (std::make_unique<Impl>()) {}

// Defined here, where Impl is complete; the header knows it by name alone, and unique_ptr cannot
// delete an incomplete type.
HostRuntime::~HostRuntime() = default;

void HostRuntime::runMessagesFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// The condition is tested before the clock, so one that already holds gives true even with a
// timeout of 0. With a timeout of 25 ms the tests fall at about 0, 10, 20 and 30 ms, and the last
// of them gives up, so the wait can overrun by roughly one poll or by a slow message.
bool HostRuntime::runMessagesUntil (const std::function<bool()>& done, int timeoutMilliseconds)
{
    constexpr int pollMs = 10;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;

        runMessagesFor (pollMs);
    }

    return true;
}

std::vector<PluginClassInfo> scanBundle (const std::string& bundlePath, std::string& error)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, resolveBundlePath (bundlePath));

    std::vector<PluginClassInfo> classes;

    for (const auto* description : found)
        classes.push_back (toClassInfo (*description));

    // On success the caller's error text is left untouched, so the empty list is the thing to test
    // and not the string.
    if (classes.empty())
        error = "no VST3 plug-in class found in " + bundlePath;

    return classes;
}

std::string vstIdForParameter (const std::string& parameterId)
{
    // The framework's VST3 wrapper hashes the string ID and clears the top bit, which some hosts
    // cannot handle.
    const auto hash = (juce::uint32) juce::String (parameterId).hashCode() & 0x7fffffffu;
    // Written as unsigned decimal, the form in which the hosted parameters report their IDs. A
    // hash of 0x80000005 loses its top bit and gives "5"; one below 0x80000000 passes through
    // unchanged.
    return toStd (juce::String (hash));
}

// Members are destroyed last to first, so editorWindow, and the editor in it, goes before the
// instance it was made from. Keep it declared after the instance.
struct HostedPlugin::Impl
{
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::MidiBuffer midi;
    std::unique_ptr<EditorWindow> editorWindow;
};

HostedPlugin::HostedPlugin (std::unique_ptr<Impl> implToUse) : impl (std::move (implToUse)) {}

HostedPlugin::~HostedPlugin()
{
    // The editor has to be gone before its processor is, and closing it first also means it does
    // not watch the resources being released.
    closeEditorWindow();

    if (impl->instance != nullptr)
        impl->instance->releaseResources();
}

std::unique_ptr<HostedPlugin> HostedPlugin::load (const std::string& bundlePath, double sampleRate, int blockSize, std::string& error)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, resolveBundlePath (bundlePath));

    if (found.isEmpty())
    {
        error = "no VST3 plug-in class found in " + bundlePath;
        return nullptr;
    }

    auto impl = std::make_unique<Impl>();
    // A copy, because found owns the original and deletes it when this function returns; info()
    // and componentClassId() read the description later.
    impl->description = *found.getFirst();

    juce::String message;
    impl->instance = format.createInstanceFromDescription (impl->description, sampleRate, blockSize, message);

    if (impl->instance == nullptr)
    {
        error = "could not create an instance: " + toStd (message);
        return nullptr;
    }

    // make_unique cannot reach the private constructor, hence the plain new. The instance is known
    // to be non-null by now, which the other methods rely on when they use it unchecked.
    return std::unique_ptr<HostedPlugin> (new HostedPlugin (std::move (impl)));
}

PluginClassInfo HostedPlugin::info() const { return toClassInfo (impl->description); }

std::vector<ParameterInfo> HostedPlugin::parameters() const
{
    std::vector<ParameterInfo> result;

    for (auto* parameter : impl->instance->getParameters())
    {
        ParameterInfo info;

        // A parameter of another type keeps an empty vstId but still takes its place in the list,
        // so positions here match the indices that getParameter() and setParameter() take.
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            info.vstId = toStd (hosted->getParameterID());

        info.name = toStd (parameter->getName (1024));
        info.label = toStd (parameter->getLabel());
        info.defaultValue = parameter->getDefaultValue();
        // The text is made from the default value passed in, so the parameter's current value is
        // neither read nor changed. 1024 is the longest text asked for.
        info.defaultText = toStd (parameter->getText (parameter->getDefaultValue(), 1024));
        info.numSteps = parameter->getNumSteps();
        info.isDiscrete = parameter->isDiscrete();
        info.isBoolean = parameter->isBoolean();

        for (const auto& text : parameter->getAllValueStrings())
            info.valueStrings.push_back (toStd (text));

        result.push_back (std::move (info));
    }

    return result;
}

int HostedPlugin::findParameter (const std::string& parameterId) const
{
    // The hosted instance knows its parameters by VST3 ID and not by the plug-in's own string ID,
    // so the string is hashed first and the two are compared as decimal text.
    const auto wanted = juce::String (vstIdForParameter (parameterId));
    const auto& all = impl->instance->getParameters();

    for (int index = 0; index < all.size(); ++index)
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (all[index]))
            if (hosted->getParameterID() == wanted)
                return index;

    return -1;
}

// The index has to be a valid position in the list. Test the result of findParameter() before
// passing it on, since its -1 has no parameter behind it; the same holds for the setter and the
// text below.
float HostedPlugin::getParameter (int index) const { return impl->instance->getParameters()[index]->getValue(); }

void HostedPlugin::setParameter (int index, float normalisedValue)
{
    // Besides setting the value this informs the parameter's listeners, which a plain setValue()
    // would not do.
    impl->instance->getParameters()[index]->setValueNotifyingHost (normalisedValue);
}

std::string HostedPlugin::getParameterText (int index) const
{
    auto* parameter = impl->instance->getParameters()[index];
    return toStd (parameter->getText (parameter->getValue(), 1024));
}

bool HostedPlugin::setChannelLayout (int numInputs, int numOutputs)
{
    // Starting from the current layout and replacing bus 0 on each side leaves further buses, such
    // as a side chain, with the channel sets they have.
    auto layout = impl->instance->getBusesLayout();

    // Bus 0 must exist on both sides before it can be referenced below. A plug-in without an input
    // bus is therefore refused here, even when 0 inputs are asked for.
    if (layout.inputBuses.isEmpty() || layout.outputBuses.isEmpty())
        return false;

    layout.inputBuses.getReference (0) = numInputs == 0 ? juce::AudioChannelSet::disabled() : channelSetFor (numInputs);
    layout.outputBuses.getReference (0) = numOutputs == 0 ? juce::AudioChannelSet::disabled() : channelSetFor (numOutputs);
    return impl->instance->setBusesLayout (layout);
}

// These are totals over the buses, so an enabled side chain counts too: a stereo main input with a
// stereo side chain gives 4.
int HostedPlugin::numInputChannels() const { return impl->instance->getTotalNumInputChannels(); }
int HostedPlugin::numOutputChannels() const { return impl->instance->getTotalNumOutputChannels(); }

void HostedPlugin::prepare (double sampleRate, int blockSize)
{
    // Records the figures that the instance's getSampleRate() and getBlockSize() return, so they
    // are in place when prepareToPlay() does the set-up.
    impl->instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    impl->instance->prepareToPlay (sampleRate, blockSize);
}

void HostedPlugin::setOffline (bool offline) { impl->instance->setNonRealtime (offline); }

void HostedPlugin::release() { impl->instance->releaseResources(); }

void HostedPlugin::process (float* const* channels, int numChannels, int numSamples)
{
    // The buffer refers to the caller's channels and copies nothing, so the plug-in's output lands
    // in the memory the input came from.
    juce::AudioBuffer<float> buffer (channels, numChannels, numSamples);
    // processBlock() can leave events from the plug-in in this buffer; without the clear they
    // would go back in as input with the next block.
    impl->midi.clear();
    impl->instance->processBlock (buffer, impl->midi);
}

int HostedPlugin::latencySamples() const { return impl->instance->getLatencySamples(); }
double HostedPlugin::tailSeconds() const { return impl->instance->getTailLengthSeconds(); }
int HostedPlugin::numPrograms() const { return impl->instance->getNumPrograms(); }
std::string HostedPlugin::programName (int index) const { return toStd (impl->instance->getProgramName (index)); }

std::vector<std::string> HostedPlugin::programNames() const
{
    // The framework's host asks the component for the unit interface too.
    auto* component = static_cast<Steinberg::Vst::IComponent*> (vst3Component());
    void* found = nullptr;

    // Both an instance without a VST3 component and a component without the unit interface end in
    // an empty list.
    if (component == nullptr || component->queryInterface (Steinberg::Vst::IUnitInfo_iid, &found) != Steinberg::kResultOk
        || found == nullptr)
        return {};

    auto* units = static_cast<Steinberg::Vst::IUnitInfo*> (found);
    auto names = programListNames (*units, rootProgramListId (*units));
    // Gives back the reference that queryInterface() added. The names are copies by now, so
    // nothing in the result points into the plug-in.
    units->release();
    return names;
}

bool HostedPlugin::componentClassId (std::array<std::uint8_t, 16>& classId, std::string& error) const
{
    // The instance keeps its module loaded; this only finds it again.
    const auto path = modulePath (impl->description.fileOrIdentifier);
    // RTLD_NOLOAD yields a handle for a module already in the process and loads nothing. The
    // handle still counts as a reference, so the dlclose() below returns just this one and the
    // plug-in stays loaded.
    auto* module = ::dlopen (path.c_str(), RTLD_LAZY | RTLD_NOLOAD);

    if (module == nullptr)
    {
        error = "the module " + path + " is not loaded";
        return false;
    }

    using GetFactory = Steinberg::IPluginFactory* (*) ();
    const auto getFactory = reinterpret_cast<GetFactory> (::dlsym (module, "GetPluginFactory"));
    auto* factory = getFactory != nullptr ? getFactory() : nullptr;
    const auto found = factory != nullptr && audioComponentClassId (*factory, classId);

    // Released while the module handle is still held, because the factory's code lives in that
    // module.
    if (factory != nullptr)
        factory->release();

    ::dlclose (module);

    // One message covers a missing entry point, a null factory and a factory without an audio
    // class.
    if (! found)
        error = "the factory of " + path + " lists no audio component";

    return found;
}

std::vector<std::uint8_t> HostedPlugin::sdkPresetFile() const
{
    juce::MemoryBlock file;
    withVst3Client (*impl->instance, [&] (const juce::ExtensionsVisitor::VST3Client& client) { file = client.getPreset(); });
    const auto* bytes = static_cast<const std::uint8_t*> (file.getData());
    // Copies the bytes out before the block is destroyed; with an empty block both ends are equal
    // and the vector is empty.
    return { bytes, bytes + file.getSize() };
}

bool HostedPlugin::loadPresetFile (const std::vector<std::uint8_t>& presetFile)
{
    auto loaded = false;
    withVst3Client (*impl->instance, [&] (const juce::ExtensionsVisitor::VST3Client& client) { loaded = client.setPreset (juce::MemoryBlock (presetFile.data(), presetFile.size())); });
    return loaded;
}

// This is the framework host's own state blob and not the preset format of sdkPresetFile(). Give
// it back to restoreState(), not to loadPresetFile().
std::vector<std::uint8_t> HostedPlugin::saveState() const
{
    juce::MemoryBlock block;
    impl->instance->getStateInformation (block);
    const auto* bytes = static_cast<const std::uint8_t*> (block.getData());
    return { bytes, bytes + block.getSize() };
}

void HostedPlugin::restoreState (const std::vector<std::uint8_t>& state)
{
    impl->instance->setStateInformation (state.data(), (int) state.size());
}

std::uint32_t WindowCapture::pixelAt (int x, int y) const
{
    // Without the test on x, a column past the right edge would read from the following row. The 0
    // returned here is also the value of a fully transparent black pixel, so it does not prove
    // that a position was outside.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;

    // In a capture 4 wide and 3 high, position (1, 2) reads element 2 * 4 + 1 = 9. The factors are
    // widened first, so the product is not limited to the range of int.
    return pixels[(size_t) y * (size_t) width + (size_t) x];
}

bool HostedPlugin::openEditorWindow (std::string& error)
{
    // An open window counts as success, so repeated calls keep the same editor.
    if (impl->editorWindow != nullptr)
        return true;

    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        error = "DISPLAY is not set: an editor window needs an X server (run under xvfb-run)";
        return false;
    }

    // The caller owns the editor that JUCE returns, so it is held at once; from here it passes to
    // the window, which deletes it on closing.
    std::unique_ptr<juce::AudioProcessorEditor> editor (impl->instance->createEditorIfNeeded());

    if (editor == nullptr)
    {
        error = "the plug-in made no editor";
        return false;
    }

    impl->editorWindow = std::make_unique<EditorWindow> (std::move (editor));

    // A component has a peer once it is a real window on the desktop. Without one the window is
    // dropped together with its editor, so isEditorWindowOpen() keeps answering false.
    if (impl->editorWindow->getPeer() == nullptr)
    {
        impl->editorWindow.reset();
        error = "could not open a window on the display";
        return false;
    }

    return true;
}

bool HostedPlugin::isEditorWindowOpen() const { return impl->editorWindow != nullptr; }

bool HostedPlugin::captureEditorWindow (const std::string& pngPath, WindowCapture& capture, std::string& error) const
{
    if (impl->editorWindow == nullptr)
    {
        error = "no editor window is open";
        return false;
    }

    // The plug-in draws into its own X window inside ours, so only the X server has the whole
    // picture: a snapshot of our component tree would show the black behind it.
    const auto windowId = (juce::pointer_sized_uint) impl->editorWindow->getWindowHandle();
    // An absolute pngPath is taken as it is, a relative one from the working directory.
    const auto png = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (pngPath));
    // A file left from an earlier capture would pass the existence test below even if this one
    // wrote nothing.
    png.deleteFile();
    const auto command = "xwd -silent -id " + juce::String (windowId) + " | /usr/bin/convert xwd:- png:" + png.getFullPathName().quoted();

    // A pipeline reports the status of its last command, here convert, so a failing xwd shows up
    // through convert having no image to read. The file test confirms that a picture was written.
    if (std::system (command.toRawUTF8()) != 0 || ! png.existsAsFile())
    {
        error = "the screenshot failed: " + toStd (command);
        return false;
    }

    const auto image = juce::ImageFileFormat::loadFrom (png);

    if (! image.isValid())
    {
        error = "the screenshot is not a readable PNG: " + toStd (png.getFullPathName());
        return false;
    }

    // The capture is first touched here, after the checks, so a failed call leaves the caller's
    // earlier contents in place.
    capture.width = image.getWidth();
    capture.height = image.getHeight();
    capture.pixels.clear();
    capture.pixels.reserve ((size_t) capture.width * (size_t) capture.height);

    // Rows outside and columns inside give the order on which the index in pixelAt() depends.
    for (int y = 0; y < capture.height; ++y)
        for (int x = 0; x < capture.width; ++x)
            capture.pixels.push_back (image.getPixelAt (x, y).getARGB());

    return true;
}

void HostedPlugin::closeEditorWindow() { impl->editorWindow.reset(); }

void* HostedPlugin::vst3Component() const
{
    struct ComponentFinder final : juce::ExtensionsVisitor
    {
        // The pointer is passed on without adding a reference, so a caller must not release it or
        // use it after the HostedPlugin is gone. It stays null if this visit does not happen, the
        // case programNames() tests for.
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        void* component = nullptr;
    };

    ComponentFinder finder;
    impl->instance->getExtensions (finder);
    return finder.component;
}
} // namespace emberlode_host
