#include "gui/ClipboardViewer.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>

#include "Kv.h"
#include "gra/QtText.h"
#include "gui/App.h"
#include "gui/ClipboardData.h"
#include "gui/Events.h"
#include "gui/Native.h"
#include "gui/X11.h"

namespace rt {

namespace {

constexpr Size kViewerSize = {480, 360};
std::weak_ptr<XbpDialog> g_viewer;

// Rows longer than this are shown cut into rows of this length: a row is
// laid out whole, and a text of one long line would take minutes.
constexpr qsizetype kLongestRow = 4000;

// The text with every line longer than kLongestRow cut into rows of it,
// never between the halves of a surrogate pair.
QString InRows(const QString& text)
{
    qsizetype start = 0;
    bool cut = false;
    for (qsizetype end; start < text.size(); start = end + 1) {
        end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0) end = text.size();
        if (end - start > kLongestRow) {
            cut = true;
            break;
        }
    }
    if (!cut) return text;
    QString out;
    out.reserve(text.size() + text.size() / kLongestRow + 1);
    qsizetype row = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\n')) {
            row = 0;
        } else if (row >= kLongestRow && !c.isLowSurrogate()) {
            out += QLatin1Char('\n');
            row = 0;
        }
        out += c;
        if (c != QLatin1Char('\n')) ++row;
    }
    return out;
}

// The text in a plain text view, which lays out only the rows it shows (a
// label lays out all of it on every paint: a large text froze the program),
// or the picture in a scroll area.
class ViewWidget : public QStackedWidget {
public:
    explicit ViewWidget(QWidget* parent)
        : QStackedWidget(parent), m_text(new QPlainTextEdit), m_area(new QScrollArea), m_picture(new QLabel)
    {
        m_text->setReadOnly(true);
        m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
        m_text->setTabStopDistance(8 * m_text->fontMetrics().horizontalAdvance(QLatin1Char('x')));
        m_picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_picture->setMargin(4);
        m_area->setWidget(m_picture);
        m_area->setWidgetResizable(true);
        m_area->setBackgroundRole(QPalette::Base);
        addWidget(m_text);
        addWidget(m_area);
    }
    void showText(const QString& text)
    {
        m_picture->clear();
        m_shown = text;
        m_text->setPlaceholderText({});
        m_text->setPlainText(InRows(text));
        setCurrentWidget(m_text);
    }
    // A line about the clipboard, in grey where a text would be.
    void showNote(const QString& note)
    {
        showText({});
        m_text->setPlaceholderText(note);
    }
    void showPicture(const QImage& image)
    {
        m_text->clear();
        m_shown.clear();
        m_picture->setPixmap(QPixmap::fromImage(image));
        setCurrentWidget(m_area);
    }
    const QString& text() const { return m_shown; }
    QString note() const { return currentWidget() == m_text ? m_text->placeholderText() : QString(); }
    QPixmap picture() const { return currentWidget() == m_area ? m_picture->pixmap() : QPixmap(); }

private:
    QPlainTextEdit* m_text;
    QScrollArea* m_area;
    QLabel* m_picture;
    QString m_shown;  // the clipboard's text, before it was cut into rows
};

// The formats as the user may know them: their MIME types but the toolkit's
// own; the names as they come when there is no MIME type among them.
QString FormatNames(const QStringList& formats)
{
    QStringList names;
    for (const QString& f : formats)
        if (f.contains(QLatin1Char('/')) && !f.startsWith(QLatin1String("application/x-qt-"))) names << f;
    return (names.isEmpty() ? formats : names).join(QLatin1String(", "));
}

ViewWidget* ViewOf(const XbpWindow& part) { return dynamic_cast<ViewWidget*>(detail::WidgetOf(&part)); }

}  // namespace

detail::WidgetRef ClipboardView::createWidget(detail::WidgetRef parentWidget) { return new ViewWidget(parentWidget); }

void ClipboardView::afterCreate()
{
    auto* view = ViewOf(*this);
    std::weak_ptr<XbpWindow> weak = self();
    QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, view, [weak] {
        if (auto part = std::dynamic_pointer_cast<ClipboardView>(weak.lock())) part->refresh();
    });
    refresh();
}

