// Refusals: a file that is missing, a folder, not audio, empty of audio, cut short, damaged or in a
// layout the readers do not decode is refused, when it is opened or read, with one line that starts
// with the path as given and says what is wrong; hostile sizes and counts in a header are refused
// or stepped over, never trusted for an allocation.
#include "AudioFileFixtures.h"
#include "render/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace
{
using namespace audiofile_test;

constexpr char truncated[] = "truncated, the file holds less audio than its header says";
constexpr char notAudio[] = "not an audio file this tool reads (WAV, AIFF or FLAC)";
// Four bytes of file marker, four of block header and thirteen of STREAMINFO come before it: 4 + 4
// + 13 = 21. The high four bits of this byte belong to the sample size.
constexpr size_t streamInfoLength = 21; // a FLAC file's length is the low four bits of this byte and the next four

/** The message a file earns when it is opened and read to the end; empty when it reads well. */
std::string messageFor (const std::string& path)
{
    // Reading to the end matters as much as opening, since damage in the audio data shows only
    // when it is decoded. Only AudioFileError becomes text; any other exception leaves this
    // function and fails the test.
    try
    {
        const auto reader = emberlode_audio::openAudioFile (path);
        readAll (*reader, 1024);
        return {};
    }
    catch (const emberlode_audio::AudioFileError& error)
    {
        return error.what();
    }
}

struct BadFile
{
    std::string name;
    std::function<void (const std::string& path)> make;
    std::string message; // what follows "PATH: "; a leading part of it is enough
};

std::function<void (const std::string&)> bytesOf (Bytes bytes)
{
    return [bytes] (const std::string& path) { writeBytes (path, bytes); };
}

// Two channels of 16 bits take 2 * 16 / 8 = 4 bytes a frame, the last argument; the 8 bytes of
// frames16 are therefore two frames.
const auto fmt16 = plainWavFormat (1, 2, 44100, 16, 4);
const auto frames16 = integerSamples ({ 1, 2, 3, 4 }, 2);

Bytes aiff (const Bytes& common, const Bytes& sound, const char (&formType)[5] = "AIFF")
{
    // The builder is copied here because chunk returns a reference to the temporary, which is gone
    // after this statement.
    auto chunks = ByteBuilder (true).chunk ("COMM", common);

    // An empty `sound` leaves the SSND chunk out altogether, which differs from a chunk that is
    // there and holds nothing.
    if (! sound.empty())
        chunks.chunk ("SSND", sound);

    return aiffFile (chunks.bytes(), formType);
}

/** A valid FLAC file of 10000 stereo 16-bit frames, changed by `edit`. */
std::function<void (const std::string&)> flacWith (std::function<void (Bytes&)> edit, int frames = 10000)
{
    // Both captures are copies, as the function outlives this call. The file is first written
    // whole through the library, then read back, edited and written over, so what the reader
    // reports comes from the edit or from a frame count of 0.
    return [edit, frames] (const std::string& path) {
        Channels channels (2, std::vector<float> ((size_t) frames));

        for (int i = 0; i < frames; ++i)
            channels[0][(size_t) i] = channels[1][(size_t) i] = 0.5f * (float) std::sin (0.01 * i);

        writeFile (path, emberlode_audio::Container::flac, emberlode_audio::SampleFormat::pcm16, 44100.0, channels);
        auto bytes = readBytes (path);
        edit (bytes);
        writeBytes (path, bytes);
    };
}

std::vector<BadFile> badFiles()
{
    // Declares 0xfffffff0 bytes of content and holds 4, so stepping over it by its declared size
    // leads far beyond the end of the file.
    const auto hugeChunk = ByteBuilder().id ("LIST").u32 (0xfffffff0).raw ({ 1, 2, 3, 4 }).bytes();
    // The audio is two stereo frames, 8 bytes, whatever the header is told, so these cases differ
    // in their header alone. With 2 channels and 1000 frames it promises 1000 * 4 = 4000 bytes and
    // falls short; a channel count of 0xffff is read as a signed 16-bit number, -1.
    const auto aiff16 = [] (int channels, std::uint32_t frames, double rate) { return aiff (aiffCommon (channels, frames, 16, rate), aiffSound (integerSamples ({ 1, 2, 3, 4 }, 2, true))); };

    // The cases run by container: first what is no audio file, then WAV and RF64, AIFF and AIFF-C,
    // and FLAC. Small numbers decide some of them: 3 bytes of data are less than one 4-byte frame
    // and count as no audio, 4000 declared bytes with 8 present count as truncated, and a block
    // align of 5 contradicts 2 * 16 / 8 = 4. The text of a new case starts after the path and its
    // colon.
    return {
        { "missing file", [] (const std::string&) {}, "no such file" },
        { "folder", [] (const std::string& path) { std::filesystem::create_directory (path); }, "is a folder, not an audio file" },
        { "empty file", bytesOf ({}), notAudio },
        { "text file", bytesOf (Bytes ({ 'R', 'I', 'F', 'F', ' ', 'i', 's', ' ', 'a', ' ', 'w', 'o', 'r', 'd', '\n' })), notAudio },
        { "a few bytes", bytesOf ({ 'f', 'L', 'a' }), notAudio },

        { "WAV data cut short", bytesOf (wavFile (ByteBuilder().chunk ("fmt ", fmt16).id ("data").u32 (4000).raw (frames16).bytes())), truncated },
        { "WAV cut inside a chunk before the data", bytesOf (wavFile (ByteBuilder().chunk ("fmt ", fmt16).id ("LIST").u32 (100).raw ({ 1, 2 }).bytes())), truncated },
        { "WAV cut inside a chunk header", bytesOf (wavFile (ByteBuilder().chunk ("fmt ", fmt16).raw ({ 'd', 'a', 't' }).bytes())), truncated },
        { "WAV with a huge chunk before the format", bytesOf (wavFile (ByteBuilder().raw (hugeChunk).chunk ("fmt ", fmt16).chunk ("data", frames16).bytes())), truncated },
        { "WAV declaring 4 GiB of data", bytesOf (wavFile (ByteBuilder().chunk ("fmt ", fmt16).id ("data").u32 (0xfffffff0).raw (frames16).bytes())), truncated },
        { "WAV with a huge format chunk", bytesOf (wavFile (ByteBuilder().id ("fmt ").u32 (0x7ffffff0).raw (fmt16).chunk ("data", frames16).bytes())), truncated },
        { "WAV without a data chunk", bytesOf (wavFile (ByteBuilder().chunk ("fmt ", fmt16).chunk ("LIST", { 1, 2 }).bytes())), "holds no audio" },
        { "WAV with an empty data chunk", bytesOf (simpleWav (fmt16, {})), "holds no audio" },
        { "WAV with less than a frame", bytesOf (simpleWav (fmt16, { 1, 2, 3 })), "holds no audio" },
        { "WAV with its format after the data", bytesOf (wavFile (ByteBuilder().chunk ("data", frames16).chunk ("fmt ", fmt16).bytes())),
          "damaged WAV file, its data comes before its format chunk" },
        { "WAV without a format chunk", bytesOf (wavFile (ByteBuilder().chunk ("data", frames16).bytes())), "damaged WAV file, its data comes before its format chunk" },
        { "WAV with 0 channels", bytesOf (simpleWav (plainWavFormat (1, 0, 44100, 16, 0), frames16)), "holds 0 channels (1 to 64 are read)" },
        { "WAV with 65535 channels", bytesOf (simpleWav (plainWavFormat (1, 65535, 44100, 16, 0xfffe), frames16)), "holds 65535 channels (1 to 64 are read)" },
        { "extensible WAV with 65 channels", bytesOf (simpleWav (extensibleWavFormat (1, 65, 44100, 16, 16), frames16)), "holds 65 channels (1 to 64 are read)" },
        { "WAV at 0 Hz", bytesOf (simpleWav (plainWavFormat (1, 2, 0, 16, 4), frames16)), "holds a sample rate of 0 Hz (1 to 4000000 Hz are read)" },
        { "WAV at 4000001 Hz", bytesOf (simpleWav (plainWavFormat (1, 2, 4000001, 16, 4), frames16)), "holds a sample rate of 4000001 Hz" },
        { "WAV whose block align contradicts its samples", bytesOf (simpleWav (plainWavFormat (1, 2, 44100, 16, 5), frames16)),
          "damaged WAV header, a frame of 2 16-bit samples cannot take 5 bytes" },
        { "WAV with a short format chunk", bytesOf (wavFile (ByteBuilder().chunk ("fmt ", Bytes (fmt16.begin(), fmt16.begin() + 14)).chunk ("data", frames16).bytes())),
          "damaged WAV header, its format chunk is too short" },
        { "extensible WAV with a short format chunk",
          bytesOf (wavFile (ByteBuilder().chunk ("fmt ", ByteBuilder().raw (plainWavFormat (0xfffe, 2, 44100, 16, 4)).u16 (0).bytes()).chunk ("data", frames16).bytes())),
          "damaged WAV header, its extensible format chunk is too short" },
        { "ADPCM WAV", bytesOf (simpleWav (plainWavFormat (2, 2, 44100, 4, 4), frames16)), "WAV with compressed samples (format 0x0002) is not read" },
        { "WAV with 40-bit integers", bytesOf (simpleWav (plainWavFormat (1, 1, 44100, 40, 5), Bytes (10, 0))), "WAV with 40-bit integer samples is not read" },
        { "WAV with 0-bit integers", bytesOf (simpleWav (plainWavFormat (1, 1, 44100, 0, 0), Bytes (10, 0))), "WAV with 0-bit integer samples is not read" },
        { "WAV with 16-bit floats", bytesOf (simpleWav (plainWavFormat (3, 2, 44100, 16, 4), frames16)), "WAV with 16-bit float samples is not read" },
        { "extensible WAV of an unknown subformat",
          bytesOf ([] {
              auto format = extensibleWavFormat (1, 2, 44100, 16, 16);
              // The last byte belongs to the fixed part of the subformat GUID, not to the tag in
              // front. Inverting it leaves tag 1 in place, so the reader has to look at more than
              // the tag.
              format.back() ^= 0xff;
              return simpleWav (format, frames16);
          }()),
          "WAV with an unknown extensible sample format is not read" },
        { "RF64 without its ds64 chunk", bytesOf (ByteBuilder().id ("RF64").u32 (0xffffffff).id ("WAVE").chunk ("fmt ", fmt16).id ("data").u32 (0xffffffff).raw (frames16).bytes()),
          "damaged RF64 header, no ds64 chunk before the data" },
        { "RF64 with a short ds64 chunk", bytesOf (ByteBuilder().id ("RF64").u32 (0xffffffff).id ("WAVE").chunk ("ds64", Bytes (20, 0)).chunk ("fmt ", fmt16).bytes()),
          "damaged RF64 header, its ds64 chunk is too short" },

        { "AIFF samples cut short", bytesOf (aiff16 (2, 1000, 44100)), truncated },
        { "AIFF without its samples", bytesOf (aiff (aiffCommon (2, 1000, 16, 44100), {})), truncated },
        { "AIFF whose SSND offset passes its end", bytesOf (aiff (aiffCommon (1, 2, 16, 44100), ByteBuilder (true).u32 (1000).u32 (0).raw ({ 1, 2, 3, 4 }).bytes())), truncated },
        { "AIFF cut inside a chunk before COMM", bytesOf (aiffFile (ByteBuilder (true).id ("NAME").u32 (100).raw ({ 1, 2 }).bytes())), truncated },
        { "AIFF without COMM", bytesOf (aiffFile (ByteBuilder (true).chunk ("SSND", aiffSound ({ 1, 2 })).bytes())), "damaged AIFF file, it has no COMM chunk" },
        { "AIFF with a short COMM chunk", bytesOf (aiffFile (ByteBuilder (true).chunk ("COMM", Bytes (16, 0)).bytes())), "damaged AIFF header, its COMM chunk is too short" },
        { "AIFF-C with an AIFF-sized COMM chunk", bytesOf (aiff (aiffCommon (2, 1, 16, 44100), aiffSound (frames16), "AIFC")), "damaged AIFF header, its COMM chunk is too short" },
        { "AIFF of 0 frames", bytesOf (aiff16 (2, 0, 44100)), "holds no audio" },
        { "AIFF with 0 channels", bytesOf (aiff16 (0, 1, 44100)), "holds 0 channels (1 to 64 are read)" },
        { "AIFF with a negative channel count", bytesOf (aiff16 (0xffff, 1, 44100)), "holds -1 channels (1 to 64 are read)" },
        { "AIFF at 0 Hz", bytesOf (aiff16 (2, 1, 0.0)), "holds a sample rate of 0 Hz" },
        { "AIFF at an infinite rate", bytesOf (aiff (ByteBuilder (true).u16 (2).u32 (1).u16 (16).u16 (0x7fff).u64 (0).bytes(), aiffSound (frames16))),
          "holds a sample rate of inf Hz" },
        { "AIFF with 0-bit samples", bytesOf (aiff (aiffCommon (1, 1, 0, 44100), aiffSound (frames16))), "AIFF with 0-bit samples is not read" },
        { "AIFF with 33-bit samples", bytesOf (aiff (aiffCommon (1, 1, 33, 44100), aiffSound (Bytes (5, 0)))), "AIFF with 33-bit samples is not read" },
        { "AIFF-C in mu-law", bytesOf (aiff (aiffCommon (1, 4, 16, 8000, "ulaw"), aiffSound ({ 1, 2, 3, 4 }), "AIFC")),
          "AIFF-C compression 'ulaw' is not read (only uncompressed, byte-swapped or float samples)" },
        { "AIFF-C in IMA ADPCM", bytesOf (aiff (aiffCommon (1, 64, 16, 8000, "ima4"), aiffSound (Bytes (34, 0)), "AIFC")), "AIFF-C compression 'ima4' is not read" },

        { "FLAC cut in half", flacWith ([] (Bytes& bytes) { bytes.resize (bytes.size() / 2); }), truncated },
        { "FLAC short of its last byte", flacWith ([] (Bytes& bytes) { bytes.pop_back(); }), truncated },
        { "FLAC cut inside STREAMINFO", flacWith ([] (Bytes& bytes) { bytes.resize (20); }), truncated },
        // Frames that follow the damage survive it: a file that ends in damage reads as cut short.
        { "FLAC damaged in the middle", flacWith ([] (Bytes& bytes) { std::fill_n (bytes.begin() + (long) bytes.size() / 2, 16, 0x5a); }, 100000),
          "damaged FLAC data" },
        { "FLAC without its length", flacWith ([] (Bytes& bytes) {
              // The length takes 36 bits: the low four here and the 32 of the next four bytes. The
              // mask spares the high four, which belong to the sample size. The audio frames stay
              // in the file, unlike in the FLAC of no frames below, which earns another message.
              bytes[streamInfoLength] &= 0xf0;
              std::fill_n (bytes.begin() + streamInfoLength + 1, 4, 0);
          }),
          "FLAC without its length in its header is not read" },
        { "FLAC of no frames", flacWith ([] (Bytes&) {}, 0), "holds no audio" },
    };
}

TEST (AudioFileErrors, EachBadFileIsRefusedWithItsReason)
{
    for (const auto& entry : badFiles())
    {
        SCOPED_TRACE (entry.name);
        // A new folder for each case keeps one case's file from being found by another, above all
        // by the missing file, which writes nothing.
        const render_test::ScratchFolder folder;
        // The name has no extension, so the type must be told from the content, and its space has
        // to come back unchanged in the message.
        const auto path = folder.file ("bad file");
        entry.make (path);

        const auto message = messageFor (path);
        // rfind from position 0 can match only at the start, so this means "begins with" and lets
        // a message say more than the table does. A file that was read without complaint gives an
        // empty message and fails here.
        EXPECT_EQ (message.rfind (path + ": " + entry.message, 0), 0u) << message;
        EXPECT_EQ (message.find ('\n'), std::string::npos) << "one line";
    }
}

/** While it lives, a process running as root acts as the user "nobody", whom permissions stop as
    they stop any user; any other process stays as it is. */
class WithoutRootsPrivileges
{
public:
    // Permission bits do not hold root back, so a process running as root has to give that up for
    // the test to mean anything. seteuid called by root changes only the effective user; the real
    // one stays root, which lets the destructor go back.
    WithoutRootsPrivileges()
    {
        if (::geteuid() != 0)
            return;

        // getpwnam returns null where no such user is listed; 65534 is the number commonly given
        // to nobody.
        const auto* nobody = ::getpwnam ("nobody");
        dropped = ::seteuid (nobody != nullptr ? nobody->pw_uid : 65534) == 0;
        failed = ! dropped;
    }

    ~WithoutRootsPrivileges()
    {
        if (dropped)
            (void) ::seteuid (0);
    }

    // A copy would switch back to root on its own destruction, while the first object still counts
    // on being nobody.
    WithoutRootsPrivileges (const WithoutRootsPrivileges&) = delete;
    WithoutRootsPrivileges& operator= (const WithoutRootsPrivileges&) = delete;

    bool failed = false;

private:
    bool dropped = false;
};

TEST (AudioFileErrors, AFileThatCannotBeOpenedSaysWhy)
{
    const render_test::ScratchFolder folder;
    const auto path = folder.file ("locked.wav");
    // The file is a valid WAV and is written before its permissions go, so that the permissions
    // are the only reason to refuse it.
    writeBytes (path, simpleWav (fmt16, frames16));
    std::filesystem::permissions (path, std::filesystem::perms::none);

    std::string message;
    {
        // The block keeps the change of user to the one call that needs it; the destructor also
        // runs when the assertion leaves the test early.
        const WithoutRootsPrivileges unprivileged;
        ASSERT_FALSE (unprivileged.failed) << "cannot act as nobody";
        message = messageFor (path);
    }

    EXPECT_EQ (message, path + ": cannot be opened (permission denied)");
}

TEST (AudioFileErrors, ThePathIsQuotedAsGiven)
{
    const render_test::ScratchFolder folder;
    // Nothing is written at this path. Its detour through "no-such.wav/.." would vanish if the
    // reader tidied the path, and the message would no longer begin with what was passed in.
    const auto relative = std::filesystem::relative (folder.file ("no-such.wav")).string() + "/../no-such.wav";
    EXPECT_EQ (messageFor (relative), relative + ": no such file");
}
} // namespace
