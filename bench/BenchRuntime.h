// Start-up shared by the benchmark programs: the runtime on the headless
// platform, once per program, with or without the program's resources; and
// a paint of a window as it shows.
#pragma once

#include <cstdlib>
#include <memory>
#include <utility>

#include "KvResources.h"
#include "gra/Gra.h"
#include "gra/XbpBitmap.h"
#include "gra/XbpPresSpace.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"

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

// A plain application window for the parts under measure.
inline std::shared_ptr<rt::XbpDialog> MakeAppWindow()
{
    auto app = std::make_shared<rt::XbpDialog>();
    app->create(rt::AppDesktop(), {}, rt::Point{0, 0}, rt::Size{780, 600});
    rt::SetAppWindow(app);
    return app;
}

// Renders the part, children included, as it shows.
inline void PaintOnce(const rt::PartRef& part)
{
    static auto canvas = [] {
        auto b = std::make_shared<rt::XbpBitmap>();
        auto ps = std::make_shared<rt::XbpPresSpace>();
        b->create();
        ps->create();
        b->presSpace(ps);
        b->make(1, 1);
        return std::make_pair(b, ps);
    }();
    rt::PresSpaceRef window = part->lockPS();
    rt::GraBitBlt(canvas.second, window, rt::GraRect{0, 0, 0, 0}, rt::GraRect{0, 0, 0, 0});
    part->unlockPS();
}

}  // namespace kvbench
