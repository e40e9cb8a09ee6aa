// Replays a fuzz target's seed corpus and every input a fuzzer once crashed on (kept in
// tests/fuzz/regressions/<target>/) in the normal test suite, so a fixed fault stays fixed in
// every build, instrumented or not. A failing input aborts the test with the target's message.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace
{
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

TEST (FuzzReplay, InputsThatOnceFailed) { replay (FUZZ_REGRESSION_DIR); }
} // namespace
