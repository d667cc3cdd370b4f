// libFuzzer target for the caption header reader: the input is KvLang.ch in
// the current folder, read by KvLang for the language named on its first line
// (and for none). Whatever the header holds, every caption comes out as a
// text of at most 16 characters, and nothing but the reader's own handling of a
// table it cannot use may stop it.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "core/Value.h"
#include "dialogs/KvLang.h"
#include "sys/Strings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The reader works in the current folder; the fuzzer's own files lie in the folder it started in.
    static fuzz::WorkDir dir;
    static const int home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (home < 0 || ::chdir(dir.path.c_str()) != 0) std::abort();
    struct Back {
        ~Back()
        {
            if (::fchdir(home) != 0) std::abort();
        }
    } back;

    std::string_view header(reinterpret_cast<const char*>(data), size);
    fuzz::writeFile("KvLang.ch", header);
    std::string_view language = header.substr(0, std::min(header.find('\n'), std::size_t(20)));
    for (std::string_view lang : {language, std::string_view()}) {
        kv::KvLang(lang);
        for (std::string_view field : kv::kCaptionFields) {
            rt::Value caption = rt::PublicGet("CAP_" + std::string(field));
            if (!caption.isText() || rt::Len(caption.text()) > 16) std::abort();
        }
    }
    return 0;
}
