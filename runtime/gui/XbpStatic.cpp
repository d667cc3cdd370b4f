#include "gui/XbpStatic.h"

#include <algorithm>

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include "gra/HandleImage.h"
#include "gra/QtText.h"
#include "gra/StylePainter.h"
#include "gra/FontMap.h"
#include "gra/ImageSource.h"
#include "gra/ImageIO.h"
#include "gra/PresSpaceImpl.h"
#include "gra/WinImages.h"
#include "gui/Native.h"
#include "gui/PlainWidget.h"

namespace rt {

namespace {
class StaticWidget : public detail::PlainWidget {
public:
    StaticWidget(XbpStatic* part, QWidget* parent) : PlainWidget(parent), m_part(part) {}

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        m_part->paintStatic({p, rect()});
        detail::PartAccess::paintLayer(m_part, p);
        m_part->paintWindowless({p, e->rect()});
    }

private:
    XbpStatic* m_part;
};

// Lines of a caption: CR, LF and CR LF all break.
QString captionText(const Value& caption)
{
    QString s = detail::QText(caption.isText() ? caption.text() : "");
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

// The font a static's text is drawn in: its own, else `inherited` (its
// widget's, or for a windowless static its host's).
QFont TextFont(const XbpWindow& part, const QFont& inherited)
{
    const Value& own = detail::PartAccess::ownFont(part);
    return own.isText() && !own.text().empty() ? QFontFromCompound(own.text(), QApplication::font()) : inherited;
}

// How a caption is laid out: a text static reads "&" as a prefix, as in
// every caption of the platform's text statics ("&&" shows one "&", "&x" an
// underlined x), and with word break breaks its lines at blanks.
int TextFlags(int type, int options)
{
    int flags = type == XBPSTATIC_TYPE_TEXT ? Qt::TextShowMnemonic : 0;
    if (options & XBPSTATIC_TEXT_WORDBREAK) flags |= Qt::TextWordWrap;
    return flags;
}

constexpr int kUnbounded = 32767;

// A static's text as drawn in `width`, in its face's symbols; with
// `breakWords` and word break on, a word too long for a line breaks at its end.
QString ShownText(const XbpStatic& s, bool breakWords, int options, const QFont& font, int width)
{
    QString text =
        SymbolText(ParseCompoundName(s.effectiveFontName()).value_or(CompoundFont{}).face, captionText(s.caption));
    return breakWords && (options & XBPSTATIC_TEXT_WORDBREAK) ? detail::BreakLongWords(text, QFontMetrics(font), width)
                                                              : text;
}

void outline(QPainter& p, QRect r, const QBrush& brush, int width)
{
    for (int i = 0; i < width && r.width() > 0 && r.height() > 0; ++i, r.adjust(1, 1, -1, -1)) {
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), brush);
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), brush);
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), brush);
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), brush);
    }
}
}  // namespace

std::string ShownAsIs(std::string_view text)
{
    std::string shown;
    for (char c : text) shown += c == '&' ? std::string_view("&&") : std::string_view(&c, 1);
    return shown;
}

detail::WidgetRef XbpStatic::createWidget(detail::WidgetRef parentWidget)
{
    // Painted by a parent static, whose widget holds it.
    if (windowless && dynamic_cast<StaticWidget*>(parentWidget.widget)) return nullptr;
    auto* w = new StaticWidget(this, parentWidget);
    w->setAttribute(Qt::WA_TransparentForMouseEvents, pointerThrough);
    return w;
}

bool XbpStatic::paintedByParent() const { return status() == XBP_STAT_CREATE && !detail::WidgetOf(this); }

void XbpStatic::refreshOnParent(bool now, bool shown)
{
    auto par = setParent();
    QWidget* host = par ? detail::ContainerOf(par.get()) : nullptr;
    if (!host) return;
    QRect where(m_placedAt.x, m_placedAt.y, m_placedSize.w, m_placedSize.h);
    if (shown) {
        const int top = containerHeight() - m_pos.y - m_size.h;
        m_placedAt = {m_pos.x, top};
        m_placedSize = {std::max(m_size.w, 0), std::max(m_size.h, 0)};
        where |= QRect(m_placedAt.x, m_placedAt.y, m_placedSize.w, m_placedSize.h);
    } else {
        m_placedSize = {};
    }
    if (where.isEmpty()) return;
    if (now && host->isVisible())
        host->repaint(where);
    else
        host->update(where);
}

