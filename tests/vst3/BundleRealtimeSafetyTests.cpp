// What the bundle does on the audio thread inside its own process() when the project's host drives
// it, as the real-time guard interposed in this process counts it: no allocation, free, lock or
// blocking call in any block, in every channel layout and oversampling choice, with the host's
// bypass on and off, and in the blocks that carry a change of any parameter, which the host
// delivers through the VST3 parameter-change queue of process(). The guard is shown to see calls
// made inside the bundle.
#include "BuiltBundle.h"
#include "CountedProcessCalls.h"
#include "PluginHost.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <dlfcn.h>

#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
using emberlode_host::HostedPlugin;

constexpr double rate = 48000.0;
constexpr int blockSize = 256;

// Blocks run after a change: long enough for the smoothing and a fade to run through.
constexpr int blocksPerChange = 6;
constexpr int warmUpBlocks = 40;

struct Layout
{
    int inputs, outputs;
};

constexpr Layout layouts[] = { { 1, 1 }, { 1, 2 }, { 2, 2 } };

std::string describe (const Layout& layout)
{
    return std::to_string (layout.inputs) + " in, " + std::to_string (layout.outputs) + " out";
}

/** An instance in a layout, prepared, whose process() calls are counted. */
struct CountedPlugin
{
    explicit CountedPlugin (const Layout& layout)
        : plugin (emberlode_test::loadBuiltBundle (rate, blockSize)),
          channels ((size_t) std::max (layout.inputs, layout.outputs), std::vector<float> (blockSize))
    {
        if (plugin == nullptr)
            return;

        EXPECT_TRUE (plugin->setChannelLayout (layout.inputs, layout.outputs));
        plugin->prepare (rate, blockSize);
        counter = std::make_unique<emberlode_test::CountedProcessCalls> (plugin->vst3Component());

        for (auto& channel : channels)
            pointers.push_back (channel.data());
    }

    /** Hands the plug-in a block of noise and returns what its process() did. */
    std::string process()
    {
        for (auto& channel : channels)
            for (auto& sample : channel)
                sample = noise (random);

        plugin->process (pointers.data(), (int) pointers.size(), blockSize);
        return counter->lastCall().violations();
    }

