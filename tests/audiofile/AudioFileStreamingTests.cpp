// Streaming: opening a long file and reading its first block reads a few kilobytes of it, not the
// file; the bytes the process reads are counted by the kernel (/proc/self/io), so the check does
// not depend on time. The long files are sparse: a header, then a hole that reads as zeros.
#include "AudioFileFixtures.h"
#include "render/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{
using namespace audiofile_test;

/** The bytes this process has read through read() and its kind so far, or -1 when unknown. */
long long bytesReadSoFar()
{
    std::ifstream io ("/proc/self/io");
    std::string key;
    long long value = 0;

    while (io >> key >> value)
        if (key == "rchar:")
            return value;

    return -1;
}

struct LongFile
{
    const char* name;
    Bytes header; // everything up to the first sample
    int frameBytes;
};

TEST (AudioFileStreaming, OpeningAndReadingABlockReadsNoMoreThanThatBlock)
{
    constexpr std::uint64_t dataBytes = 1ull << 30;
    constexpr long long mostBytesForOneBlock = 1 << 20;
    constexpr int blockFrames = 4096;

    // Linux counts them for every process; without the count the check would measure nothing.
    ASSERT_GE (bytesReadSoFar(), 0) << "/proc/self/io gives no count of the bytes this process reads";

    const auto wavHeader = wavFile (ByteBuilder().chunk ("fmt ", plainWavFormat (1, 2, 48000, 24, 6)).id ("data").u32 (dataBytes).bytes());
    const auto aiffHeader = aiffFile (ByteBuilder (true).chunk ("COMM", aiffCommon (2, (std::uint32_t) (dataBytes / 4), 16, 44100)).id ("SSND").u32 (dataBytes + 8).u32 (0).u32 (0).bytes());
    const LongFile cases[] = { { "WAV", wavHeader, 6 }, { "AIFF", aiffHeader, 4 } };

    for (const auto& entry : cases)
    {
        SCOPED_TRACE (entry.name);
        const render_test::ScratchFolder folder;
        const auto path = folder.file ("long");
        writeBytes (path, entry.header);
        std::filesystem::resize_file (path, entry.header.size() + dataBytes);

        const auto before = bytesReadSoFar();
        const auto reader = emberlode_audio::openAudioFile (path);
        std::vector<float> left (blockFrames, 1.0f), right (blockFrames, 1.0f);
        float* channels[] = { left.data(), right.data() };
        ASSERT_EQ (reader->read (channels, blockFrames), blockFrames);
        const auto consumed = bytesReadSoFar() - before;

        EXPECT_EQ (reader->format().frames, (std::int64_t) (dataBytes / (std::uint64_t) entry.frameBytes));
        EXPECT_EQ (left, std::vector<float> (blockFrames, 0.0f));
        EXPECT_GE (consumed, (long long) blockFrames * entry.frameBytes) << "the block itself was read";
        EXPECT_LT (consumed, mostBytesForOneBlock) << "of a " << dataBytes << "-byte file";
    }
}
} // namespace
