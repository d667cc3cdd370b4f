// Start-up shared by the benchmark programs: the runtime on the headless
// platform, once per program, with or without the program's resources.
#pragma once

#include <cstdlib>

#include "KvResources.h"
#include "gui/App.h"

namespace kvbench {

enum class Resources { None, Registered };

// Answers true on the call that started the runtime, so the caller makes its
// own fixtures once.
inline bool StartRuntime(const char* program, Resources resources)
{
    if (rt::RuntimeStarted()) return false;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(program), nullptr};
    rt::RuntimeInit(argc, argv);
    if (resources == Resources::Registered) KvRegisterResources();
    return true;
}

}  // namespace kvbench
