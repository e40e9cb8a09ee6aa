// Added to Debian's JUCE 7.0.5 in Emberlode's build (cmake/PatchedJuceModules.cmake), which makes the
// standalone application as this class instead of StandaloneFilterApp.

#include <atomic>
#include <csignal>

namespace juce
{

/** The framework's standalone application, which SIGTERM and SIGINT quit as the window's close
    button does: through systemRequestedQuit() on the message thread, so that the plug-in's state,
    the audio device setup and the window position are saved. Without it SIGTERM ended the process
    with nothing saved, and the framework's own SIGINT handling quit without saving the plug-in's
    state.

    A handler may run on any thread and may only do what is safe in a signal handler: it sets a
    lock-free flag, which a timer on the message thread reads. */
class StandaloneFilterAppQuittingOnSignals : public StandaloneFilterApp,
                                             private Timer
{
public:
    void initialise (const String& commandLine) override
    {
        // Installed before the window exists, so that a signal from then on is never lost.
        setQuitSignalHandler (requestQuit);
        startTimer (signalPollIntervalMs);

        StandaloneFilterApp::initialise (commandLine);
    }

    void shutdown() override
    {
        // Once the application is quitting, a further signal ends a shutdown that hangs.
        stopTimer();
        setQuitSignalHandler (SIG_DFL);

        StandaloneFilterApp::shutdown();
    }

private:
    static constexpr int signalPollIntervalMs = 50;

    static void requestQuit (int)
    {
        quitRequested.store (true);
    }

    static void setQuitSignalHandler (void (*handler) (int))
    {
        struct sigaction action
        {
        };
        action.sa_handler = handler;
        action.sa_flags = SA_RESTART;
        sigemptyset (&action.sa_mask);

        for (const auto signalNumber : { SIGTERM, SIGINT })
            sigaction (signalNumber, &action, nullptr);
    }

    void timerCallback() override
    {
        if (quitRequested.exchange (false))
            systemRequestedQuit();
    }

    static_assert (std::atomic<bool>::is_always_lock_free, "a signal handler may only touch a lock-free atomic");
    static inline std::atomic<bool> quitRequested { false };
};

} // namespace juce
