/*
 * Reads RIFF WAVE files. parse walks the chunks through a read callback and keeps the format and
 * then the samples. ReadWav gives it in-memory bytes with no limits beyond their size. ReadWavFile
 * gives it pread on a file, with the sample and chunk limits of WavFile.h.
 */
#include "win/WavFile.h"

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "sys/RegularFile.h"

namespace rt {

namespace {

// The caller makes sure that 4 bytes exist at `at`.
std::uint32_t le32(std::string_view b, std::size_t at)
{
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}

std::uint16_t le16(std::string_view b, std::size_t at)
{
    return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}

// The chunk walk over `total` bytes, of which read(at, n) gives n bytes (fewer
// on a failure). Only the chunk headers, the format and at most `dataLimit`
// bytes of samples are read; at most `chunkLimit` chunks come before the data.
template <class Read>
std::optional<WavSound> parse(std::uint64_t total, std::uint64_t dataLimit, std::uint64_t chunkLimit, Read read)
{
    // The header is "RIFF", a size that is ignored, then "WAVE".
    if (total < 12) return std::nullopt;
    const std::string head = read(0, 12);
    if (head.size() < 12 || head.substr(0, 4) != "RIFF" || head.substr(8, 4) != "WAVE") return std::nullopt;
    WavSound s;
    bool haveFormat = false;
    std::uint64_t chunks = 0;
    // Chunks start at byte 12; the walk ends when fewer than 8 header bytes remain.
    for (std::uint64_t at = 12; at + 8 <= total; ++chunks) {
        if (chunks >= chunkLimit) return std::nullopt;
        const std::string h = read(at, 8);
        if (h.size() < 8) return std::nullopt;
        const std::string_view id = std::string_view(h).substr(0, 4);
        const std::uint64_t size = le32(h, 4);
        const std::uint64_t body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > total) return std::nullopt;
            // The plain format is 16 bytes; 26 also reaches the extensible sub-format, read only
            // when both the chunk and the file hold it.
            const std::string f = read(body, size >= 26 && body + 26 <= total ? 26 : 16);
            if (f.size() < 16) return std::nullopt;
            int tag = le16(f, 0);
            // The extensible form names its sample format in the first two bytes of a GUID.
            if (tag == 0xFFFE && f.size() >= 26) tag = le16(f, 24);
            s.channels = le16(f, 2);
            s.rate = int(le32(f, 4));
            const int align = le16(f, 12);
            s.bits = le16(f, 14);
            const bool bitsOk = s.bits == 8 || s.bits == 16 || s.bits == 24 || s.bits == 32;
            // Only PCM (tag 1) is taken, and the block align must match a frame: 2 channels × 16
            // bits / 8 = 4.
            if (tag != 1 || s.channels < 1 || s.channels > 8 || s.rate < 1 || s.rate > 384000 || !bitsOk ||
                align != s.channels * s.bits / 8)
                return std::nullopt;
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return std::nullopt;
            // A recorder that stopped early leaves a longer size than it wrote: take whole frames that are there.
            const std::uint64_t frame = std::uint64_t(s.channels * s.bits / 8);
            // For example, a declared size of 1000 with 702 bytes left and 4-byte frames reads
            // 700.
            const std::uint64_t have = std::min({size, total - body, dataLimit});
            s.data = read(body, have - have % frame);
            // A short read is also cut back to whole frames.
            s.data.resize(s.data.size() - s.data.size() % frame);
            return s;
        }
        if (size > total) return std::nullopt;
        // Odd-sized chunks are followed by a pad byte.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

}  // namespace

std::optional<WavSound> ReadWav(std::string_view b)
{
    // Every limit is the size of the bytes themselves.
    return parse(b.size(), b.size(), b.size(),
                 [&](std::uint64_t at, std::uint64_t n) { return std::string(b.substr(at, n)); });
}

std::optional<WavSound> ReadWavFile(const std::string& path)
{
    const int fd = OpenRegularFile(path.c_str(), O_RDONLY);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<WavSound> s;
    // An empty file, or one that fstat fails on, gives nothing.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        s = parse(std::uint64_t(st.st_size), kMaxWavDataBytes, kMaxWavChunks,
                  [&](std::uint64_t at, std::uint64_t n) {
                      std::string out(n, '\0');
                      std::size_t got = 0;
                      while (got < out.size()) {
                          // pread reads at an absolute offset; EINTR is retried, and an end of
                          // file or an error leaves a short result that parse refuses.
                          const ssize_t r = ::pread(fd, out.data() + got, out.size() - got, off_t(at + got));
                          if (r < 0 && errno == EINTR) continue;
                          if (r <= 0) break;
                          got += std::size_t(r);
                      }
                      out.resize(got);
                      return out;
                  });
    }
    ::close(fd);
    return s;
}

}  // namespace rt
