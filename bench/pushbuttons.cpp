// Push buttons: filling a window with 100 three-caption buttons (text,
// bitmap and icon) until they are painted, and painting that window again;
// beside each, its yardstick: 100 Qt push buttons with an icon, made and
// painted the same way in a plain Qt window. On an X server each window is
// filled with the pointer over it, as a user's click fills one: a widget
// shown under the pointer makes Qt ask the server where the pointer is.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>
#include <string>
#include <vector>

#include "BenchRuntime.h"
#include "buttons/KvPushButton.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"

using namespace rt;

namespace {
std::shared_ptr<XbpDialog> g_window;
QWidget* g_qtWindow = nullptr;

// Counts the paint events Qt delivers, to every widget of the program.
class PaintCounter : public QObject {
public:
    long paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};
PaintCounter* g_counter = nullptr;

void EnsureRuntime()
{
    if (!kvbench::StartRuntime("bench_pushbuttons", kvbench::Resources::Registered)) return;
    g_window = std::make_shared<XbpDialog>();
    g_window->create(AppDesktop(), {}, Point{0, 0}, Size{780, 600});
    g_qtWindow = new QWidget;
    g_qtWindow->resize(772, 540);
    // Apart from the other window (bottom left), so that each can have the pointer.
    g_qtWindow->move(500, 0);
    g_qtWindow->show();
    g_counter = new PaintCounter;
    qApp->installEventFilter(g_counter);
    QCoreApplication::processEvents();
}

// Moves the pointer over the window at a point only it covers and lets the
// motion arrive there.
void PointerOver(QWidget* window)
{
    const QPoint at = window->mapToGlobal(QPoint(window->width() / 2, window->height() - 40));
    QCursor::setPos(at);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The runtime's window: the shown window that is not the yardstick's.
QWidget* RuntimeWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != g_qtWindow && w->isVisible() && w->width() >= 700) return w;
    return nullptr;
}

// Lets Qt paint what waits to be painted, as the event loop does; answers
// the paint events delivered meanwhile.
long PaintPending()
{
    const long before = g_counter->paints;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return g_counter->paints - before;
}

// Ten rows of ten buttons of 76 by 50.
std::vector<kv::KvPushButtonRef> Fill(const PartRef& area)
{
    std::vector<kv::KvPushButtonRef> buttons;
    buttons.reserve(100);
    for (int i = 0; i < 100; ++i) {
        auto b = rt::New<kv::KvPushButton>();
        b->type = i % 2 ? KV_3D : KV_FLYOVER;
        b->caption = "Button " + std::to_string(i);
        b->captionPos = Value::list({4, 30});
        b->captionSize = Value::list({68, 15});
        b->Bitmap = BITMAP_TREE;
        b->bitmapPos = Value::list({5, 5});
        b->Icon = ICON_FOLDER;
        b->iconPos = Value::list({40, 5});
        b->iconSize = Value::list({20, 20});
        b->create(area, {}, Point{(i % 10) * 77, (i / 10) * 52}, Size{76, 50});
        buttons.push_back(b);
    }
    return buttons;
}

// The same grid of Qt push buttons, each with a text and an icon.
std::vector<QPushButton*> FillQt()
{
    static const QIcon icon = [] {
        QPixmap pm(20, 20);
        pm.fill(Qt::yellow);
        QPainter(&pm).drawRect(2, 2, 15, 15);
        return QIcon(pm);
    }();
    std::vector<QPushButton*> buttons;
    buttons.reserve(100);
    for (int i = 0; i < 100; ++i) {
        auto* b = new QPushButton(icon, QString("Button %1").arg(i), g_qtWindow);
        b->setGeometry((i % 10) * 77, (i / 10) * 52, 76, 50);
        b->show();
        buttons.push_back(b);
    }
    return buttons;
}

int CountParts(const PartRef& part)
{
    int n = 0;
    for (const auto& child : part->childList()) n += 1 + CountParts(child);
    return n;
}

bool Painted(benchmark::State& state, long paints)
{
    if (paints > 0) return true;
    state.SkipWithError("nothing was painted");
    return false;
}

void CreateHundredButtons(benchmark::State& state)
{
    EnsureRuntime();
    if (QWidget* w = RuntimeWindow()) PointerOver(w);
    auto area = g_window->drawingArea();
    int parts = 0;
    long paints = 0;
    for (auto _ : state) {
        auto buttons = Fill(area);
        paints = PaintPending();
        state.PauseTiming();
        parts = CountParts(area);
        for (auto& b : buttons) b->destroy();
        PaintPending();
        state.ResumeTiming();
        if (!Painted(state, paints)) break;
    }
    state.counters["parts"] = parts;
    state.counters["parts_per_button"] = parts / 100.0;
    state.counters["paint_events"] = double(paints);
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(CreateHundredButtons)->Unit(benchmark::kMillisecond);

void QtCreateHundredButtons(benchmark::State& state)
{
    EnsureRuntime();
    PointerOver(g_qtWindow);
    long paints = 0;
    for (auto _ : state) {
        auto buttons = FillQt();
        paints = PaintPending();
        state.PauseTiming();
        for (auto* b : buttons) delete b;
        PaintPending();
        state.ResumeTiming();
        if (!Painted(state, paints)) break;
    }
    state.counters["paint_events"] = double(paints);
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(QtCreateHundredButtons)->Unit(benchmark::kMillisecond);

void RepaintHundredButtons(benchmark::State& state)
{
    EnsureRuntime();
    auto area = g_window->drawingArea();
    auto buttons = Fill(area);
    PaintPending();
    int colour = GRA_CLR_PALEGRAY;
    long paints = 0;
    for (auto _ : state) {
        // A new background paints the window and everything on it at once.
        colour = colour == GRA_CLR_PALEGRAY ? GRA_CLR_WHITE : GRA_CLR_PALEGRAY;
        const long before = g_counter->paints;
        area->setColorBG(colour);
        PaintPending();
        paints = g_counter->paints - before;
        if (!Painted(state, paints)) break;
    }
    state.counters["parts"] = CountParts(area);
    state.counters["paint_events"] = double(paints);
    for (auto& b : buttons) b->destroy();
    PaintPending();
}
BENCHMARK(RepaintHundredButtons)->Unit(benchmark::kMillisecond);

void QtRepaintHundredButtons(benchmark::State& state)
{
    EnsureRuntime();
    auto buttons = FillQt();
    PaintPending();
    long paints = 0;
    for (auto _ : state) {
        g_qtWindow->update();
        paints = PaintPending();
        if (!Painted(state, paints)) break;
    }
    state.counters["paint_events"] = double(paints);
    for (auto* b : buttons) delete b;
    PaintPending();
}
BENCHMARK(QtRepaintHundredButtons)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
