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
// PageColdOpen measures that first open fairly: each sample is a process of
// its own that shows both main windows and opens one page, in turns with a
// process that opens the yardstick's dialog instead. That dialog does the
// first-time work the page did, as a plain Qt program would: a process that
// opened the page first tells which pictures it decoded and which fonts it
// used that the main window had not (bench_pages --cold-child ...).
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
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BenchRuntime.h"
#include "ScreenPhases.h"
#include "gui/App.h"
#include "gui/Events.h"
#include "gui/ModalLoop.h"
#include "gui/XbpDialog.h"
#include "gra/ImageCache.h"
#include "gra/Resources.h"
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

// What a page did for the first time as it opened: the pictures it decoded
// (by the keys the runtime keeps them under) and the fonts its parts use that
// the main window does not.
struct FirstTimeWork {
    QSize size;
    int widgets = 0;
    std::vector<QString> fonts;
    std::vector<ImageKey> pictures;
};

void WriteWork(const FirstTimeWork& w, const std::string& file)
{
    std::ofstream out(file);
    out << "size " << w.size.width() << ' ' << w.size.height() << "\nwidgets " << w.widgets << '\n';
    for (const QString& f : w.fonts) out << "font " << f.toStdString() << '\n';
    for (const ImageKey& k : w.pictures)
        out << "picture " << int(k.as) << ' ' << k.id << ' ' << k.w << ' ' << k.h << ' ' << k.path << '\n';
}

FirstTimeWork ReadWork(const std::string& file)
{
    FirstTimeWork w;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string what;
        words >> what;
        if (what == "size") {
            int width = 0, height = 0;
            words >> width >> height;
            w.size = QSize(width, height);
        } else if (what == "widgets") {
            words >> w.widgets;
        } else if (what == "font") {
            w.fonts.push_back(QString::fromStdString(line.substr(5)));
        } else if (what == "picture") {
            ImageKey k;
            int as = 0;
            words >> as >> k.id >> k.w >> k.h;
            k.as = DecodeAs(as);
            std::getline(words >> std::ws, k.path);
            w.pictures.push_back(k);
        }
    }
    return w;
}

// The pictures as a plain Qt program gets them: Qt's readers on the same
// bytes, an icon read once and scaled to each size asked for.
std::vector<QImage> DecodeLikeQt(const std::vector<ImageKey>& keys)
{
    std::vector<QImage> out;
    std::map<int, QImage> icons;
    auto bytes = [](int id, ResourceKind kind) {
        const ResourceEntry* e = FindResource(id, kind);
        return e ? QByteArray::fromRawData(reinterpret_cast<const char*>(e->data), qsizetype(e->size)) : QByteArray();
    };
    for (const ImageKey& k : keys) {
        if (k.as == DecodeAs::IconSet) continue;  // read with the icon's first size
        QImage img;
        if (!k.path.empty()) {
            img = QImage(QString::fromStdString(k.path));
        } else if (k.as == DecodeAs::Icon) {
            auto it = icons.find(k.id);
            if (it == icons.end()) it = icons.emplace(k.id, QImage::fromData(bytes(k.id, ResourceKind::Icon))).first;
            img = it->second;
        } else {
            img = QImage::fromData(bytes(k.id, k.as == DecodeAs::SysIcon ? ResourceKind::SysIcon : ResourceKind::Bitmap));
        }
        if (!img.isNull() && k.w > 0 && k.h > 0) img = img.scaled(k.w, k.h);
        out.push_back(img);
    }
    return out;
}

