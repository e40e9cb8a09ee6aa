#pragma once

#include <juce_events/juce_events.h>

namespace emberlode_host
{
/** An application that is never started: naming it as the process's application makes JUCE install
    its X error handlers, without which the first X error of a bare X server (no window manager, as
    under Xvfb) ends the process. */
class HostApplication final : public juce::JUCEApplicationBase
{
public:
    /** Marks the process as this application; call before the framework is initialised. */
    static void registerAsProcessApplication();

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLineParameters) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;
    void suspended() override;
    void resumed() override;
    void unhandledException (const std::exception* exception, const juce::String& sourceFilename, int lineNumber) override;
};
} // namespace emberlode_host
