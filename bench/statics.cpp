// Statics on one window: creating 200 of them (text, shadow text, raised
// frames with a picture) and painting the window once; then repainting a
// main window with its stretched sky, with and without those statics.
// Painting is the window rendered whole through a window space, as a
// copy of it reads it back. Beside each, its yardstick: the same in plain Qt
// (a label, a text over its shadow as two labels on a widget, a picture in a
// raised frame), rendered whole into an image.
#include <benchmark/benchmark.h>

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <string>

#include "BenchRuntime.h"
#include "controls/KvImages.h"
#include "controls/KvShadowText.h"
#include "controls/KvStatic.h"
#include "gra/Gra.h"
#include "gra/XbpBitmap.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"

using namespace rt;

namespace {

void EnsureRuntime()
{
    if (!kvbench::StartRuntime("bench_statics", kvbench::Resources::Registered)) return;
}

// The main window's frame: 780 by 600 with a menu bar, drawing area 772 by 540.
std::shared_ptr<XbpDialog> MainWindow(bool sky)
{
    auto dlg = std::make_shared<XbpDialog>();
    dlg->create(AppDesktop(), {}, Point{0, 0}, Size{780, 600}, {{XBP_PP_BGCLR, SYSCLR_TRANSPARENT}}, false);
    auto da = dlg->drawingArea();
    if (sky) da->bitmap = kv::KvStretchImage(BITMAP_SKY, ToValue(da->currentSize()));
    dlg->menuBar();
    return dlg;
}

// 200 statics in a grid of 10 by 20: text, shadow text and framed pictures in turn.
void AddStatics(const PartRef& da, int count = 200)
{
    for (int i = 0; i < count; ++i) {
        const int x = (i % 10) * 76 + 2, y = (i / 10) * 26 + 4;
        const std::string label = "Label " + std::to_string(i);
        switch (i % 3) {
        case 0: {
            auto s = rt::New<kv::KvStatic>();
            s->caption = label;
            s->create(da, nullptr, Point{x, y}, Size{72, 22});
            break;
        }
        case 1:
            kv::ShadowText(da, Value::list({x, y}), Value::list({72, 22}), label, "9.Arial Bold", 1, GRA_CLR_RED);
            break;
        default: kv::addPicture(da, Value::list({x, y}), Value::list({32, 0}), BITMAP_SKY, 4, GRA_CLR_DARKCYAN); break;
        }
    }
}

int CountParts(const PartRef& part)
{
    int n = 0;
    for (const auto& child : part->childList()) n += 1 + CountParts(child);
    return n;
}

void Create200StaticsAndPaint(benchmark::State& state)
{
    EnsureRuntime();
    int parts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto dlg = MainWindow(false);
        auto da = dlg->drawingArea();
        state.ResumeTiming();
        AddStatics(da);
        kvbench::PaintOnce(da);
        state.PauseTiming();
        parts = CountParts(da);
        dlg->destroy();
        state.ResumeTiming();
    }
    state.counters["widgets"] = parts;
}
BENCHMARK(Create200StaticsAndPaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void RepaintMainWindow(benchmark::State& state)
{
    EnsureRuntime();
    auto dlg = MainWindow(true);
    auto da = dlg->drawingArea();
    if (state.range(0) > 0) AddStatics(da, int(state.range(0)));
    kvbench::PaintOnce(da);  // first paint settles fonts and caches
    for (auto _ : state) kvbench::PaintOnce(da);
    state.counters["widgets"] = CountParts(da);
    dlg->destroy();
}
BENCHMARK(RepaintMainWindow)->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond);

// The yardstick's main window: the sky stretched over it.
class QtSkyWindow : public QWidget {
public:
    QtSkyWindow()
    {
        resize(772, 540);
        m_sky = QPixmap::fromImage(QImage(KV_SKY_PICTURE).scaled(size(), Qt::KeepAspectRatioByExpanding));
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawPixmap(0, 0, m_sky); }

private:
    QPixmap m_sky;
};

void QtAddStatics(QWidget* window, int count = 200)
{
    static const QPixmap picture = [] {
        const QImage sky(KV_SKY_PICTURE);
        return QPixmap::fromImage(sky.scaledToWidth(32 - 2 * 4));
    }();
    QFont bold("Arial", 9, QFont::Bold);
    for (int i = 0; i < count; ++i) {
        const int x = (i % 10) * 76 + 2, y = (i / 10) * 26 + 4;
        const QString label = QString("Label %1").arg(i);
        switch (i % 3) {
        case 0: (new QLabel(label, window))->setGeometry(x, y, 72, 22); break;
        case 1: {
            auto* outer = new QWidget(window);
            outer->setGeometry(x, y, 72, 22);
            auto* shadow = new QLabel(label, outer);
            shadow->setGeometry(1, 1, 72, 22);
            shadow->setFont(bold);
            QPalette dark = shadow->palette();
            dark.setColor(QPalette::WindowText, QColor(128, 0, 0));
            shadow->setPalette(dark);
            auto* text = new QLabel(label, outer);
            text->setGeometry(0, 0, 72, 22);
            text->setFont(bold);
            QPalette red = text->palette();
            red.setColor(QPalette::WindowText, Qt::red);
            text->setPalette(red);
            break;
        }
        default: {
            auto* framed = new QLabel(window);
            framed->setFrameStyle(QFrame::Panel | QFrame::Raised);
            framed->setLineWidth(4);
            framed->setPixmap(picture);
            framed->setGeometry(x, y, 32, picture.height() + 8);
            break;
        }
        }
    }
}

void QtRender(QWidget* window)
{
    static QImage canvas(window->size(), QImage::Format_RGB32);
    window->render(&canvas);
}

void QtCreate200StaticsAndPaint(benchmark::State& state)
{
    EnsureRuntime();
    int widgets = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<QtSkyWindow>();
        state.ResumeTiming();
        QtAddStatics(window.get());
        QtRender(window.get());
        state.PauseTiming();
        widgets = int(window->findChildren<QWidget*>().size());
        window.reset();
        state.ResumeTiming();
    }
    state.counters["widgets"] = widgets;
}
BENCHMARK(QtCreate200StaticsAndPaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void QtRepaintMainWindow(benchmark::State& state)
{
    EnsureRuntime();
    QtSkyWindow window;
    if (state.range(0) > 0) QtAddStatics(&window, int(state.range(0)));
    QtRender(&window);
    for (auto _ : state) QtRender(&window);
    state.counters["widgets"] = int(window.findChildren<QWidget*>().size());
}
BENCHMARK(QtRepaintMainWindow)->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