void XbpStatic::paintWindowless(const detail::PaintArea& area)
{
    for (const PartRef& child : childList()) {
        auto* s = dynamic_cast<XbpStatic*>(child.get());
        if (!s || !s->shownFlag() || !s->paintedByParent()) continue;
        const QRect r(s->m_placedAt.x, s->m_placedAt.y, s->m_placedSize.w, s->m_placedSize.h);
        if (!r.intersects(area.rect)) continue;
        QPainter& p = area.painter;
        p.save();
        p.translate(r.topLeft());
        p.setClipRect(QRect(QPoint(0, 0), r.size()), Qt::IntersectClip);
        p.setFont(TextFont(*s, p.font()));
        s->paintStatic({p, QRect(QPoint(0, 0), r.size())});
        detail::PartAccess::paintLayer(s, p);
        p.restore();
    }
}

void XbpStatic::applyGeometry()
{
    if (!paintedByParent()) return XbpWindow::applyGeometry();
    if (!m_creating) refreshOnParent(false, shownFlag());
}

void XbpStatic::applyLook()
{
    if (!paintedByParent()) return XbpWindow::applyLook();
    // A colour given after create shows at once, as on a window of its own.
    if (!m_creating) refreshOnParent(true, shownFlag());
}

bool XbpStatic::doShow()
{
    const bool done = XbpWindow::doShow();
    if (paintedByParent()) refreshOnParent(false, true);
    return done;
}

bool XbpStatic::doHide()
{
    const bool done = XbpWindow::doHide();
    if (paintedByParent()) refreshOnParent(false, false);
    return done;
}

void XbpStatic::doDestroy()
{
    if (paintedByParent()) refreshOnParent(false, false);
    XbpWindow::doDestroy();
    m_layer = Layer::Free;
}

bool XbpStatic::doInvalidateRect()
{
    if (!paintedByParent()) return XbpWindow::doInvalidateRect();
    refreshOnParent(false, shownFlag());
    return true;
}

int XbpStatic::defaultColorBG() const { return SYSCLR_FACE; }

PartRef XbpStatic::doCreate(const CreateArgs& args)
{
    if (status() != XBP_STAT_CREATE) {
        m_shownType = type;
        m_shownOptions = options;
        m_shownBreakWords = breakLongWords;
    }
    m_creating = true;
    auto r = XbpWindow::doCreate(args);
    m_creating = false;
    if (!r) return r;
    applyAutoSize();
    relayer();
    if (auto* par = dynamic_cast<XbpStatic*>(setParent().get())) par->relayer();
    return r;
}

// Group boxes, pictures, rectangles, frames and boxes (types 2 to 15) show
// shapes; a text, or a plain static, on a transparent background shows only
// its text (or nothing but what its children show).
bool XbpStatic::showsOnlyText() const
{
    return OnGui([this] {
        const bool shape = m_shownType >= XBPSTATIC_TYPE_GROUPBOX && m_shownType <= XBPSTATIC_TYPE_RECESSEDRECT;
        if (shape || effectiveColorBG() != kTransparent) return false;
        for (const PartRef& child : childList()) {
            auto* s = dynamic_cast<const XbpStatic*>(child.get());
            if (!s || !s->showsOnlyText()) return false;
        }
        return true;
    });
}

// A static the pointer goes through covers its whole parent (an angled
// text): it lies where its maker puts it, behind what is made after it.
XbpStatic::Layer XbpStatic::layer() const
{
    if (status() != XBP_STAT_CREATE || clipSiblings || pointerThrough) return Layer::Free;
    return showsOnlyText() ? Layer::Text : Layer::Shape;
}

void XbpStatic::relayer()
{
    const Layer now = layer();
    if (now == m_layer) return;
    m_layer = now;
    keepLayer(true);
    // A static that holds nothing but texts is a text itself.
    if (auto* par = dynamic_cast<XbpStatic*>(setParent().get())) par->relayer();
}

