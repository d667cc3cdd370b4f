#include "gui/XbpMenu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "gra/QtText.h"
#include "gui/XbpDialog.h"
#include "gui/Native.h"

namespace rt {

std::string XbpMenu::mnemonicText(const std::string& caption)
{
    std::string out;
    for (char c : caption) {
        if (c == '~') out += '&';
        else if (c == '&') out += "&&";
        else out += c;
    }
    return out;
}

namespace {
// A letter that marks several items of a menu moves the highlight to the next
// of them, as the arrow keys do: a submenu opens only on Enter or Right, so
// every item stays in reach of its letter. A letter of one item chooses it.
class Menu : public QMenu {
protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        const QAction* target = nextOfShared(e);
        if (!target) return QMenu::keyPressEvent(e);
        for (qsizetype i = 0; i <= actions().size() && activeAction() != target; ++i) {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QMenu::keyPressEvent(&down);
        }
    }

private:
    // The item after the highlighted one whose letter is the key, when more than one has it.
    const QAction* nextOfShared(const QKeyEvent* e) const
    {
        if (e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier) || e->text().size() != 1) return nullptr;
        const int key = e->text().at(0).toUpper().unicode();
        std::vector<const QAction*> marked;
        for (const QAction* a : actions()) {
            const QKeySequence letter = QKeySequence::mnemonic(a->text());  // with Alt
            if (a->isVisible() && a->isEnabled() && !a->isSeparator() && !letter.isEmpty() && letter[0].key() == key)
                marked.push_back(a);
        }
        if (marked.size() < 2) return nullptr;
        const auto all = actions();
        const qsizetype from = all.indexOf(activeAction());
        for (qsizetype i = 1; i <= all.size(); ++i) {
            const QAction* a = all[(from + i + all.size()) % all.size()];
            if (std::find(marked.begin(), marked.end(), a) != marked.end()) return a;
        }
        return nullptr;
    }
};

// The bar takes the keys while the user walks it and hands them back when it
// is left with Esc. A menu that closed otherwise (its window minimised) left
// the bar holding them with nothing highlighted, where every key, Esc
// included, went nowhere: they go back to where they were.
class Bar : public QMenuBar {
public:
    explicit Bar(QWidget* parent) : QMenuBar(parent), m_clicks(this)
    {
        QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            if (now == this && old && old != this && old->window() == window()) m_before = old;
            if (now == this)
                qApp->installEventFilter(&m_clicks);
            else if (old == this)
                qApp->removeEventFilter(&m_clicks);
        });
    }

    ~Bar() override
    {
        QObject::disconnect(qApp, nullptr, this, nullptr);
        qApp->removeEventFilter(&m_clicks);
    }

    // After one of its menus closed: the keys go to the bar while it still
    // shows a highlight, else back to where they were.
    void menuClosed()
    {
        QTimer::singleShot(0, this, [this] { settleKeys(); });
    }

protected:
    // Left or Right in a menu opened by a click or F10, or the pointer sliding
    // on from an open menu, puts the highlight on a command of the bar
    // ("~Quit") and closes the menu, yet the keys stayed with the window's
    // part: the next Esc reached the window's loop and ended the program.
    void keyPressEvent(QKeyEvent* e) override
    {
        QMenuBar::keyPressEvent(e);
        settleKeys();
    }
    // The pointer leaving takes the highlight off a command of the bar.
    void leaveEvent(QEvent* e) override
    {
        QMenuBar::leaveEvent(e);
        settleKeys();
    }

private:
    void settleKeys()
    {
        if (QApplication::activePopupWidget()) return;
        if (!activeAction()) {
            giveKeysBack();
        } else if (!hasFocus() && window()->isActiveWindow()) {
            if (QWidget* fw = window()->focusWidget(); fw && fw != this) m_before = fw;
            setFocus(Qt::MenuBarFocusReason);
        }
    }

    void giveKeysBack()
    {
        // The window's own focus: it may no longer be the active one (minimised).
        if (window()->focusWidget() != this) return;
        if (m_before && m_before->window() == window() && m_before->isVisible() && m_before->isEnabled())
            m_before->setFocus(Qt::MenuBarFocusReason);
        else
            clearFocus();
    }

    // A click elsewhere leaves the bar as Esc does. The click itself gives the
    // focus to nobody when it lands on a window's background, so the bar kept
    // the keys and its highlight, and the next Esc went to it, not the window.
    class Clicks : public QObject {
    public:
        explicit Clicks(Bar* bar) : m_bar(bar) {}
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::MouseButtonPress && o->isWidgetType() && o != m_bar &&
                !m_bar->isAncestorOf(static_cast<QWidget*>(o)) && m_bar->hasFocus() && m_bar->activeAction() &&
                !QApplication::activePopupWidget()) {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(m_bar, &esc);
            }
            return false;
        }

    private:
        Bar* m_bar;
    };

    QPointer<QWidget> m_before;
    Clicks m_clicks;
};
}  // namespace

