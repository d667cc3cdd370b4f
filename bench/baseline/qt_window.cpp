// The yardstick for start-up, memory and idle figures: a plain Qt program with
// a 780 by 600 window, a menu bar, 200 labels and 50 buttons, and two threads
// that look every 0.2 seconds at what the GUI thread did last, as the
// demonstration's tooltip and screen-print threads poll.
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {
std::atomic<int> g_lastEvent{0};

class Window : public QWidget {
protected:
    bool event(QEvent* e) override
    {
        g_lastEvent.store(e->type(), std::memory_order_relaxed);
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent* e) override
    {
        QWidget::paintEvent(e);
        if (qEnvironmentVariableIsSet("KV_EXIT_AFTER_FIRST_PAINT")) QTimer::singleShot(0, [] { std::_Exit(0); });
    }
};
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Window w;
    w.resize(772, 562);
    auto* bar = new QMenuBar(&w);
    for (const char* m : {"&File", "&Edit", "&View", "&Help"}) bar->addMenu(m)->addAction("Item");
    for (int i = 0; i < 200; ++i) {
        auto* l = new QLabel(QString("Label %1").arg(i), &w);
        l->setGeometry(10 + (i % 10) * 75, 30 + (i / 10) * 20, 70, 18);
    }
    for (int i = 0; i < 50; ++i) {
        auto* b = new QPushButton(QString("Button %1").arg(i), &w);
        b->setGeometry(10 + (i % 10) * 75, 440 + (i / 10) * 24, 70, 22);
    }
    w.show();
    for (int i = 0; i < 2; ++i)
        std::thread([] {
            do std::this_thread::sleep_for(std::chrono::milliseconds(200));
            while (g_lastEvent.load(std::memory_order_relaxed) != QEvent::Quit);
        }).detach();
    return app.exec();
}
