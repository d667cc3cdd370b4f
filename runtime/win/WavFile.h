// Our reader of RIFF WAVE files: PCM samples and their format.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

// PCM samples of a WAVE file: interleaved, little-endian, as in the file.
struct WavSound {
    int channels = 0;
    int rate = 0;
    int bits = 0;  // 8 (unsigned), 16, 24 or 32 (signed)
    std::string data;
};
// Reads RIFF WAVE bytes; nothing for anything else (compressed formats, a
// missing or cut format chunk, a chunk longer than the file). A data chunk
// cut short gives the whole frames that are there.
std::optional<WavSound> ReadWav(std::string_view bytes);
// Samples kept of a sound file: sounds are short effects, held whole in memory
// while they play. This is over five minutes of CD-quality stereo.
inline constexpr std::uint64_t kMaxWavDataBytes = 64ULL << 20;
// Chunks a sound file may have before its samples; real files have a few.
inline constexpr std::uint64_t kMaxWavChunks = 1024;
// ReadWav of a regular file, reading only its chunk headers, its format and
// its samples up to kMaxWavDataBytes; a longer sound gives its first part. A
// file that does not begin as a WAVE file is refused from its first bytes,
// unread beyond them, whatever its size.
std::optional<WavSound> ReadWavFile(const std::string& path);

}  // namespace rt