// The yardstick's page: a dialog over the sky with `widgets` widgets, itself
// included, the others labels in a grid; given the first-time work of a
// page, its first labels show those pictures and use those fonts.
class QtPage : public QDialog {
public:
    QtPage(QWidget* owner, QSize size, int widgets, const FirstTimeWork* work = nullptr) : QDialog(owner)
    {
        setWindowTitle("Plain Qt page");
        setGeometry(owner->x() + 19, owner->y() + 20, size.width(), size.height());
        m_sky = QPixmap::fromImage(SkyPicture().scaled(size, Qt::KeepAspectRatioByExpanding));
        const std::vector<QImage> pictures = work ? DecodeLikeQt(work->pictures) : std::vector<QImage>();
        const int columns = 8;
        for (int i = 0; i < std::max<int>(widgets - 1, int(pictures.size()) + (work ? int(work->fonts.size()) : 0));
             ++i) {
            auto* l = new QLabel(QString("Label %1").arg(i), this);
            l->setGeometry(8 + (i % columns) * (size.width() / columns), 8 + (i / columns) * 22,
                           size.width() / columns - 4, 20);
            const std::size_t n = std::size_t(i);
            if (n < pictures.size()) {
                l->setPixmap(QPixmap::fromImage(pictures[n]));
            } else if (work && n - pictures.size() < work->fonts.size()) {
                QFont f;
                f.fromString(work->fonts[n - pictures.size()]);
                l->setFont(f);
            }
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

// A key on the main window opens the page; once it has settled, Esc on it
// closes it. `seen` is shown the page once it is open.
OpenClose OurPage(const PageCall& page, const std::function<void(QWidget*)>& seen = {})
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
            if (seen) seen(p);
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
OpenClose QtPageTurn(QSize size, int widgets, const FirstTimeWork* work = nullptr)
{
    OpenClose r;
    bool over = false;
    QtPage* dialog = nullptr;
    g_qtMain->onKey = [&] {
        QtPage d(g_qtMain, size, widgets, work);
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

// The fonts the parts in and under `top` use.
std::set<QString> FontsUnder(QWidget* top)
{
    std::set<QString> fonts{top->font().toString()};
    for (QWidget* w : top->findChildren<QWidget*>()) fonts.insert(w->font().toString());
    return fonts;
}

// One sample in a process of its own (see the top): "describe PAGE FILE"
// writes the page's first-time work to FILE; "ours PAGE" and "qt FILE" print
// the CPU and wall milliseconds of the first open.
int ColdChild(const std::vector<std::string>& args)
{
    if (args.size() != (!args.empty() && args[0] == "describe" ? 3u : 2u)) return 2;
    EnsureRuntime();
    OpenClose r;
    if (args[0] == "describe" || args[0] == "ours") {
        const PageCall& page = kPages.at(std::size_t(std::stoi(args[1])));
        if (args[0] == "ours") {
            r = OurPage(page);
        } else {
            FirstTimeWork work;
            const std::vector<ImageKey> before = CachedImageKeys();
            const std::set<QString> mainFonts = FontsUnder(OurMainWidget());
            r = OurPage(page, [&](QWidget* p) {
                for (const QString& f : FontsUnder(p))
                    if (!mainFonts.count(f)) work.fonts.push_back(f);
            });
            for (const ImageKey& k : CachedImageKeys())
                if (std::find(before.begin(), before.end(), k) == before.end()) work.pictures.push_back(k);
            work.size = r.size;
            work.widgets = r.widgets;
            WriteWork(work, args[2]);
        }
    } else if (args[0] == "qt") {
        const FirstTimeWork work = ReadWork(args[1]);
        r = QtPageTurn(work.size, work.widgets, &work);
    } else {
        return 2;
    }
    std::printf("%f %f\n", r.open.cpuMs, r.open.wallMs);
    return 0;
}

// Runs this program with "--cold-child ARGS"; what it printed, or nothing when it failed.
std::string RunColdChild(const std::vector<std::string>& args)
{
    std::vector<std::string> words{"/proc/self/exe", "--cold-child"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, std::size_t(n));
    close(out[0]);
    int status = 0;
    if (failed || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return text;
}

// Per page: its first-time work found once, then `range(1)` pairs of fresh
// processes taking turns, the order changing every pair.
void PageColdOpen(benchmark::State& state)
{
    const std::size_t index = std::size_t(state.range(0));
    state.SetLabel(kPages[index].name);
    char folder[] = "/tmp/kvbench-cold-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no folder for the page's description");
        return;
    }
    const std::string work = std::string(folder) + "/work";
    for (auto _ : state) {
        if (RunColdChild({"describe", std::to_string(index), work}).empty()) {
            state.SkipWithError("the page could not be described");
            break;
        }
        std::vector<double> cpu, wall, qtCpu, qtWall;
        auto sample = [&](bool ours) {
            double c = 0, w = 0;
            const std::string got = ours ? RunColdChild({"ours", std::to_string(index)}) : RunColdChild({"qt", work});
            if (std::sscanf(got.c_str(), "%lf %lf", &c, &w) != 2) return false;
            (ours ? cpu : qtCpu).push_back(c);
            (ours ? wall : qtWall).push_back(w);
            return true;
        };
        for (int i = 0; i < state.range(1); ++i) {
            const bool oursFirst = i % 2 == 0;
            if (!sample(oursFirst) || !sample(!oursFirst)) {
                state.SkipWithError("a sample's process failed");
                break;
            }
        }
        SetFigures(state, "cold_cpu", cpu, qtCpu);
        SetFigures(state, "cold_wall", wall, qtWall);
    }
    std::remove(work.c_str());
    rmdir(folder);
}
BENCHMARK(PageColdOpen)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(kPages.size()) - 1, 1), {7}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string(argv[1]) == "--cold-child") return ColdChild({argv + 2, argv + argc});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
