// Restoring a saved state from arbitrary bytes (and from mutations of valid blobs, the seed
// corpus): never crashes, never leaves a parameter outside its range, and a blob that is not
// accepted changes nothing.
#include "FuzzSupport.h"

#include "plugin/TarnelAmpProcessor.h"

namespace
{
TarnelAmpProcessor& processor()
{
    static auto* instance = [] { emberlode_fuzz::initialiseRuntime(); return new TarnelAmpProcessor(); }();
    return *instance;
}

juce::MemoryBlock saveState()
{
    juce::MemoryBlock block;
    processor().getStateInformation (block);
    return block;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;

    auto& subject = processor();
    const auto before = saveState();

    subject.setStateInformation (data, (int) size);
    emberlode_fuzz::checkParametersInRange (subject.apvts);

    if (amp_ui::AmpPluginProcessorBase::parseStateBlob (data, (int) size) == nullptr && saveState() != before)
        emberlode_fuzz::fail ("a refused blob changed the state");

    // Start the next input from the defaults again.
    subject.setStateInformation (before.getData(), (int) before.getSize());
    return 0;
}