detail::WidgetRef XbpMenu::createWidget(detail::WidgetRef)
{
    auto* m = new Menu;
    m->setTitle(detail::QText(mnemonicText(title)));
    return m;
}

detail::WidgetRef XbpMenuBar::createWidget(detail::WidgetRef parentWidget) { return new Bar(parentWidget); }

PartRef XbpMenu::doCreate(const CreateArgs& args)
{
    auto r = XbpWindow::doCreate({args.parent, args.owner, Point{}, Size{}, args.presParams, false});
    for (int i = 0; i < int(m_items.size()); ++i) addNative(m_items[i], i + 1);
    return r;
}

void XbpMenuBar::attachTo(XbpDialog& dialog)
{
    XbpWindow::doCreate({dialog.self(), dialog.self(), Point{}, Size{}, {}, false});
    if (QWidget* w = detail::WidgetOf(this)) {
        // The bar lives on the frame, above the dialog's client area.
        w->setParent(detail::WidgetOf(&dialog));
        w->show();
    }
}

int XbpMenu::addItem(const Item& item)
{
    return OnGui([&] {
        m_items.push_back(item);
        if (status() == XBP_STAT_CREATE) addNative(item, int(m_items.size()));
        return int(m_items.size());
    });
}

void XbpMenu::addNative(const Item& item, int number)
{
    QWidget* w = detail::WidgetOf(this);
    if (!w) return;
    QAction* action = nullptr;
    auto* bar = qobject_cast<QMenuBar*>(w);
    auto* menu = qobject_cast<QMenu*>(w);
    if (item.style == StyleSeparator) {
        action = bar ? bar->addSeparator() : menu->addSeparator();
        return;
    }
    if (auto sub = item.caption.as<XbpMenu>()) {
        if (sub->status() != XBP_STAT_CREATE) sub->create(self());
        auto* subMenu = qobject_cast<QMenu*>(detail::WidgetOf(sub));
        if (!subMenu) return;
        action = bar ? bar->addMenu(subMenu) : menu->addMenu(subMenu);
        if (auto* own = dynamic_cast<Bar*>(bar))
            QObject::connect(subMenu, &QMenu::aboutToHide, own, [own] { own->menuClosed(); });
    } else {
        QString text = detail::QText(mnemonicText(item.caption.text()));
        action = bar ? bar->addAction(text) : menu->addAction(text);
        std::weak_ptr<XbpWindow> weak = self();
        QObject::connect(action, &QAction::triggered, [weak, number] {
            if (auto m = weak.lock()) detail::PostUserChoice(EVENT_MENUSELECT, number, m);
        });
    }
}

bool XbpMenu::popup(const PartRef& owner, Point pos)
{
    return OnGui([&] {
        auto* m = qobject_cast<QMenu*>(detail::WidgetOf(this));
        if (!m || !owner || !detail::WidgetOf(owner)) return false;
        QWidget* ow = detail::WidgetOf(owner);
        detail::NotePopup(m, owner.get());
        m->popup(ow->mapToGlobal(QPoint(pos.x, ow->height() - 1 - pos.y)));
        return true;
    });
}

bool XbpMenu::popUp(const PartRef& owner, Point pos, int defaultItem, int controlFlags)
{
    bool known = OnGui([&] {
        auto* m = qobject_cast<QMenu*>(detail::WidgetOf(this));
        if (!m) return false;
        m_defaultItem = defaultItem;
        m_popUpFlags = controlFlags;
        QList<QAction*> actions = m->actions();
        m->setDefaultAction(defaultItem >= 1 && defaultItem <= int(actions.size()) ? actions[defaultItem - 1]
                                                                                    : nullptr);
        return true;
    });
    return known && popup(owner, pos);
}

void XbpMenu::handleEvent(int nEvent, const Value& mp1, const Value& mp2)
{
    if (nEvent != EVENT_MENUSELECT) {
        XbpWindow::handleEvent(nEvent, mp1, mp2);
        return;
    }
    PartRef keep = self();
    int n = mp1.toInt();
    if (n < 1 || n > int(m_items.size())) return;
    Value block = m_items[n - 1].block;
    if (block.isBlock())
        block.eval({n, Value(), Value(keep)});
    else
        runCallback(itemSelected, n, mp2);
}

}  // namespace rt
