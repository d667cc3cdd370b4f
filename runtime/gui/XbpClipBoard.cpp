/*
 * Shares one clipboard among clipboard objects. An atomic pointer records which object has it
 * open, and every read or write checks it first, then does its Qt work on the GUI thread through
 * OnGui. The first open, or the first onChange with a watcher, connects a handler to the Qt
 * clipboard's change signal, once. That handler counts each change and runs every registered
 * watcher under a mutex. Watchers live in a map keyed by object, and destroy() removes this
 * object's entry before closing.
 */
#include "gui/XbpClipBoard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <atomic>
#include <map>
#include <mutex>

#include "gra/PresSpaceImpl.h"
#include "gra/QtText.h"
#include "gra/XbpBitmap.h"
#include "gui/ClipboardData.h"
#include "gui/Native.h"

namespace rt {

namespace {
// The object that holds the clipboard open, or null. It is changed only by compare-and-swap, so
// two threads cannot both take it.
std::atomic<const XbpClipBoard*> g_openedBy{nullptr};
std::atomic<long long> g_changes{0};

// What onChange() asked for. Never destroyed: a change may come while the
// program's statics go.
struct Watchers {
    std::mutex mutex;
    std::map<const XbpClipBoard*, std::function<void()>> changed;
};
Watchers& watchers()
{
    static auto* w = new Watchers;
    return *w;
}

// Counts every change of the clipboard's content from the first open on.
void WatchChanges()
{
    // The static flag is read and set only on the GUI thread. If there is no Qt clipboard yet, the
    // flag stays unset and a later call tries again.
    OnGui([] {
        static bool watching = false;
        if (watching || !QGuiApplication::clipboard()) return;
        watching = true;
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [] {
            // The count goes up before the watchers run, so a watcher that reads changeCount()
            // already sees this change.
            ++g_changes;
            // The mutex stays held while each watcher runs, so an onChange from another thread
            // waits until all of them have run.
            std::lock_guard lock(watchers().mutex);
            for (const auto& [board, changed] : watchers().changed) changed();
        });
    });
}
}  // namespace

XbpClipBoard::~XbpClipBoard() { destroy(); }

void XbpClipBoard::destroy()
{
    // Erasing takes the watchers' mutex, so once it returns no change handler is still running
    // this object's watcher.
    onChange({});
    close();
}

void XbpClipBoard::onChange(std::function<void()> changed)
{
    // Called before the lock is taken, because the GUI-thread handler it sets up takes that same
    // lock.
    if (changed) WatchChanges();
    std::lock_guard lock(watchers().mutex);
    if (changed)
        watchers().changed[this] = std::move(changed);
    else
        watchers().changed.erase(this);
}

bool XbpClipBoard::open()
{
    WatchChanges();
    const XbpClipBoard* none = nullptr;
    // Succeeds when nobody holds the clipboard. A failed exchange leaves the holder in none, so it
    // also succeeds when the holder is this object: opening twice answers true.
    return g_openedBy.compare_exchange_strong(none, this) || none == this;
}

bool XbpClipBoard::close()
{
    const XbpClipBoard* me = this;
    // Only the holder can release it. A close by any other object, or when nobody holds it,
    // answers false.
    return g_openedBy.compare_exchange_strong(me, nullptr);
}

bool XbpClipBoard::isOpen() const { return g_openedBy.load() == this; }

long long XbpClipBoard::changeCount() const { return g_changes.load(); }

Value XbpClipBoard::queryFormats() const
{
    // When closed, answers an empty array without a trip to the GUI thread.
    if (!isOpen()) return Value(Array{});
    auto [text, image] = OnGui([] {
        // The list of formats is asked of the X server once: every question
        // of the clipboard's data (a text? a picture in one of a dozen
        // formats?) asks it anew, a wait for the server each.
        const QMimeData* m = QGuiApplication::clipboard()->mimeData();
        const QStringList formats = m ? m->formats() : QStringList();
        return std::pair<bool, bool>{detail::HoldsText(formats), !detail::PictureFormat(formats).isEmpty()};
    });
    Array out;
    // Text is listed before bitmap, and both appear when the data offers both.
    if (text) out.emplace_back(XBPCLPBRD_TEXT);
    if (image) out.emplace_back(XBPCLPBRD_BITMAP);
    return Value(std::move(out));
}

Value XbpClipBoard::getBuffer(int format) const
{
    if (!isOpen()) return {};
    if (format == XBPCLPBRD_TEXT) {
        auto text = OnGui([] {
            const QMimeData* m = QGuiApplication::clipboard()->mimeData();
            // nullopt keeps "no text" apart from an empty text, so an empty text on the clipboard
            // answers an empty string, not NIL.
            return m && m->hasText() ? std::optional<std::string>(detail::StdText(m->text())) : std::nullopt;
        });
        return text ? Value(*text) : Value();
    }
    if (format == XBPCLPBRD_BITMAP) {
        QImage image = OnGui([] {
            // The one format read, not each until one answers.
            const QMimeData* m = QGuiApplication::clipboard()->mimeData();
            const QString format = m ? detail::PictureFormat(m->formats()) : QString();
            return format.isEmpty() ? QImage() : detail::ClipboardPicture(*m, format);
        });
        // No picture format, or a picture that gives a null image, answers NIL.
        if (image.isNull()) return {};
        // The picture becomes a new XbpBitmap, created before its image is set.
        auto bitmap = std::make_shared<XbpBitmap>();
        bitmap->create();
        SetBitmapImage(*bitmap, image);
        return Value(bitmap);
    }
    return {};
}

bool XbpClipBoard::setBuffer(const Value& data, int format)
{
    if (!isOpen()) return false;
    // Format 0 takes the kind from the data: a text goes as text, a bitmap as a picture.
    if (data.isText() && (format == 0 || format == XBPCLPBRD_TEXT)) {
        std::string text = data.text();
        OnGui([&] { QGuiApplication::clipboard()->setText(detail::QText(text)); });
        return true;
    }
    if (auto bitmap = data.as<XbpBitmap>(); bitmap && (format == 0 || format == XBPCLPBRD_BITMAP)) {
        QImage image = BitmapImage(*bitmap);
        // A bitmap without an image fails without touching the clipboard.
        if (image.isNull()) return false;
        OnGui([&] { QGuiApplication::clipboard()->setImage(image); });
        return true;
    }
    // Any other data, or a format that does not match the data's kind, answers false.
    return false;
}

bool XbpClipBoard::clear()
{
    if (!isOpen()) return false;
    OnGui([] { QGuiApplication::clipboard()->clear(); });
    return true;
}

}  // namespace rt
