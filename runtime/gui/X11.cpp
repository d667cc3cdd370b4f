#include "gui/X11.h"

#include <QGuiApplication>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>

#include <iconv.h>

#include "sys/Text.h"

#ifdef KV_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace rt::detail::x11 {

namespace {
std::string Latin1ToUtf8(std::string_view bytes)
{
    std::string out;
    for (unsigned char b : bytes) AppendChar(out, b);
    return out;
}

constexpr char32_t kReplacement = 0xFFFD;

// Bytes of one character set in UTF-8; what the set does not hold, or a set
// the system cannot convert from, gives U+FFFD.
void Convert(const std::string& set, std::string_view bytes, std::size_t bytesPerChar, std::string& out)
{
    if (set == "UTF-8") {
        out += CleanText(bytes, kReplacement);
        return;
    }
    iconv_t cd = set.empty() ? iconv_t(-1) : iconv_open("UTF-8", set.c_str());
    if (cd == iconv_t(-1)) {
        for (std::size_t i = 0; i < bytes.size(); i += bytesPerChar) AppendChar(out, kReplacement);
        return;
    }
    std::string in(bytes), converted;
    char* from = in.data();
    std::size_t left = in.size();
    char buf[256];
    while (left > 0) {
        char* to = buf;
        std::size_t room = sizeof buf;
        const std::size_t done = iconv(cd, &from, &left, &to, &room);
        converted.append(buf, std::size_t(to - buf));
        if (done == std::size_t(-1) && errno != E2BIG) {
            // A byte the set does not hold, or a character cut short: skip it.
            AppendChar(converted, kReplacement);
            const std::size_t skip = std::min(left, bytesPerChar);
            from += skip;
            left -= skip;
        }
    }
    iconv_close(cd);
    // A segment may name UTF-8 itself, which the system's converter takes
    // loosely (the six-byte forms of old as well).
    out += CleanText(converted, kReplacement);
}

// The set a designation's final byte names: a 96-character set (ESC - F),
// ISO 8859 parts; a 94x94 set (ESC $ ( F or ESC $ ) F), given in EUC form.
std::string Set96(char f)
{
    static const std::map<char, const char*> sets = {
        {'A', "ISO-8859-1"},  {'B', "ISO-8859-2"},  {'C', "ISO-8859-3"},  {'D', "ISO-8859-4"},
        {'F', "ISO-8859-7"},  {'G', "ISO-8859-6"},  {'H', "ISO-8859-8"},  {'L', "ISO-8859-5"},
        {'M', "ISO-8859-9"},  {'V', "ISO-8859-10"}, {'T', "TIS-620"},     {'Y', "ISO-8859-13"},
        {'_', "ISO-8859-14"}, {'b', "ISO-8859-15"}, {'f', "ISO-8859-16"}};
    auto it = sets.find(f);
    return it == sets.end() ? std::string() : it->second;
}

std::string Set94x94(char f)
{
    switch (f) {
    case 'A': return "EUC-CN";
    case 'B': return "EUC-JP";
    case 'C': return "EUC-KR";
    default: return {};
    }
}
}  // namespace

