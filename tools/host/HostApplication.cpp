/*
 * Hands JUCE a factory for an application object whose callbacks do nothing, so the framework
 * knows of an application while the tool's own main() keeps control of the work and the exit.
 */
#include "HostApplication.h"

namespace emberlode_host
{
void HostApplication::registerAsProcessApplication()
{
    // A lambda without captures converts to the plain function pointer JUCE stores; no object is
    // made here.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return new HostApplication(); };
}

const juce::String HostApplication::getApplicationName() { return "emberlode-host"; }
const juce::String HostApplication::getApplicationVersion() { return "1.0.0"; }
bool HostApplication::moreThanOneInstanceAllowed() { return true; }
void HostApplication::initialise (const juce::String&) {}
void HostApplication::shutdown() {}
void HostApplication::anotherInstanceStarted (const juce::String&) {}
void HostApplication::systemRequestedQuit() {}
void HostApplication::suspended() {}
void HostApplication::resumed() {}
void HostApplication::unhandledException (const std::exception*, const juce::String&, int) {}
} // namespace emberlode_host