// Only this static's widget moves, and only past siblings of the other layer,
// so a static that is in its place costs one look at its siblings.
void XbpStatic::keepLayer(bool changed)
{
    QWidget* w = detail::WidgetOf(this);
    const PartRef par = setParent();
    if (!w || w->isWindow() || m_layer == Layer::Free || !par) return;
    const Layer other = m_layer == Layer::Text ? Layer::Shape : Layer::Text;
    std::vector<QWidget*> others;
    for (const PartRef& sibling : par->childList()) {
        auto* s = dynamic_cast<XbpStatic*>(sibling.get());
        QWidget* sw = s && s->m_layer == other ? detail::WidgetOf(s) : nullptr;
        if (sw && sw->parentWidget() == w->parentWidget()) others.push_back(sw);
    }
    if (others.empty()) return;
    // A text that became one as it was made (a shape until it took its
    // transparent colour) lies in front, as a new part does.
    if (m_layer == Layer::Text && changed && par->childList().back().get() == this) return w->raise();
    auto isOther = [&](QObject* o) { return std::find(others.begin(), others.end(), o) != others.end(); };
    const QObjectList order = w->parentWidget()->children();  // the bottom first
    const auto at = order.indexOf(w);
    if (m_layer == Layer::Shape) {
        for (qsizetype i = 0; i < at; ++i)
            if (isOther(order[i])) return w->stackUnder(static_cast<QWidget*>(order[i]));
        return;
    }
    for (qsizetype i = order.size() - 1; i > at; --i) {
        if (!isOther(order[i])) continue;
        for (qsizetype j = i + 1; j < order.size(); ++j)
            if (auto* next = qobject_cast<QWidget*>(order[j])) return w->stackUnder(next);
        return w->raise();
    }
}

bool XbpStatic::doToFront()
{
    const bool done = XbpWindow::doToFront();
    keepLayer(false);
    return done;
}

bool XbpStatic::doToBack()
{
    const bool done = XbpWindow::doToBack();
    keepLayer(false);
    return done;
}

Value XbpStatic::doSetColorBG(const Value& color)
{
    Value old = XbpWindow::doSetColorBG(color);
    if (!color.isNil()) relayer();
    return old;
}

bool XbpStatic::setCaption(const Value& newCaption)
{
    return OnGui([&] {
        caption = newCaption;
        applyAutoSize();
        repaintNow();
        return true;
    });
}

void XbpStatic::applyAutoSize()
{
    if (!autoSize || status() != XBP_STAT_CREATE) return;
    Size s = captionSize();
    if (s.w > 0 && s.h > 0) setSize(s);
}

Size XbpStatic::captionSize() const
{
    return OnGui([&]() -> Size {
        switch (type) {
        case XBPSTATIC_TYPE_ICON:
        case XBPSTATIC_TYPE_SYSICON:
            return {32, 32};
        case XBPSTATIC_TYPE_BITMAP: {
            QImage img = ImageOfBitmapValue(caption);
            return {img.width(), img.height()};
        }
        default: return textBox(kUnbounded);
        }
    });
}

Size XbpStatic::shownCaptionSize() const
{
    return OnGui([&] {
        if (m_shownType != XBPSTATIC_TYPE_TEXT || !(m_shownOptions & XBPSTATIC_TEXT_WORDBREAK)) return captionSize();
        return textBox(std::max(m_size.w, 0));
    });
}

Size XbpStatic::textBox(int width) const
{
    QFont font;
    if (QWidget* w = detail::WidgetOf(this))
        font = w->font();
    else if (QWidget* host = paintedByParent() ? detail::ContainerOf(setParent().get()) : nullptr)
        font = TextFont(*this, host->font());
    const int options = width < kUnbounded ? m_shownOptions : 0;
    const int flags = Qt::AlignLeft | Qt::AlignTop | TextFlags(type, options);
    const QRect r = QFontMetrics(font).boundingRect(QRect(0, 0, width, kUnbounded), flags,
                                                    ShownText(*this, m_shownBreakWords, options, font, width));
    return {r.width(), r.height()};
}