void ClipboardView::refresh()
{
    if (!AtGui()) return OnGui([&] { refresh(); });
    auto* view = ViewOf(*this);
    if (!view) return;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    const QStringList formats = data ? data->formats() : QStringList();
    if (formats.isEmpty()) {
        // An owner that let the list go unanswered would be asked anew by
        // every further question, each a wait of seconds.
        view->showNote(detail::x11::SelectionOwner("CLIPBOARD") ? QStringLiteral("The clipboard's owner does not answer")
                                                                 : QStringLiteral("The clipboard is empty"));
        return;
    }
    if (const QString format = detail::PictureFormat(formats); !format.isEmpty()) {
        QSize declared;
        const QImage image = detail::ClipboardPicture(*data, format, &declared);
        if (!image.isNull())
            view->showPicture(image);
        else if (detail::TooLargeToRead(declared))
            view->showNote(QStringLiteral("The picture is too large to show (%1 x %2)").arg(declared.width()).arg(declared.height()));
        else
            view->showNote(QStringLiteral("The picture could not be read (%1)").arg(format));
        return;
    }
    if (detail::HoldsText(formats)) {
        if (const QString text = data->text(); !text.isEmpty()) return view->showText(text);
    }
    view->showNote(QStringLiteral("The clipboard holds: ") + FormatNames(formats));
}

std::string ClipboardView::shownNote() const
{
    if (!AtGui()) return OnGui([&] { return shownNote(); });
    auto* view = ViewOf(*this);
    return view ? detail::StdText(view->note()) : std::string();
}

std::string ClipboardView::shownText() const
{
    if (!AtGui()) return OnGui([&] { return shownText(); });
    auto* view = ViewOf(*this);
    return view ? detail::StdText(view->text()) : std::string();
}

Size ClipboardView::shownPicture() const
{
    if (!AtGui()) return OnGui([&] { return shownPicture(); });
    auto* view = ViewOf(*this);
    if (!view) return {};
    const QPixmap picture = view->picture();
    return {picture.width(), picture.height()};
}

std::shared_ptr<XbpDialog> ClipboardViewer()
{
    if (!AtGui()) return OnGui([] { return ClipboardViewer(); });
    if (auto open = g_viewer.lock(); open && open->status() == XBP_STAT_CREATE) {
        // Back from the task bar as well; show() raises and activates it.
        if (QWidget* w = detail::WidgetOf(open.get()); w && w->isMinimized())
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        open->show();
        return open;
    }
    auto dlg = std::make_shared<XbpDialog>();
    dlg->title = "Clipboard Viewer";
    dlg->taskList = true;
    dlg->close = [](const Value&, const Value&, XbpWindow* self) { self->destroy(); };
    const Size desk = AppDesktop()->currentSize();
    dlg->create(AppDesktop(), {}, Point{(desk.w - kViewerSize.w) / 2, (desk.h - kViewerSize.h) / 2}, kViewerSize,
                {}, false);
    // The program did not make this window: none of its input reaches the program's loops.
    detail::KeepInputOwn(dlg.get());
    auto area = dlg->drawingArea();
    auto view = std::make_shared<ClipboardView>();
    view->create(area, {}, Point{0, 0}, area->currentSize());
    // The view fills the drawing area whatever the window's size.
    area->resize = [weak = std::weak_ptr<ClipboardView>(view)](const Value&, const Value& size, XbpWindow*) {
        Size s;
        if (auto v = weak.lock(); v && SizeFrom(size, s)) v->setSize(s);
    };
    g_viewer = dlg;
    dlg->show();
    return dlg;
}

std::shared_ptr<ClipboardView> ClipboardViewerView()
{
    if (!AtGui()) return OnGui([] { return ClipboardViewerView(); });
    auto dlg = g_viewer.lock();
    if (!dlg || dlg->status() != XBP_STAT_CREATE) return {};
    for (const PartRef& child : dlg->drawingArea()->childList())
        if (auto view = std::dynamic_pointer_cast<ClipboardView>(child)) return view;
    return {};
}

}  // namespace rt
