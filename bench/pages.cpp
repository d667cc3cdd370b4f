// The demonstration pages, as a user waits for them: a key press on the main
// window opens a page over it, and Esc closes it; each is timed from the key
// to the last change on the screen (Qt's paint and flush, the expose the
// window manager causes), wall and CPU time of the process. Beside each page,
// its yardstick, taking turns with it: a plain Qt dialog of the same size with
// as many widgets over the same sky, opened by a key on a plain Qt window
// with the sky and closed by Esc. Figures are medians of the turns; ratios
// are medians of the per-pair ratios. The first pair is reported apart
// (cold: the page's pictures and texts made for the first time).
//
// On an X server with a window manager (bench/README.md: bench/on-x.sh) this
// is what a user waits for. Headless, it is a paint into memory with no
// window manager.
//
// The second line per page is the older figure: one paint of the page's
// drawing area into memory, from the call that opens it. Last, every page
// opened and closed 100 times, with the resident memory left behind (target:
// under 2 MiB).
#include <benchmark/benchmark.h>

#include <QCursor>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BenchRuntime.h"
#include "ScreenPhases.h"
#include "gui/App.h"
#include "gui/Events.h"
#include "gui/ModalLoop.h"
#include "gui/XbpDialog.h"
#include "gui/XbpStatic.h"
#include "pages/Pages.h"
#include "shell/KvDemo.h"

using namespace rt;
using kvbench::PhaseFigures;

namespace {

struct PageCall {
    const char* name;
    std::function<bool()> open;
};
const std::vector<PageCall> kPages = {
    {"KvDemoGR", kvdemo::KvDemoGR}, {"TextPB", kvdemo::TextPB}, {"MultiTextPB", kvdemo::MultiTextPB},
    {"BitmapPB", kvdemo::BitmapPB}, {"TextST", kvdemo::TextST},
    {"KvTools", kvdemo::KvTools},   {"BitmapST", kvdemo::BitmapST},
    {"IconST", kvdemo::IconST},     {"SysIconST1", [] { return kvdemo::SysIconST(1); }},
    {"SysIconST2", [] { return kvdemo::SysIconST(2); }},
    {"DemoST12", [] { return kvdemo::DemoST(12); }},
    {"DemoST2", [] { return kvdemo::DemoST(2); }},
    {"FrameST", kvdemo::FrameST},
};

// The sky the main windows and the yardstick's dialogs show.
QImage SkyPicture()
{
    static const QImage sky(KV_SKY_PICTURE);
    return sky;
}

// The yardstick's main window: the demonstration's size, its sky stretched
// over it, beside the demonstration's on the screen (1920 by 1080: bench/on-x.sh).
class QtMainWindow : public QWidget {
public:
    QtMainWindow()
    {
        setWindowTitle("Plain Qt");
        setGeometry(1000, 40, 772, 570);
    }
    std::function<void()> onKey;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_sky.size() != size())
            m_sky = QPixmap::fromImage(SkyPicture().scaled(size(), Qt::KeepAspectRatioByExpanding));
        QPainter(this).drawPixmap(0, 0, m_sky);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_P && onKey) onKey();
    }

private:
    QPixmap m_sky;
};

// The yardstick's page: a dialog over the sky with `widgets` widgets, itself
// included, the others labels in a grid.
class QtPage : public QDialog {
public:
    QtPage(QWidget* owner, QSize size, int widgets) : QDialog(owner)
    {
        setWindowTitle("Plain Qt page");
        setGeometry(owner->x() + 19, owner->y() + 20, size.width(), size.height());
        m_sky = QPixmap::fromImage(SkyPicture().scaled(size, Qt::KeepAspectRatioByExpanding));
        const int columns = 8;
        for (int i = 0; i < widgets - 1; ++i) {
            auto* l = new QLabel(QString("Label %1").arg(i), this);
            l->setGeometry(8 + (i % columns) * (size.width() / columns), 8 + (i / columns) * 22,
                           size.width() / columns - 4, 20);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawPixmap(0, 0, m_sky); }

private:
    QPixmap m_sky;
};

std::shared_ptr<XbpDialog> g_main;
QtMainWindow* g_qtMain = nullptr;
kvbench::ScreenPhases* g_phases = nullptr;

QWidget* TopLevelOf(const std::shared_ptr<XbpDialog>& dialog)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QString::fromStdString(dialog->title)) return w;
    return nullptr;
}