void XbpStatic::paintStatic(const detail::PaintArea& area)
{
    QPainter& p = area.painter;
    const QRect& r = area.rect;
    const int type = m_shownType, options = m_shownOptions;
    const int bg = effectiveColorBG();
    const int fg = effectiveColorFG();
    const bool thick = options & XBPSTATIC_FRAMETHICK;
    auto fillBackground = [&] {
        if (bg != kTransparent) p.fillRect(r, QtColor(bg));
    };
    QBrush halftone(QtColor(fg), Qt::Dense4Pattern);

    switch (type) {
    case XBPSTATIC_TYPE_TEXT: {
        fillBackground();
        int flags = TextFlags(type, options);
        int h = options & 3;
        flags |= h == XBPSTATIC_TEXT_CENTER ? Qt::AlignHCenter : h == XBPSTATIC_TEXT_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
        flags |= options & XBPSTATIC_TEXT_VCENTER ? Qt::AlignVCenter : Qt::AlignTop;
        p.setPen(QtColor(fg));
        p.drawText(r, flags, ShownText(*this, m_shownBreakWords, options, p.font(), r.width()));
        break;
    }
    case XBPSTATIC_TYPE_GROUPBOX: {
        fillBackground();
        QFontMetrics fm(p.font());
        int top = fm.height() / 2;
        QRect box = r.adjusted(0, top, -1, -1);
        PaintEtched(p, box);
        QString text = captionText(caption);
        if (!text.isEmpty()) {
            // A title longer than the box is cut short inside it, keeping the frame's corner.
            const int room = std::max(0, r.width() - 16);
            if (fm.horizontalAdvance(text) + 4 > room) text = fm.elidedText(text, Qt::ElideRight, std::max(0, room - 4));
            QRect tr(8, 0, std::min(fm.horizontalAdvance(text) + 4, room), fm.height());
            if (bg != kTransparent) p.fillRect(tr, QtColor(bg));
            else p.fillRect(tr, QtColor(SYSCLR_FACE));
            p.setPen(QtColor(fg));
            p.drawText(tr, Qt::AlignCenter, text);
        }
        break;
    }
    case XBPSTATIC_TYPE_ICON:
    case XBPSTATIC_TYPE_SYSICON: {
        fillBackground();
        int side = std::min(r.width(), r.height());
        QImage img;
        int n = caption.toInt();
        if (type == XBPSTATIC_TYPE_SYSICON)
            img = SysIconImage(n);
        else if (IsIconHandle(WinHandle(n)))
            img = HandleImage(WinHandle(n));  // an icon loaded at run time
        else
            img = IconImage(n, side > 0 ? side : 32);
        if (!img.isNull()) p.drawImage(QRect(0, 0, side, side), img);
        break;
    }
    case XBPSTATIC_TYPE_BITMAP: {
        fillBackground();
        if (auto bitmap = caption.as<XbpBitmap>()) {
            DrawDisplayImage(p, QPoint(0, r.height() - BitmapImage(*bitmap).height()), *bitmap);
            break;
        }
        const bool handle = caption.isNumber() && IsBitmapHandle(WinHandle(caption.toInt()));
        QImage img = handle ? HandleImage(WinHandle(caption.toInt())) : ImageOfBitmapValue(caption);
        // On a transparent static a bitmap resource's background colour, its
        // bottom-left pixel, lets the parent show through (a bitmap object
        // says so itself, by its transparentClr).
        if (bg == kTransparent && caption.isNumber() && !handle && !img.isNull())
            img = ClearColor(img, img.pixel(0, img.height() - 1));
        if (!img.isNull()) p.drawImage(QPoint(0, r.height() - img.height()), img);
        break;
    }
    case XBPSTATIC_TYPE_FGNDRECT: p.fillRect(r, QtColor(fg)); break;
    case XBPSTATIC_TYPE_BGNDRECT: fillBackground(); break;
    case XBPSTATIC_TYPE_FGNDFRAME: outline(p, r, QtColor(fg), thick ? 2 : 1); break;
    case XBPSTATIC_TYPE_BGNDFRAME:
        if (bg != kTransparent) outline(p, r, QtColor(bg), thick ? 2 : 1);
        break;
    case XBPSTATIC_TYPE_HALFTONERECT: p.fillRect(r, halftone); break;
    case XBPSTATIC_TYPE_HALFTONEFRAME: outline(p, r, halftone, thick ? 2 : 1); break;
    case XBPSTATIC_TYPE_RAISEDBOX:
    case XBPSTATIC_TYPE_RAISEDRECT:
    case XBPSTATIC_TYPE_RECESSEDBOX:
    case XBPSTATIC_TYPE_RECESSEDRECT: {
        const bool box = type == XBPSTATIC_TYPE_RAISEDBOX || type == XBPSTATIC_TYPE_RECESSEDBOX;
        const bool raised = type == XBPSTATIC_TYPE_RAISEDBOX || type == XBPSTATIC_TYPE_RAISEDRECT;
        if (box) fillBackground();
        PaintEdge(p, r, raised ? Relief::Raised : Relief::Recessed, thick);
        break;
    }
    default: fillBackground(); break;
    }
}

}  // namespace rt
