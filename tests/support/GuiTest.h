// Headless test harness: a runtime on Qt's offscreen platform, input sent
// through the real event path, and pixel probes. No Qt in this header.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gra/Colors.h"
#include "gui/XbpWindow.h"

namespace kvtest {

// How much longer a wait for something to happen may take: sanitizer builds run
// several times slower, and a loaded machine more so.
int WaitScale();
// Takes and dispatches events until `done` holds or `timeoutMs` (times WaitScale) passes; answers `done()`.
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 2000);
// Takes and dispatches every event that arrives within `ms` milliseconds, then
// every event still queued.
void DispatchFor(int ms = 50);
// Lets the native side process what is pending (paints, posted native events), without taking our events.
void PumpNative(int ms = 0);
// Points the user's folders at fresh ones inside one folder removed at exit:
// settings and the registry (XDG_CONFIG_HOME), the Trash (XDG_DATA_HOME),
// XDG_CACHE_HOME, the one-copy locks and sockets (XDG_RUNTIME_DIR) and
// temporary files (TMPDIR); sound goes to no device (ALSA_CONFIG_PATH).
// Tests never write to the user's home, and test programs that ctest runs
// side by side share none of these.
// Answers the folder, empty when none was made (a death test's child keeps its parent's).
std::string PrivateHome();

// Native input, delivered as the desktop would: it goes through the runtime's input path.
// Keys go to the focused widget (or the part's widget when given); a text's
// characters go as their key codes.
void SendKey(int keyCode, const rt::PartRef& to = nullptr);
void SendText(const std::string& text, const rt::PartRef& to = nullptr);
// Positions are the part's bottom-left coordinates.
void Press(const rt::PartRef& part, rt::Point p, bool right = false);
void Release(const rt::PartRef& part, rt::Point p, bool right = false);
void Click(const rt::PartRef& part, rt::Point p);
// Two quick clicks, as a widget gets them: the second press comes as a double click.
void DoubleClick(const rt::PartRef& part, rt::Point p);
void Move(const rt::PartRef& part, rt::Point p);
// The wheel turned by `delta` (120 a notch, positive away from the user) over p.
void Wheel(const rt::PartRef& part, rt::Point p, int delta);
// The close box of a top-level part.
void CloseBox(const rt::PartRef& part);

// What the part looks like now, at bottom-left coordinates.
rt::Rgb Pixel(const rt::PartRef& part, int x, int y);
// All of it at once, for scanning.
struct Picture {
    int w = 0, h = 0;
    std::vector<rt::Rgb> pixels;  // rows from the top
    rt::Rgb at(int x, int y) const { return pixels[std::size_t((h - 1 - y) * w + x)]; }
};
Picture Grab(const rt::PartRef& part);
bool SavePng(const rt::PartRef& part, const std::string& path);
// The family the part's text is drawn with.
std::string DrawnFamily(const rt::PartRef& part);
bool HasFocus(const rt::PartRef& part);

// The runtime's box titled `title` while it shows (the desktop's child), or
// nothing; the texts of its statics are added to `texts` when given.
rt::PartRef ShownBox(const std::string& title, std::vector<std::string>* texts = nullptr);

}  // namespace kvtest
