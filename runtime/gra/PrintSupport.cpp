#include "gra/PrintSupport.h"

#include <dlfcn.h>
#include <unistd.h>

#include <mutex>

#include "sys/NativeFiles.h"

namespace rt::detail {

PrintSupport* Printing(std::string* why)
{
    static std::once_flag once;
    static PrintSupport* support = nullptr;
    static std::string failure;
    std::call_once(once, [] {
        const std::string exe = NativeProgramFile();
        const std::string folder = exe.empty() ? exe : NativeParent(exe) + "/";
        for (const std::string& path : {std::string(KV_PRINT_MODULE_BUILT),
                                       folder.empty() ? folder : folder + KV_PRINT_MODULE_FROM_PROGRAM,
                                       std::string(KV_PRINT_MODULE_INSTALLED)}) {
            if (path.empty() || ::access(path.c_str(), F_OK) != 0) continue;
            void* lib = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            auto entry = lib ? reinterpret_cast<PrintSupport* (*)()>(::dlsym(lib, "kv_print_support")) : nullptr;
            if (!entry) {
                failure = lib ? path + " is not the printing module" : std::string(::dlerror());
                return;
            }
            support = entry();
            return;
        }
        failure = "the printing module is missing (looked for at " KV_PRINT_MODULE_BUILT " and " +
                  (folder.empty() ? std::string() : folder + KV_PRINT_MODULE_FROM_PROGRAM + " and ") +
                  KV_PRINT_MODULE_INSTALLED ")";
    });
    if (!support && why) *why = failure;
    return support;
}

}  // namespace rt::detail
