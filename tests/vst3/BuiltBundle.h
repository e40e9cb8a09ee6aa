#pragma once

#include "PluginHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace emberlode_test
{
/** An instance of the bundle built in this tree, loaded through the VST3 interface; a failure to
    load is reported as a test failure and gives null. */
inline std::unique_ptr<emberlode_host::HostedPlugin> loadBuiltBundle (double sampleRate, int blockSize)
{
    std::string error;
    auto plugin = emberlode_host::HostedPlugin::load (EMBERLODE_VST3_BUNDLE, sampleRate, blockSize, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}
} // namespace emberlode_test
