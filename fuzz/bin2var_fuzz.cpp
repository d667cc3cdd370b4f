// libFuzzer target for Bin2Var, which reads registry values written by any
// program: any input gives a value or NIL without a crash or a leak (the
// sanitizer's leak check runs after every input), and a value it gives
// survives Var2Bin and Bin2Var again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sys/Binary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    rt::Value v = rt::Bin2Var(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string written = rt::Var2Bin(v);
    if (rt::Var2Bin(rt::Bin2Var(written)) != written) std::abort();
    return 0;
}
