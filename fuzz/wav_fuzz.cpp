// libFuzzer target for the WAVE reader: any input is read as a sound file;
// what is accepted must describe samples that can be played as they are.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "win/WavFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto s = rt::ReadWav(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!s) return 0;
    const bool bits = s->bits == 8 || s->bits == 16 || s->bits == 24 || s->bits == 32;
    if (!bits || s->channels < 1 || s->channels > 8 || s->rate < 1 || s->rate > 384000) std::abort();
    if (s->data.size() > size || s->data.size() % std::size_t(s->channels * s->bits / 8) != 0) std::abort();
    return 0;
}