    /** Lets the cabinet loader's worker install its first responses while audio runs, as in a host. */
    void warmUp()
    {
        for (int block = 0; block < warmUpBlocks; ++block)
        {
            process();
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    std::unique_ptr<HostedPlugin> plugin;
    std::unique_ptr<emberlode_test::CountedProcessCalls> counter;
    std::vector<std::vector<float>> channels;
    std::vector<float*> pointers;
    std::mt19937 random { 11 };
    std::uniform_real_distribution<float> noise { -0.5f, 0.5f };
};

/** Runs the host's audio work on a thread of its own. Only there does the framework's host hand
    parameter changes to the plug-in through the process() queue alone, as a DAW's automation
    does; on its message thread it also sets them through the edit controller at once. */
template <typename Work>
void onAudioThread (Work&& work)
{
    std::thread audioThread (std::forward<Work> (work));
    audioThread.join();
}

/** Hands a test an instance of its own in each layout. */
template <typename Test>
void inEveryLayout (Test&& test)
{
    for (const auto& layout : layouts)
    {
        SCOPED_TRACE (describe (layout));
        CountedPlugin counted (layout);
        ASSERT_NE (counted.plugin, nullptr);
        test (counted);
    }
}

/** The normalised values a change of the parameter visits: every choice, or the ends and the middle. */
std::vector<float> valuesToVisit (const emberlode_host::ParameterInfo& parameter)
{
    if (parameter.isDiscrete && parameter.numSteps > 1)
    {
        std::vector<float> values;

        for (int step = parameter.numSteps - 1; step >= 0; --step)
            values.push_back ((float) step / (float) (parameter.numSteps - 1));

        values.push_back (parameter.defaultValue);
        return values;
    }

    return { 1.0f, 0.0f, 0.5f, parameter.defaultValue };
}

/** Every distinct count seen in a run of blocks, so that a failure shows the figures per block. */
std::string distinctViolations (const std::vector<std::string>& perBlock)
{
    std::set<std::string> distinct;

    for (const auto& violations : perBlock)
        if (! violations.empty())
            distinct.insert (violations);

    std::string text;

    for (const auto& violations : distinct)
        text += (text.empty() ? "" : "; ") + violations;

    return text;
}

TEST (BundleRealtimeSafety, TheGuardSeesCallsMadeInsideTheBundle)
{
    // The host holds the module loaded; its factory makes a processor, all of it inside the bundle.
    const auto plugin = emberlode_test::loadBuiltBundle (rate, blockSize);
    ASSERT_NE (plugin, nullptr);
    void* module = dlopen (EMBERLODE_VST3_MODULE, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE (module, nullptr) << dlerror();
    const auto getFactory = reinterpret_cast<Steinberg::IPluginFactory* (*) ()> (dlsym (module, "GetPluginFactory"));
    ASSERT_NE (getFactory, nullptr);
    auto* factory = getFactory();
    Steinberg::PClassInfo classInfo;
    ASSERT_EQ (factory->getClassInfo (0, &classInfo), Steinberg::kResultOk);

    void* component = nullptr;
    emberlode_test::RealtimeCounts counts;
    {
        const emberlode_test::RealtimeGuard guard;
        factory->createInstance (classInfo.cid, Steinberg::Vst::IComponent_iid, &component);
        counts = guard.counts();
    }

    ASSERT_NE (component, nullptr);
    static_cast<Steinberg::Vst::IComponent*> (component)->release();
    factory->release();
    dlclose (module);

    EXPECT_GT (counts.allocations, 0);
    EXPECT_GT (counts.locks, 0);
}

TEST (BundleRealtimeSafety, NoBlockAllocatesLocksOrBlocksInAnyConfiguration)
{
    inEveryLayout ([] (CountedPlugin& counted) {
        auto& plugin = *counted.plugin;
        const auto bypass = (int) plugin.parameters().size() - 1;
        const auto factor = plugin.findParameter ("os_factor");
        const auto mode = plugin.findParameter ("os_mode");
        ASSERT_TRUE (factor >= 0 && mode >= 0);

        std::vector<std::pair<std::string, std::string>> results;
        long blocks = 0;

        onAudioThread ([&] {
            counted.warmUp();
            blocks += warmUpBlocks;

            for (const auto bypassed : { 0, 1 })
                for (const auto modeItem : { 0, 1 })
                    for (const auto factorItem : { 0, 1, 2 })
                    {
                        plugin.setParameter (bypass, (float) bypassed);
                        plugin.setParameter (mode, (float) modeItem);
                        plugin.setParameter (factor, (float) factorItem / 2.0f);

                        // The changes arrive with this block; what they do is the next test's.
                        counted.process();
                        std::vector<std::string> perBlock;

                        for (int block = 0; block < blocksPerChange; ++block)
                            perBlock.push_back (counted.process());

                        blocks += 1 + blocksPerChange;
                        results.emplace_back ("bypass " + std::to_string (bypassed) + ", os_mode item " + std::to_string (modeItem)
                                                  + ", os_factor item " + std::to_string (factorItem),
                                              distinctViolations (perBlock));
                    }
        });

        EXPECT_EQ (counted.counter->calls(), blocks);

        for (const auto& [configuration, violations] : results)
            EXPECT_EQ (violations, "") << configuration;
    });
}

TEST (BundleRealtimeSafety, NoBlockCarryingAParameterChangeAllocatesLocksOrBlocks)
{
    inEveryLayout ([] (CountedPlugin& counted) {
        auto& plugin = *counted.plugin;
        const auto parameters = plugin.parameters();
        ASSERT_GT (parameters.size(), 1u) << "the host sees no parameters but the bypass";
        std::vector<std::string> results;
        long blocks = 0;

        onAudioThread ([&] {
            counted.warmUp();
            blocks += warmUpBlocks;

            for (int index = 0; index < (int) parameters.size(); ++index)
            {
                std::vector<std::string> perBlock;

                for (const auto value : valuesToVisit (parameters[(size_t) index]))
                {
                    plugin.setParameter (index, value);

                    for (int block = 0; block < blocksPerChange; ++block)
                        perBlock.push_back (counted.process());

                    blocks += blocksPerChange;
                }

                results.push_back (distinctViolations (perBlock));
            }
        });

        // Every block went through the counted process(), so that none of them escaped the guard.
        EXPECT_EQ (counted.counter->calls(), blocks);
        ASSERT_EQ (results.size(), parameters.size());

        for (size_t index = 0; index < parameters.size(); ++index)
            EXPECT_EQ (results[index], "") << "automating \"" << parameters[index].name << "\"";
    });
}
} // namespace