std::string CompoundTextToUtf8(std::string_view text)
{
    // What each half of the byte range stands for now: GL (0x21-0x7E) and GR
    // (0xA0-0xFF). Two-byte sets are converted in their EUC form, GL bytes
    // with the high bit set.
    struct Half {
        std::string set;
        std::size_t width = 1;
    };
    Half gl{"ASCII"}, gr{"ISO-8859-1"};
    std::string out, run, runSet;
    std::size_t runWidth = 1;
    auto put = [&](const std::string& set, std::size_t width, std::string_view bytes) {
        if (set != runSet || width != runWidth) {
            Convert(runSet, run, runWidth, out);
            run.clear();
            runSet = set;
            runWidth = width;
        }
        run += bytes;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char b = text[i];
        if (b == 0x1B) {
            const std::string_view rest = text.substr(i + 1);
            if (rest.size() >= 2 && rest[0] == '(') {
                gl = {rest[1] == 'B' || rest[1] == 'J' ? "ASCII" : "", 1};
                i += 3;
            } else if (rest.size() >= 2 && rest[0] == '-') {
                gr = {Set96(rest[1]), 1};
                i += 3;
            } else if (rest.size() >= 3 && rest[0] == '$' && (rest[1] == '(' || rest[1] == ')')) {
                (rest[1] == '(' ? gl : gr) = {Set94x94(rest[2]), 2};
                i += 4;
            } else if (rest.size() >= 2 && rest[0] == '%' && rest[1] == 'G') {
                // UTF-8 up to the return to the standard (ESC % @).
                const std::size_t end = text.find("\x1B%@", i + 3);
                put("UTF-8", 1, text.substr(i + 3, end == std::string_view::npos ? end : end - i - 3));
                i = end == std::string_view::npos ? text.size() : end + 3;
            } else if (rest.size() >= 5 && rest[0] == '%' && rest[1] == '/') {
                // An extended segment: its length in two bytes, then the set's name, STX and the text.
                const std::size_t length = std::size_t(rest[3] & 0x7F) * 128 + std::size_t(rest[4] & 0x7F);
                const std::string_view segment = text.substr(std::min(text.size(), i + 6), length);
                const std::size_t stx = segment.find('\x02');
                const std::string name(segment.substr(0, stx == std::string_view::npos ? 0 : stx));
                if (stx != std::string_view::npos) {
                    const std::size_t width = rest[2] >= '1' && rest[2] <= '4' ? std::size_t(rest[2] - '0') : 1;
                    put(name, width, segment.substr(stx + 1));
                }
                i += 6 + segment.size();
            } else {
                ++i;  // an escape not understood: the ESC alone is dropped
            }
        } else if (b == 0x9B) {
            // A direction's start or end (CSI ... ]): no text of its own.
            const std::size_t end = text.find(']', i);
            i = end == std::string_view::npos ? text.size() : end + 1;
        } else if (b == '\t' || b == '\n' || b == ' ') {
            put("ASCII", 1, text.substr(i, 1));
            ++i;
        } else if (b >= 0x21 && b <= 0x7E) {
            if (gl.width == 2) {
                if (i + 1 >= text.size()) break;
                const char pair[2] = {char(b | 0x80), char(text[i + 1] | 0x80)};
                put(gl.set, 2, std::string_view(pair, 2));
                i += 2;
            } else {
                put(gl.set, 1, text.substr(i, 1));
                ++i;
            }
        } else if (b >= 0xA0) {
            const std::size_t width = gr.width;
            if (i + width > text.size()) break;
            put(gr.set, width, text.substr(i, width));
            i += width;
        } else {
            ++i;  // other control characters carry no text
        }
    }
    Convert(runSet, run, runWidth, out);
    return out;
}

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

namespace {
// A property's bytes when it is of type `asked` (any type for XCB_ATOM_ANY),
// and the type it has (XCB_ATOM_NONE when the window has none).
std::string Fetch(std::uint32_t window, std::uint32_t property, std::uint32_t asked, std::uint32_t& type)
{
    type = XCB_ATOM_NONE;
    xcb_connection_t* c = connection();
    if (!c || property == XCB_ATOM_NONE) return {};
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, asked, 0, 1 << 16), nullptr);
    std::string out;
    if (r) type = r->type;
    if (r && (asked == XCB_ATOM_ANY || r->type == asked)) {
        const int bytes = xcb_get_property_value_length(r);
        out.assign(static_cast<const char*>(xcb_get_property_value(r)), std::size_t(bytes));
    }
    std::free(r);
    return out;
}
}  // namespace

std::string Property(std::uint32_t window, std::uint32_t property, std::uint32_t type)
{
    std::uint32_t had = XCB_ATOM_NONE;
    return Fetch(window, property, type, had);
}

std::string TextProperty(std::uint32_t window, std::uint32_t property)
{
    std::uint32_t type = XCB_ATOM_NONE;
    const std::string bytes = Fetch(window, property, XCB_ATOM_ANY, type);
    if (type == kString) return Latin1ToUtf8(bytes);
    const auto types = Atoms({"UTF8_STRING", "COMPOUND_TEXT"});
    if (type == types[0]) return bytes;
    if (type == types[1]) return CompoundTextToUtf8(bytes);
    return {};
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

std::uint32_t SelectionOwner(const char* selection)
{
    xcb_connection_t* c = connection();
    const std::uint32_t atom = c ? AtomNamed(selection) : std::uint32_t(XCB_ATOM_NONE);
    if (atom == XCB_ATOM_NONE) return 0;
    xcb_get_selection_owner_reply_t* r = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom), nullptr);
    const std::uint32_t owner = r ? r->owner : 0;
    std::free(r);
    return owner;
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
std::string TextProperty(std::uint32_t, std::uint32_t) { return {}; }
void AskManager(std::uint32_t, const char*, std::array<std::uint32_t, 5>) {}
std::uint32_t SelectionOwner(const char*) { return 0; }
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

std::optional<std::uint32_t> WorkspaceAway(std::uint32_t window)
{
    constexpr std::uint32_t kEveryWorkspace = 0xFFFFFFFF;
    const auto on = Items(window, "_NET_WM_DESKTOP", kCardinal);
    if (on.empty() || on.front() == kEveryWorkspace) return std::nullopt;
    const auto shown = Items(Root(), "_NET_CURRENT_DESKTOP", kCardinal);
    if (shown.empty() || shown.front() == on.front()) return std::nullopt;
    return on.front();
}

}  // namespace rt::detail::x11
