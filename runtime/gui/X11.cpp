#include "gui/X11.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>

#ifdef KV_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace rt::detail::x11 {

#ifdef KV_HAVE_XCB
namespace {
xcb_connection_t* connection()
{
    auto* x = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x ? x->connection() : nullptr;
}
}  // namespace

bool Connected() { return connection() != nullptr; }

std::uint32_t Root()
{
    xcb_connection_t* c = connection();
    return c ? xcb_setup_roots_iterator(xcb_get_setup(c)).data->root : 0;
}

std::vector<std::uint32_t> Atoms(std::initializer_list<const char*> names)
{
    std::vector<std::uint32_t> atoms(names.size(), XCB_ATOM_NONE);
    xcb_connection_t* c = connection();
    if (!c) return atoms;
    // An atom's number stays while the server runs: each name is asked once,
    // and the names not yet known are asked together (one wait, not one each).
    static std::mutex mutex;
    static xcb_connection_t* of = nullptr;
    static std::map<std::string, std::uint32_t, std::less<>> known;
    std::vector<std::optional<xcb_intern_atom_cookie_t>> asked(names.size());
    {
        std::lock_guard lock(mutex);
        if (of != c) {
            known.clear();
            of = c;
        }
        std::size_t i = 0;
        for (const char* name : names) {
            if (auto it = known.find(std::string_view(name)); it != known.end())
                atoms[i] = it->second;
            else
                asked[i] = xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name);
            ++i;
        }
    }
    std::size_t i = 0;
    for (const char* name : names) {
        if (asked[i]) {
            xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, *asked[i], nullptr);
            if (r && r->atom != XCB_ATOM_NONE) {
                atoms[i] = r->atom;
                std::lock_guard lock(mutex);
                if (of == c) known.emplace(name, r->atom);
            }
            std::free(r);
        }
        ++i;
    }
    return atoms;
}

std::uint32_t AtomNamed(const char* name) { return Atoms({name})[0]; }

std::string Property(std::uint32_t window, std::uint32_t property, std::uint32_t type)
{
    xcb_connection_t* c = connection();
    if (!c || property == XCB_ATOM_NONE) return {};
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1 << 16), nullptr);
    std::string out;
    if (r && r->type == type) {
        const int bytes = xcb_get_property_value_length(r);
        out.assign(static_cast<const char*>(xcb_get_property_value(r)), std::size_t(bytes));
    }
    std::free(r);
    return out;
}

void AskManager(std::uint32_t window, const char* type, std::array<std::uint32_t, 5> data)
{
    xcb_connection_t* c = connection();
    if (!c) return;
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = window;
    e.type = AtomNamed(type);
    std::memcpy(e.data.data32, data.data(), sizeof e.data.data32);
    xcb_send_event(c, 0, Root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(c);
}
#else
bool Connected() { return false; }
std::uint32_t Root() { return 0; }
std::vector<std::uint32_t> Atoms(std::initializer_list<const char*> names)
{
    return std::vector<std::uint32_t>(names.size(), 0);
}
std::uint32_t AtomNamed(const char*) { return 0; }
std::string Property(std::uint32_t, std::uint32_t, std::uint32_t) { return {}; }
void AskManager(std::uint32_t, const char*, std::array<std::uint32_t, 5>) {}
#endif

std::vector<std::uint32_t> Items(std::uint32_t window, const char* property, std::uint32_t type)
{
    const std::string bytes = Property(window, AtomNamed(property), type);
    std::vector<std::uint32_t> items(bytes.size() / 4);
    if (!items.empty()) std::memcpy(items.data(), bytes.data(), items.size() * 4);
    return items;
}

bool ManagerSupports(const char* feature)
{
    if (!Connected()) return false;
    // All three names in one wait: the reads below find the first two known.
    const auto atoms = Atoms({"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", feature});
    if (Items(Root(), "_NET_SUPPORTING_WM_CHECK", kWindow).empty()) return false;
    for (std::uint32_t a : Items(Root(), "_NET_SUPPORTED", kAtom))
        if (a == atoms[2]) return true;
    return false;
}

}  // namespace rt::detail::x11