// A shown window that is neither main window: the page.
QWidget* OpenPage(QWidget* ourMain)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != ourMain && w != g_qtMain && w->windowHandle() && w->windowHandle()->isExposed())
            return w;
    return nullptr;
}

QWidget* OurMainWidget()
{
    static QWidget* w = TopLevelOf(g_main);
    return w;
}

// Takes the runtime's events until `over` holds (a phase's end is noted by a Qt timer).
void RunUntil(const bool& over)
{
    RunEventLoop({.until = [&over](const LoopEvent&) { return over; }});
}

void EnsureRuntime()
{
    if (!kvbench::StartRuntime("bench_pages", kvbench::Resources::Registered)) return;
    setenv("KV_RUNTIME_FOLDER", KV_RUN_DIR "/runtime", 0);
    PublicSet("Kv_Debug", 0);
    g_main = kvdemo::MakeMainWindow();
    SetAppWindow(g_main);
    kvdemo::BuildMenuBar(g_main);
    kvdemo::BuildMainContent(g_main);
    // At the left of the screen, apart from the yardstick's; the pointer rests
    // over neither, so that neither window's turn moves it in or out of one.
    g_main->setPos(Point{20, AppDesktop()->currentSize().h - 640});
    QCursor::setPos(1900, 1060);
    SetAppFocus(g_main);
    g_main->show();
    g_qtMain = new QtMainWindow;
    g_qtMain->show();
    g_phases = new kvbench::ScreenPhases;
    // Both main windows shown and painted before anything is measured.
    bool over = false;
    g_phases->start([] { return OurMainWidget() && OurMainWidget()->windowHandle()->isExposed() &&
                                g_qtMain->windowHandle()->isExposed(); },
                    [&over](const PhaseFigures&) {
                        over = true;
                        PostAppEvent(EVENT_USER);  // wakes the loop to see it
                    });
    RunUntil(over);
}

struct OpenClose {
    PhaseFigures open, close;
    int widgets = 0;
    QSize size;
};

// A key on the main window opens the page; once it has settled, Esc on it closes it.
OpenClose OurPage(const PageCall& page)
{
    OpenClose r;
    bool over = false;
    QWidget* main = OurMainWidget();
    g_main->keyboard = [&](const Value& key, const Value&, XbpWindow*) {
        if (key.toInt() == 'p') page.open();
    };
    g_phases->start(
        [&] {
            QWidget* p = OpenPage(main);
            if (!p) return false;
            r.widgets = int(p->findChildren<QWidget*>().size()) + 1;
            r.size = p->size();
            return true;
        },
        [&](const PhaseFigures& opened) {
            r.open = opened;
            QWidget* p = OpenPage(main);
            g_phases->start([main] { return !OpenPage(main); },
                            [&](const PhaseFigures& closed) {
                                r.close = closed;
                                over = true;
                                PostAppEvent(EVENT_USER);  // wakes the loop to see it
                            });
            kvbench::PostKey(p, Qt::Key_Escape, QString(QChar(27)));
        });
    kvbench::PostKey(main, Qt::Key_P, "p");
    RunUntil(over);
    g_main->keyboard = nullptr;
    return r;
}

// The same with the yardstick: a key on the plain window opens its dialog.
OpenClose QtPageTurn(QSize size, int widgets)
{
    OpenClose r;
    bool over = false;
    QtPage* dialog = nullptr;
    g_qtMain->onKey = [&] {
        QtPage d(g_qtMain, size, widgets);
        dialog = &d;
        d.exec();
        dialog = nullptr;
    };
    auto shown = [&] { return dialog && dialog->windowHandle() && dialog->windowHandle()->isExposed(); };
    g_phases->start(shown, [&](const PhaseFigures& opened) {
        r.open = opened;
        g_phases->start([&] { return !dialog; },
                        [&](const PhaseFigures& closed) {
                            r.close = closed;
                            over = true;
                        });
        kvbench::PostKey(dialog, Qt::Key_Escape, QString(QChar(27)));
    });
    kvbench::PostKey(g_qtMain, Qt::Key_P, "p");
    while (!over) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    g_qtMain->onKey = nullptr;
    return r;
}

