#pragma once

// A test suite that keeps the framework runtime of the project's VST3 host up for all its tests.

#include "PluginHost.h"

#include <gtest/gtest.h>

#include <memory>

namespace render_test
{
class HostRuntimeSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { runtime = std::make_unique<emberlode_host::HostRuntime>(); }
    static void TearDownTestSuite() { runtime.reset(); }

private:
    static inline std::unique_ptr<emberlode_host::HostRuntime> runtime;
};
} // namespace render_test
