#include "win/WavFile.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>

namespace rt {

namespace {

std::uint32_t le32(std::string_view b, std::size_t at)
{
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}

std::uint16_t le16(std::string_view b, std::size_t at)
{
    return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}

}  // namespace

std::optional<WavSound> ReadWav(std::string_view b)
{
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") return std::nullopt;
    WavSound s;
    bool haveFormat = false;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string_view id = b.substr(at, 4);
        const std::size_t size = le32(b, at + 4);
        const std::size_t body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > b.size()) return std::nullopt;
            int tag = le16(b, body);
            // The extensible form names its sample format in the first two bytes of a GUID.
            if (tag == 0xFFFE && size >= 26 && body + 26 <= b.size()) tag = le16(b, body + 24);
            s.channels = le16(b, body + 2);
            s.rate = int(le32(b, body + 4));
            const int align = le16(b, body + 12);
            s.bits = le16(b, body + 14);
            const bool bitsOk = s.bits == 8 || s.bits == 16 || s.bits == 24 || s.bits == 32;
            if (tag != 1 || s.channels < 1 || s.channels > 8 || s.rate < 1 || s.rate > 384000 || !bitsOk ||
                align != s.channels * s.bits / 8)
                return std::nullopt;
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return std::nullopt;
            // A recorder that stopped early leaves a longer size than it wrote: take whole frames that are there.
            const std::size_t frame = std::size_t(s.channels * s.bits / 8);
            const std::size_t have = std::min(size, b.size() - body);
            s.data = std::string(b.substr(body, have - have % frame));
            return s;
        }
        if (size > b.size()) return std::nullopt;
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

std::optional<WavSound> ReadWavFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string head(12, '\0');
    if (!in.read(head.data(), std::streamsize(head.size())) || head.substr(0, 4) != "RIFF" ||
        head.substr(8, 4) != "WAVE")
        return std::nullopt;
    return ReadWav(head + std::string(std::istreambuf_iterator<char>(in), {}));
}

}  // namespace rt