void SetFigures(benchmark::State& state, const char* what, const std::vector<double>& ours,
                const std::vector<double>& qt)
{
    state.counters[std::string(what)] = kvbench::Median(ours);
    state.counters[std::string("qt_") + what] = kvbench::Median(qt);
    state.counters[std::string(what) + "_x"] = kvbench::MedianRatio(ours, qt);
}

// Per page: the cold pair, then `range(1)` pairs taking turns.
void PageKeyToScreen(benchmark::State& state)
{
    EnsureRuntime();
    const PageCall& page = kPages[std::size_t(state.range(0))];
    state.SetLabel(page.name);
    for (auto _ : state) {
        const OpenClose cold = OurPage(page);
        const OpenClose qtCold = QtPageTurn(cold.size, cold.widgets);
        struct Series {
            std::vector<double> cpu, wall, faults, waits;
            void add(const PhaseFigures& f)
            {
                cpu.push_back(f.cpuMs);
                wall.push_back(f.wallMs);
                faults.push_back(double(f.faults));
                waits.push_back(double(f.waits));
            }
        } open, close, qtOpen, qtClose;
        for (int i = 0; i < state.range(1); ++i) {
            const OpenClose ours = OurPage(page), qt = QtPageTurn(cold.size, cold.widgets);
            open.add(ours.open);
            close.add(ours.close);
            qtOpen.add(qt.open);
            qtClose.add(qt.close);
        }
        state.counters["widgets"] = cold.widgets;
        state.counters["cold_cpu"] = cold.open.cpuMs;
        state.counters["qt_cold_cpu"] = qtCold.open.cpuMs;
        SetFigures(state, "open_cpu", open.cpu, qtOpen.cpu);
        SetFigures(state, "open_wall", open.wall, qtOpen.wall);
        SetFigures(state, "open_faults", open.faults, qtOpen.faults);
        SetFigures(state, "open_waits", open.waits, qtOpen.waits);
        SetFigures(state, "close_cpu", close.cpu, qtClose.cpu);
        SetFigures(state, "close_wall", close.wall, qtClose.wall);
        SetFigures(state, "close_faults", close.faults, qtClose.faults);
        SetFigures(state, "close_waits", close.waits, qtClose.waits);
    }
}
BENCHMARK(PageKeyToScreen)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(kPages.size()) - 1, 1), {15}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Opens the page; once its loop runs, paints it into memory, notes the time and closes it.
double OpenPaintClose(const PageCall& page)
{
    using Clock = std::chrono::steady_clock;
    auto probe = std::make_shared<XbpStatic>();
    probe->create(g_main->drawingArea(), {}, Point{0, 0}, Size{1, 1});
    Clock::time_point t0, painted;
    probe->activate = [&](const Value&, const Value&, XbpWindow*) {
        auto dlg = std::dynamic_pointer_cast<XbpDialog>(AppDesktop()->childList().back());
        kvbench::PaintOnce(dlg->drawingArea());
        painted = Clock::now();
        PostAppEvent(EVENT_CLOSE, {}, {}, dlg);
    };
    PostAppEvent(EVENT_ACTIVATE, {}, {}, probe);
    t0 = Clock::now();
    page.open();
    probe->destroy();
    return std::chrono::duration<double>(painted - t0).count();
}

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

void PageToPainted(benchmark::State& state)
{
    EnsureRuntime();
    const PageCall& page = kPages[std::size_t(state.range(0))];
    state.SetLabel(page.name);
    OpenPaintClose(page);  // fonts and pictures settle
    for (auto _ : state) state.SetIterationTime(OpenPaintClose(page));
}
BENCHMARK(PageToPainted)->DenseRange(0, int(kPages.size()) - 1)->UseManualTime()->Unit(benchmark::kMillisecond);

void EveryPage100Times(benchmark::State& state)
{
    EnsureRuntime();
    for (const auto& page : kPages) OpenPaintClose(page);
    const long before = ResidentKiB();
    for (auto _ : state)
        for (int round = 0; round < 100; ++round)
            for (const auto& page : kPages) OpenPaintClose(page);
    state.counters["rss_growth_KiB"] = double(ResidentKiB() - before);
}
BENCHMARK(EveryPage100Times)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
