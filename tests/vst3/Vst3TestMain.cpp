// Entry point of the VST3 boundary tests: the host runtime lives for the whole run.
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class HostEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override { runtime = std::make_unique<emberlode_host::HostRuntime>(); }
    void TearDown() override { runtime.reset(); }

private:
    std::unique_ptr<emberlode_host::HostRuntime> runtime;
};
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new HostEnvironment());
    return RUN_ALL_TESTS();
}
