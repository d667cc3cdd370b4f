/*
 * Tests the WAV reader on byte strings and on files, and PlaySoundA, which uses it. Small helpers
 * build RIFF files byte by byte: Put16 and Put32 append little-endian integers, Chunk wraps a body
 * with its id, size and pad byte, Fmt builds a format chunk, and Riff puts the chunks after a
 * RIFF/WAVE header. The ReadWavFile cases also use sparse files to claim very large sample data
 * without writing it, and they check file results against ReadWav on the same bytes. The PlaySound
 * tests send output to a SoundSink, which either captures what is played or acts as if there were
 * no device.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "support/Hazards.h"
#include "support/SoundSink.h"
#include "win/Sound.h"

using namespace rt;
using kvtest::SoundSink;

namespace {

// Appends the low 16 bits of v, low byte first; higher bits are dropped.
void Put16(std::string& b, int v)
{
    b += char(v & 0xFF);
    b += char((v >> 8) & 0xFF);
}
void Put32(std::string& b, std::uint32_t v)
{
    // Appends all four bytes of v, low byte first, so 16 is written as 10 00 00 00 in hex.
    for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
}

std::string Chunk(const std::string& id, const std::string& body)
{
    std::string b = id;
    // The size field counts only the body; the pad byte added below is not included.
    Put32(b, std::uint32_t(body.size()));
    b += body;
    // RIFF chunks start on even offsets, so an odd body gets one zero byte. A reader must skip it
    // to find the next chunk.
    if (body.size() % 2) b += '\0';
    return b;
}

// The byte rate and block size come from the other fields. For 8000 per second, 1 channel and 16
// bits, that is 16000 bytes per second and 2 bytes per frame.
std::string Fmt(int tag, int channels, int rate, int bits, int extraTag = 0)
{
    std::string f;
    Put16(f, tag);
    Put16(f, channels);
    Put32(f, std::uint32_t(rate));
    Put32(f, std::uint32_t(rate * channels * bits / 8));
    Put16(f, channels * bits / 8);
    Put16(f, bits);
    // 0xFFFE is the extensible format: 22 more bytes follow, and extraTag takes the place of the
    // sample format in the first two bytes of the 16-byte subformat.
    if (tag == 0xFFFE) {
        Put16(f, 22);
        Put16(f, bits);
        Put32(f, 0);
        Put16(f, extraTag);
        // Filler for the rest of the subformat, so that only extraTag tells PCM from float.
        f += std::string(14, '\x01');
    }
    return Chunk("fmt ", f);
}

// The RIFF size field is left zero. The cases that expect success show the reader accepts it.
std::string Riff(const std::string& chunks) { return "RIFF" + std::string(4, '\0') + "WAVE" + chunks; }

// 0.1 s of a rising ramp, 16-bit mono at 8000 per second.
std::string Ramp()
{
    std::string d;
    // 800 samples of 2 bytes each give 1600 bytes.
    for (int i = 0; i < 800; ++i) Put16(d, (i * 37) & 0x7FFF);
    return d;
}

std::string WriteTemp(const std::string& name, const std::string& bytes)
{
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    // The unnamed stream is destroyed at the end of the statement, so the file is flushed and
    // closed before the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

}  // namespace

TEST(ReadWav, FormatsAndChunks)
{
    // Four bytes are one whole frame for 16-bit stereo and two or more frames for the other
    // accepted formats, so every successful case keeps all of them.
    const std::string two = "\x01\x02\x03\x04";
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        int channels, rate, bits;
        std::string data;
    } cases[] = {
        {"16-bit mono", Riff(Fmt(1, 1, 8000, 16) + Chunk("data", two)), true, 1, 8000, 16, two},
        {"8-bit stereo", Riff(Fmt(1, 2, 11025, 8) + Chunk("data", two)), true, 2, 11025, 8, two},
        {"extensible PCM", Riff(Fmt(0xFFFE, 2, 48000, 16, 1) + Chunk("data", two)), true, 2, 48000, 16, two},
        {"odd chunk before the data is padded",
         Riff(Fmt(1, 1, 8000, 8) + Chunk("LIST", "abc") + Chunk("data", "xyz")), true, 1, 8000, 8, "xyz"},
        {"data cut short: the whole frames there",
         Riff(Fmt(1, 2, 8000, 16)) + "data" + std::string("\x10\0\0\0", 4) + "123456", true, 2, 8000, 16, "1234"},
        {"float samples", Riff(Fmt(3, 1, 8000, 32) + Chunk("data", two)), false, 0, 0, 0, ""},
        {"extensible float", Riff(Fmt(0xFFFE, 1, 8000, 32, 3) + Chunk("data", two)), false, 0, 0, 0, ""},
        {"12-bit samples", Riff(Fmt(1, 1, 8000, 12) + Chunk("data", two)), false, 0, 0, 0, ""},
        {"data before the format", Riff(Chunk("data", two) + Fmt(1, 1, 8000, 16)), false, 0, 0, 0, ""},
        {"no data", Riff(Fmt(1, 1, 8000, 16)), false, 0, 0, 0, ""},
        {"not RIFF", "RIFX" + Riff(Fmt(1, 1, 8000, 16)).substr(4), false, 0, 0, 0, ""},
        {"empty", "", false, 0, 0, 0, ""},
        {"chunk longer than the file", Riff("JUNK" + std::string("\xFF\xFF\0\0", 4) + "ab"), false, 0, 0, 0, ""},
    };
    // For a case that should fail, only the missing result is checked. For one that should
    // succeed, all four fields are compared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = ReadWav(c.bytes);
        ASSERT_EQ(s.has_value(), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(s->channels, c.channels);
        EXPECT_EQ(s->rate, c.rate);
        EXPECT_EQ(s->bits, c.bits);
        EXPECT_EQ(s->data, c.data);
    }
}

// A file is read by its chunk headers: of a data chunk larger than a sound
// effect needs only the first part is kept, and the rest is never read.
TEST(ReadWavFile, KeepsTheFormatAndAtMostTheFirstPartOfTheSamples)
{
    const std::string mark = "0123456789abcdef";
    const std::string cut = Riff(Fmt(1, 2, 8000, 16)) + "data" + std::string("\x10\0\0\0", 4) + "123456";
    std::string junk;
    // Each one-byte JUNK body is padded, so every chunk is 10 bytes and the reader has to step
    // over ten pad bytes.
    for (int i = 0; i < 10; ++i) junk += Chunk("JUNK", "j");
    std::string flood;
    // kMaxWavChunks empty chunks, plus the fmt and data chunks around them, take the count of
    // chunks past the limit, so this case expects a refusal.
    for (std::uint64_t i = 0; i < kMaxWavChunks; ++i) flood += Chunk("JUNK", "");
    // A header that claims `dataBytes` of samples, then `mark`; the file is
    // made that long sparse, so it takes no room.
    const auto big = [&](int channels, int bits, std::uint64_t dataBytes) {
        std::string b = Riff(Fmt(1, channels, 48000, bits)) + "data";
        Put32(b, std::uint32_t(dataBytes));
        // Only the header and mark are written. The second value is the size the file is then
        // stretched to, so the file ends in zeros.
        return std::pair{b + mark, b.size() + dataBytes};
    };
    // A 24-bit stereo frame is 6 bytes, so the limit is rounded down to whole frames.
    const std::uint64_t frame6 = kMaxWavDataBytes - kMaxWavDataBytes % 6;
    struct Case {
        const char* name;
        std::pair<std::string, std::uint64_t> file;  // bytes and the size made sparse
        bool ok;
        std::uint64_t kept;
        std::string begins;
    } cases[] = {
        {"small", {Riff(Fmt(1, 1, 8000, 16) + Chunk("data", Ramp())), 0}, true, Ramp().size(), Ramp().substr(0, 8)},
        {"data cut short: the whole frames there", {cut, 0}, true, 4, "1234"},
        {"chunks before the data", {Riff(Fmt(1, 1, 8000, 8) + junk + Chunk("data", "xyz")), 0}, true, 3, "xyz"},
        {"3 GB of samples: the first part", big(2, 16, 3ULL << 30), true, kMaxWavDataBytes, mark},
        {"just over the limit, 24-bit stereo: whole frames", big(2, 24, kMaxWavDataBytes + 8), true, frame6, mark},
        {"no sound", {"PK\x03\x04 an archive, no sound", 1ULL << 30}, false, 0, ""},
        {"chunk longer than the file", {Riff("JUNK" + std::string("\xFF\xFF\0\0", 4) + "ab"), 0}, false, 0, ""},
        {"endless chunks before the data", {Riff(Fmt(1, 1, 8000, 8) + flood + Chunk("data", "xyz")), 0}, false, 0,
         ""},
        {"empty", {"", 0}, false, 0, ""},
    };
    const std::string path = (std::filesystem::temp_directory_path() / "kv-readwav-case.wav").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // trunc makes each case replace the last case's file completely.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.file.first;
        // A size of zero means the bytes are the whole file.
        if (c.file.second) std::filesystem::resize_file(path, c.file.second);
        const auto s = ReadWavFile(path);
        ASSERT_EQ(s.has_value(), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(s->data.size(), c.kept);
        EXPECT_EQ(s->data.substr(0, c.begins.size()), c.begins);
        // Sparse files are not compared, because their bytes alone hold a data chunk that is cut
        // short.
        if (!c.file.second) {
            const auto fromBytes = ReadWav(c.file.first);
            ASSERT_TRUE(fromBytes);
            EXPECT_EQ(s->data, fromBytes->data) << "read as its bytes are";
        }
    }
    std::filesystem::remove(path);

    // Only regular files: a fifo is not waited on, a folder not read.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kv-readwav-dir";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ASSERT_EQ(::mkfifo((dir / "fifo.wav").c_str(), 0600), 0);
    // It starts with a value, so the check below proves ReadWavFile gave back nothing, not that
    // the assignment never ran.
    std::optional<WavSound> fromFifo = WavSound{};
    EXPECT_TRUE(hazards::ReturnsWithoutWaitingOn(dir / "fifo.wav", [&] { fromFifo = ReadWavFile(dir / "fifo.wav"); }));
    EXPECT_FALSE(fromFifo);
    // A folder path and a path that does not exist both give no sound.
    EXPECT_FALSE(ReadWavFile(dir.string()));
    EXPECT_FALSE(ReadWavFile((dir / "missing.wav").string()));
    std::filesystem::remove_all(dir);
}

TEST(PlaySound, TheDeviceGetsTheFileSamplesPlayedOrStartedAtOnce)
{
    // In File mode the sink keeps what the device was given, and played() reads it back.
    SoundSink sink(SoundSink::File);
    const std::string wav = Riff(Fmt(1, 1, 8000, 16) + Chunk("data", Ramp()));
    const std::string path = WriteTemp("kv-sound-ramp.wav", wav);

    // A synchronous play returns 1 only after the sound was handed to the device.
    EXPECT_EQ(PlaySoundA(path.c_str(), 0, SND_FILENAME), 1);
    auto played = sink.played();
    ASSERT_TRUE(played);
    EXPECT_EQ(played->rate, 8000);
    EXPECT_EQ(played->channels, 1);
    EXPECT_EQ(played->bits, 16);
    EXPECT_EQ(played->data, Ramp());

    // Removing the first capture means the played() below can only see what the asynchronous call
    // wrote.
    std::filesystem::remove(sink.dir() / "captured.wav");
    EXPECT_EQ(PlaySoundA(path.c_str(), 0, SND_FILENAME | SND_ASYNC), 1);
    // The asynchronous call returns at once, so the test waits for its sound to end before reading
    // the capture.
    ASSERT_TRUE(kvtest::SoundEnded());
    played = sink.played();
    ASSERT_TRUE(played);
    EXPECT_EQ(played->data, Ramp());
    std::filesystem::remove(path);
}

// Bytes the process has read so far; -1 where the system does not say.
static long long BytesRead()
{
    // Linux lists key and value pairs in this file. rchar counts all bytes read through read
    // calls, including reads of this file itself.
    std::ifstream io("/proc/self/io");
    for (std::string key; io >> key;) {
        long long n = 0;
        io >> n;
        if (key == "rchar:") return n;
    }
    // Reached when the file cannot be opened or has no rchar line.
    return -1;
}

// A large file that is no sound is refused from its first bytes, not read
// whole first.
TEST(PlaySound, AFileThatIsNoSoundIsRefusedUnread)
{
    SoundSink sink(SoundSink::NoDevice);
    // Without the counter the limit below cannot be checked, so the test is skipped rather than
    // passed.
    if (BytesRead() < 0) GTEST_SKIP() << "the system does not count the bytes a process reads";
    const std::string big = WriteTemp("kv-sound-big.dat", std::string("PK\x03\x04 an archive, no sound"));
    // 64 MiB against a 1 MiB limit: reading even a small share of the file fails the check.
    std::filesystem::resize_file(big, 64 << 20);  // sparse: no disk taken
    const long long before = BytesRead();
    EXPECT_EQ(PlaySoundA(big.c_str(), 0, SND_FILENAME), 0);
    EXPECT_LT(BytesRead() - before, 1 << 20) << "read before it was refused";
    std::filesystem::remove(big);
}

TEST(PlaySound, MissingFilesUnreadableSoundsAndNoDeviceAreSilence)
{
    // NoDevice mode makes every play fail at the device, so only the reading and the returned
    // values are tested.
    SoundSink sink(SoundSink::NoDevice);
    const std::string good = WriteTemp("kv-sound-good.wav", Riff(Fmt(1, 1, 8000, 16) + Chunk("data", Ramp())));
    const std::string bad = WriteTemp("kv-sound-bad.wav", "not a sound at all");
    const std::string missing = (std::filesystem::temp_directory_path() / "kv-sound-missing.wav").string();
    struct Case {
        std::string path;
        unsigned flags;
        int result;
    } cases[] = {
        {missing, SND_FILENAME, 0},
        {missing, SND_FILENAME | SND_ASYNC, 0},
        {bad, SND_FILENAME, 0},
        {bad, SND_FILENAME | SND_ASYNC, 1},  // read on the player's thread
        {good, SND_FILENAME, 0},             // no device: not played
        {good, SND_FILENAME | SND_ASYNC, 1},
        {good, SND_ASYNC, 0},  // only files are sounds here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.flags));
        EXPECT_EQ(PlaySoundA(c.path.c_str(), 0, c.flags), c.result);
        // Waiting between cases keeps an asynchronous player from one case running into the next.
        EXPECT_TRUE(kvtest::SoundEnded(2000));
    }
    std::filesystem::remove(good);
    std::filesystem::remove(bad);
}
