// libFuzzer target for the compound text reader (another program's window
// title): any input is read; what comes out must be valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "gui/X11.h"
#include "sys/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string out = rt::detail::x11::CompoundTextToUtf8(text);
    if (!rt::IsUtf8(out)) std::abort();
    return 0;
}
