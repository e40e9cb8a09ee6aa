#pragma once

// A small VST3 host for the project's own tools and tests. Its interface uses only the standard
// library, so that programs using it need no JUCE headers; the bundle is loaded through the VST3
// interface exactly as a DAW loads it.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace emberlode_host
{
/** Keeps the framework runtime (message manager, fonts) alive; create one in main(). */
class HostRuntime
{
public:
    HostRuntime();
    ~HostRuntime();

    HostRuntime (const HostRuntime&) = delete;
    HostRuntime& operator= (const HostRuntime&) = delete;

    /** Delivers queued messages for a while, as a host's event loop does (latency updates,
        timers). Call on the thread that created the runtime. */
    static void runMessagesFor (int milliseconds);

    /** Delivers queued messages until done() holds or the timeout has passed, and says whether it
        holds: what arrives through the event loop (a timer's poll) waits for the machine, so a
        check on it waits for the event rather than for a fixed time. */
    static bool runMessagesUntil (const std::function<bool()>& done, int timeoutMilliseconds);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

/** What a host's scan shows about one plug-in class. */
struct PluginClassInfo
{
    std::string name;
    std::string vendor;
    std::string version;
    std::string category;
    std::string format;
    bool isInstrument = false;
    int numInputChannels = 0;
    int numOutputChannels = 0;
};

/** One parameter as the host sees it through the VST3 interface. */
struct ParameterInfo
{
    std::string vstId; // the VST3 parameter ID, in decimal
    std::string name;
    std::string label;
    float defaultValue = 0.0f; // normalised
    std::string defaultText;
    int numSteps = 0;
    bool isDiscrete = false;
    bool isBoolean = false;
    std::vector<std::string> valueStrings; // the choices of a discrete parameter
};

/** Lists every plug-in class in a bundle; empty with an error text when it cannot be read. */
std::vector<PluginClassInfo> scanBundle (const std::string& bundlePath, std::string& error);

/** The VST3 parameter ID a plug-in built on the framework gives to a parameter's string ID. */
std::string vstIdForParameter (const std::string& parameterId);

/** A screenshot of a window: its size and its pixels as 0xAARRGGBB, row after row. */
struct WindowCapture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    /** The pixel at a position, or 0 outside the capture. */
    std::uint32_t pixelAt (int x, int y) const;
};

/** One instance of a plug-in loaded from a bundle, driven the way a DAW drives it. */
class HostedPlugin
{
public:
    /** Loads the first class of the bundle; null with an error text on failure. */
    static std::unique_ptr<HostedPlugin> load (const std::string& bundlePath, double sampleRate, int blockSize, std::string& error);

    ~HostedPlugin();

    /** Description of the loaded class. */
    PluginClassInfo info() const;

    /** Parameters in the order the plug-in lists them. */
    std::vector<ParameterInfo> parameters() const;

    /** Index of the parameter with the plug-in's string ID, or -1. */
    int findParameter (const std::string& parameterId) const;

    /** Normalised value of a parameter. */
    float getParameter (int index) const;

    /** Sets a normalised value, as host automation does. */
    void setParameter (int index, float normalisedValue);

    /** The plug-in's text for a parameter's current value. */
    std::string getParameterText (int index) const;

    /** Asks for a channel layout of the main buses; false when the plug-in refuses it. */
    bool setChannelLayout (int numInputs, int numOutputs);

    /** Channels of the main input and output buses. */
    int numInputChannels() const;
    int numOutputChannels() const;

    /** Activates processing at a rate and largest block size. */
    void prepare (double sampleRate, int blockSize);

    /** Whether the following prepare and blocks run offline (as an export) or in real time. */
    void setOffline (bool offline);

    /** Deactivates processing. */
    void release();

    /** Processes one block in place; channels holds max(inputs, outputs) channel pointers. */
    void process (float* const* channels, int numChannels, int numSamples);

    /** Latency the plug-in currently reports, in samples. */
    int latencySamples() const;

    /** Tail length the plug-in reports, in seconds. */
    double tailSeconds() const;

    /** Number of programs and the name of one. */
    int numPrograms() const;
    std::string programName (int index) const;

    /** Names of the plug-in's programs, from its VST3 program list. Unlike numPrograms(), this
        includes a plug-in's only program: the framework's host sees programs through the VST3
        program-change parameter alone, which a plug-in built on the framework has only when it
        has two programs or more. */
    std::vector<std::string> programNames() const;

    /** The 16 bytes of the VST3 class ID of the audio component, as the bundle's factory lists
        it; false with an error text when the factory cannot be reached. */
    bool componentClassId (std::array<std::uint8_t, 16>& classId, std::string& error) const;

    /** The plug-in's state as a VST3 preset file written by the VST3 SDK's own preset code, as
        the framework's hosts save a preset; empty when it fails. */
    std::vector<std::uint8_t> sdkPresetFile() const;

    /** Loads a VST3 preset file through the VST3 SDK's own preset code, as the framework's hosts
        load one; false when the code refuses it (malformed, or for another class). */
    bool loadPresetFile (const std::vector<std::uint8_t>& presetFile);

    /** The plug-in's state as a host stores it in a project. */
    std::vector<std::uint8_t> saveState() const;

    /** Restores a state previously saved. */
    void restoreState (const std::vector<std::uint8_t>& state);

    /** Opens the plug-in's editor in a top-level window of the editor's size on the X display;
        false with an error text when there is no display or no editor. Message thread only. */
    bool openEditorWindow (std::string& error);

    /** Whether the editor window is open. */
    bool isEditorWindowOpen() const;

    /** Screenshots the open editor window as the X server shows it (xwd), writes it as a PNG file
        (ImageMagick's convert) and reads the pixels back; false with an error text on failure. */
    bool captureEditorWindow (const std::string& pngPath, WindowCapture& capture, std::string& error) const;

    /** Deletes the editor and closes its window; nothing happens when none is open. */
    void closeEditorWindow();

    /** The plug-in's VST3 component (a Steinberg::Vst::IComponent*), owned by the host, for
        programs that reach the bundle through the VST3 interfaces themselves. */
    void* vst3Component() const;

private:
    struct Impl;
    explicit HostedPlugin (std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};
} // namespace emberlode_host
