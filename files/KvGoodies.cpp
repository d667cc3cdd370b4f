#include "files/KvGoodies.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/KvMsgBox.h"
#include "gui/App.h"
#include "gui/Events.h"
#include "sys/Drives.h"
#include "sys/Files.h"
#include "sys/Strings.h"
#include "sys/Text.h"

namespace kv {

namespace {

// Comes to the front unless the window is in front already: the dialog it
// shows first, restored when minimised.
void BringForward(rt::HWND found)
{
    const rt::DWORD foundThread = GetWindowThreadProcessId(found, nullptr);
    const rt::DWORD frontThread = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
    if (foundThread == frontThread && !IsIconic(found)) return;
    const rt::HWND window = GetLastActivePopup(found);
    if (IsIconic(window)) ShowWindow(window, rt::SW_RESTORE);
    BringWindowToTop(window);
    SetForegroundWindow(window);
}

// A title as one line of the box: the box's text reads "&" as a prefix, a
// line break inside a title would make one window look like two, and a
// writing direction a title opens and leaves open (a right-to-left override
// in another program's title) would turn the lines of the windows after it
// around, so it is closed at the title's end.
std::string ShownTitle(std::string_view title)
{
    enum Opened { Embedding, Isolate };
    std::vector<Opened> open;
    std::string shown;
    for (std::size_t i = 0; i < title.size();) {
        const char32_t c = rt::NextChar(title, i);
        switch (c) {
        case U'&': shown += "&&"; continue;
        case U'\r':
            if (i < title.size() && title[i] == '\n') ++i;
            [[fallthrough]];
        case U'\n':
        case U'\v':
        case U'\f':
        case U'\u0085':
        case U'\u2028':
        case U'\u2029': shown += ' '; continue;
        case U'\u202A':
        case U'\u202B':
        case U'\u202D':
        case U'\u202E': open.push_back(Embedding); break;
        case U'\u2066':
        case U'\u2067':
        case U'\u2068': open.push_back(Isolate); break;
        case U'\u202C':
            // Closes an embedding opened since the innermost isolate, or nothing.
            if (!open.empty() && open.back() == Embedding) open.pop_back();
            break;
        case U'\u2069':
            // Closes the innermost isolate and every embedding inside it, or nothing.
            if (std::find(open.begin(), open.end(), Isolate) != open.end()) {
                while (open.back() == Embedding) open.pop_back();
                open.pop_back();
            }
            break;
        default: break;
        }
        rt::AppendChar(shown, c);
    }
    for (auto it = open.rbegin(); it != open.rend(); ++it) rt::AppendChar(shown, *it == Isolate ? U'\u2069' : U'\u202C');
    return shown;
}

// A path as the walk below takes it: "/" read as "\", doubled separators as
// one, "." and ".." resolved by text as every virtual path is (".." stays at
// a root, and at the start of a relative path). Walked as written, "a\.."
// gave a path of a's parent's name inside a, which names nothing.
std::string TidyPath(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    std::string head;
    std::size_t from = 0, keep = 0;  // `keep` names that ".." never takes (server and share)
    if (path.starts_with("\\\\")) {
        head = "\\\\";
        from = 2;
        keep = 2;
    } else {
        if (path.size() >= 2 && path[1] == ':') from = 2;
        if (path.size() > from && path[from] == '\\') ++from;
        head = path.substr(0, from);
    }
    const bool rooted = !head.empty() && head.back() == '\\';
    std::vector<std::string> names;
    for (std::size_t at = from; at <= path.size();) {
        const std::size_t end = std::min(path.find('\\', at), path.size());
        const std::string name = path.substr(at, end - at);
        at = end + 1;
        if (name.empty() || name == ".") continue;
        if (name == ".." && names.size() > keep && names.back() != "..") names.pop_back();
        else if (name != ".." || !rooted) names.push_back(name);
    }
    if (names.empty() && head.empty() && !path.empty()) names.push_back(".");  // the current folder
    std::string tidy = head;
    for (std::size_t i = 0; i < names.size(); ++i) tidy += (i ? "\\" : "") + names[i];
    if (!names.empty() && path.size() > from && path.back() == '\\') tidy += '\\';
    return tidy;
}

}  // namespace

bool KvMail(const std::string& cMailto, const std::string& cSubject, const std::string& cBody)
{
    const std::string address = "mailto:" + rt::PercentEncoded(cMailto, "@,+") +
                                "?subject=" + rt::PercentEncoded(cSubject) + "&body=" + rt::PercentEncoded(cBody);
    rt::ShellExecuteA(rt::AppDesktop()->getHWND(), "Open", address.c_str(), nullptr, rt::CurDir().c_str(), 1);
    return true;
}

void ShellOpenFile(const std::string& cFile)
{
    rt::ShellExecuteA(rt::AppDesktop()->getHWND(), "Open", cFile.c_str(), nullptr, rt::CurDir().c_str(), 1);
}

std::string GetShortFileName(const std::string& cLongName)
{
    if (cLongName.empty()) return {};
    std::string buffer(255, ' ');
    const rt::DWORD n = rt::GetShortPathNameA(cLongName.c_str(), buffer.data(), rt::DWORD(buffer.size()));
    // A length beyond the buffer means nothing was written.
    if (n == 0 || n >= buffer.size()) return {};
    return buffer.substr(0, n);
}

std::string GetLongFileName(const std::string& cShortName, std::optional<bool> lPath)
{
    const bool full = lPath.value_or(false);
    std::string element = TidyPath(rt::AllTrim(cShortName));
    const bool trailing = !element.empty() && element.back() == '\\';
    if (trailing) element.pop_back();
    const std::string slash = trailing ? "\\" : "";
    // Nothing left (a lone backslash, the current drive's root) would list the whole current folder.
    if (element.empty()) return slash;
    if (element.back() == ':') return rt::Upper(element) + slash;

    const auto rows = rt::ListDirectory(element, "DHS");
    if (!full) return rows.size() == 1 ? rt::AllTrim(rows.front().name) : slash;
    // A name not found leaves no long form: the names found around it would
    // make a path of another place, a folder above it with stray backslashes.
    if (rows.size() != 1) return {};
    const std::size_t cut = element.rfind('\\');
    const std::string parent = cut == std::string::npos ? "" : element.substr(0, cut + 1);
    const std::string head = GetLongFileName(parent, parent.find('\\') != std::string::npos);
    if (head.empty() && !parent.empty()) return {};
    return head + rt::AllTrim(rows.front().name) + slash;
}

void KvUnique(const std::string& cClass, const std::string& cProgName, const std::string& cTitle)
{
    CreateMutexA(nullptr, 1, cProgName.c_str());
    if (GetLastError() != rt::ERROR_ALREADY_EXISTS) {
        rt::ListenForCopies(cProgName, [cClass, cTitle] { BringForward(FindWindowA(cClass.c_str(), cTitle.c_str())); });
        return;
    }
    rt::KnockOnFirstCopy(cProgName);
    rt::QUIT();
}

int EnumWindow(rt::HWND nHandle, std::intptr_t nr)
{
    // The title is cut to its first 99 characters, not bytes: room for 99 of
    // the longest ones, then the cut.
    constexpr int kTitleChars = 99;
    char buffer[kTitleChars * 4 + 1];
    const int n = GetWindowTextA(nHandle, buffer, sizeof buffer);
    if (n > 0)
        reinterpret_cast<std::vector<std::string>*>(nr)->push_back(
            rt::Left(std::string_view(buffer, std::size_t(n)), kTitleChars));
    return 1;
}

bool AllWindows()
{
    std::vector<std::string> aTitles;
    EnumWindows(EnumWindow, reinterpret_cast<std::intptr_t>(&aTitles));
    if (aTitles.empty()) return true;
    std::string text = ShownTitle(aTitles.front());
    for (std::size_t i = 1; i < aTitles.size(); ++i) text += '\r' + ShownTitle(aTitles[i]);
    KvMsgBox(text, "Desktop Window Titles", "C");
    return true;
}

}  // namespace kv
