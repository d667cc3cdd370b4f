/*
 * Loads the printing module once, at the first call, from the first of its candidate paths that
 * exists, and keeps either the module's support object or the reason it failed for every later
 * call.
 */
#include "gra/PrintSupport.h"

#include <dlfcn.h>
#include <unistd.h>

#include <mutex>
#include <vector>

#include "sys/NativeFiles.h"

namespace rt::detail {

PrintSupport* Printing(std::string* why)
{
    static std::once_flag once;
    static PrintSupport* support = nullptr;
    static std::string failure;
    // call_once makes concurrent first calls wait for the single load, and a failed load is never
    // tried again.
    std::call_once(once, [] {
        // Where the build put it, beside an installed program, where it was installed.
        const std::string& exe = NativeProgramFile();
        std::vector<std::string> places{KV_PRINT_MODULE_BUILT};
        if (!exe.empty()) places.push_back(NativeParent(exe) + "/" KV_PRINT_MODULE_FROM_PROGRAM);
        places.emplace_back(KV_PRINT_MODULE_INSTALLED);
        for (const std::string& path : places) {
            if (::access(path.c_str(), F_OK) != 0) continue;
            void* lib = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            auto entry = lib ? reinterpret_cast<PrintSupport* (*)()>(::dlsym(lib, "kv_print_support")) : nullptr;
            // An existing file that fails to load or lacks the entry point ends the search; later
            // places are not tried.
            if (!entry) {
                failure = lib ? path + " is not the printing module" : std::string(::dlerror());
                return;
            }
            support = entry();
            return;
        }
        failure = "the printing module is missing (looked for at ";
        for (std::size_t i = 0; i < places.size(); ++i) failure += (i ? " and " : "") + places[i];
        failure += ")";
    });
    if (!support && why) *why = failure;
    return support;
}

}  // namespace rt::detail
