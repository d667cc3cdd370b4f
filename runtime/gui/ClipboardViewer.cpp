#include "gui/ClipboardViewer.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QScrollArea>

#include "Kv.h"
#include "gra/QtText.h"
#include "gui/App.h"
#include "gui/Events.h"
#include "gui/Native.h"

namespace rt {

namespace {

constexpr Size kViewerSize = {480, 360};
std::weak_ptr<XbpDialog> g_viewer;

// A label in a scroll area: text at its top left, or the picture.
class ViewWidget : public QScrollArea {
public:
    explicit ViewWidget(QWidget* parent) : QScrollArea(parent), m_label(new QLabel)
    {
        m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_label->setTextFormat(Qt::PlainText);
        m_label->setMargin(4);
        setWidget(m_label);
        setWidgetResizable(true);
        setBackgroundRole(QPalette::Base);
    }
    QLabel* label() const { return m_label; }

private:
    QLabel* m_label;
};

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
    QLabel* label = view->label();
    if (data && data->hasImage()) {
        label->setPixmap(QPixmap::fromImage(qvariant_cast<QImage>(data->imageData())));
    } else if (data && data->hasText()) {
        label->setText(data->text());
    } else {
        label->clear();
    }
}

std::string ClipboardView::shownText() const
{
    if (!AtGui()) return OnGui([&] { return shownText(); });
    auto* view = ViewOf(*this);
    return view && view->label()->pixmap().isNull() ? detail::StdText(view->label()->text()) : std::string();
}

Size ClipboardView::shownPicture() const
{
    if (!AtGui()) return OnGui([&] { return shownPicture(); });
    auto* view = ViewOf(*this);
    if (!view) return {};
    const QPixmap picture = view->label()->pixmap();
    return {picture.width(), picture.height()};
}

std::shared_ptr<XbpDialog> ClipboardViewer()
{
    if (!AtGui()) return OnGui([] { return ClipboardViewer(); });
    if (auto open = g_viewer.lock(); open && open->status() == XBP_STAT_CREATE) {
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
