// Replays a fuzz target's seed corpus and every input a fuzzer once crashed on (kept in
// tests/fuzz/regressions/<target>/) in the normal test suite, so a fixed fault stays fixed in
// every build, instrumented or not. A failing input aborts the test with the target's message. A
// target's folder of such inputs that is missing or empty fails, unless the target is one that no
// fuzzer has crashed yet, and then its folder must hold nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace
{
// Targets whose fuzzing has never kept a crashing input. A target leaves this list with its first one.
const std::set<std::string> targetsWithoutRegressions { "AudioFileFuzzer", "ProcessorFuzzer" };

std::vector<std::filesystem::path> inputsIn (const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> inputs;

    if (std::filesystem::is_directory (folder))
        for (const auto& entry : std::filesystem::directory_iterator (folder))
            if (entry.is_regular_file())
                inputs.push_back (entry.path());

    std::sort (inputs.begin(), inputs.end());
    return inputs;
}

void replay (const std::filesystem::path& folder)
{
    for (const auto& path : inputsIn (folder))
    {
        SCOPED_TRACE (path.string());
        std::ifstream stream (path, std::ios::binary);
        const std::vector<std::uint8_t> bytes ((std::istreambuf_iterator<char> (stream)), std::istreambuf_iterator<char>());
        EXPECT_EQ (LLVMFuzzerTestOneInput (bytes.data(), bytes.size()), 0);
    }
}

TEST (FuzzReplay, SeedCorpus)
{
    ASSERT_FALSE (inputsIn (FUZZ_CORPUS_DIR).empty()) << FUZZ_CORPUS_DIR;
    replay (FUZZ_CORPUS_DIR);
}

TEST (FuzzReplay, InputsThatOnceFailed)
{
    const auto inputs = inputsIn (FUZZ_REGRESSION_DIR);

    if (targetsWithoutRegressions.count (FUZZ_TARGET_NAME) != 0)
    {
        ASSERT_TRUE (inputs.empty()) << FUZZ_REGRESSION_DIR << " holds inputs: take " << FUZZ_TARGET_NAME
                                     << " off the targets without regressions, so that they are replayed";
        GTEST_SKIP() << FUZZ_TARGET_NAME << " has no input that once failed yet";
    }

    ASSERT_FALSE (inputs.empty()) << FUZZ_REGRESSION_DIR << " is missing or holds no input";
    replay (FUZZ_REGRESSION_DIR);
}
} // namespace
