// What a user waits for on a real screen: from a key press to the last
// change the program makes on the screen, in wall and CPU time, for the
// library's windows and their plain-Qt yardsticks alike. Qt changes the
// screen only while it handles a window's expose or update request (it paints
// into the window's stored image and flushes it, or only flushes it); the
// end of each such handling is noted, and a phase ends once what it waits
// for holds and nothing has reached the screen for a quiet spell.
//
// Qt only: it watches Qt's windows whatever made them.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <vector>

namespace kvbench {

using Clock = std::chrono::steady_clock;

// CPU time of the whole process (every thread: Qt reads X events on a thread of its own).
inline double ProcessCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Page faults and waits of the process so far: a fresh page of memory costs
// the kernel more than most of what is written to it.
struct Rusage {
    long faults = 0, waits = 0;
    static Rusage now()
    {
        rusage r{};
        getrusage(RUSAGE_SELF, &r);
        return {r.ru_minflt + r.ru_majflt, r.ru_nvcsw};
    }
};

struct PhaseFigures {
    double wallMs = 0, cpuMs = 0;
    long faults = 0, waits = 0;  // page faults, voluntary context switches
    int flushes = 0;             // exposes and update requests handled
    int paints = 0;              // paint events delivered to widgets
};

class ScreenPhases : public QObject {
public:
    // The quiet spell after the last screen change that ends a phase: longer
    // than the window manager takes to answer a map or an unmap.
    explicit ScreenPhases(int quietMs = 150)
    {
        m_quiet.setSingleShot(true);
        m_quiet.setInterval(quietMs);
        QObject::connect(&m_quiet, &QTimer::timeout, this, [this] { quietSpell(); });
        qApp->installEventFilter(this);
    }
    ~ScreenPhases() override { qApp->removeEventFilter(this); }

    // Starts a phase now; `done` says when what the phase waits for holds
    // (a window shown and painted, a window gone), `ended` runs once it is over.
    void start(std::function<bool()> done, std::function<void(const PhaseFigures&)> ended)
    {
        m_done = std::move(done);
        m_ended = std::move(ended);
        m_figures = {};
        m_running = true;
        m_t0 = Clock::now();
        m_cpu0 = ProcessCpuMs();
        m_usage0 = Rusage::now();
        m_quiet.start();
    }
    bool running() const { return m_running; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (!m_running) return false;
        if (e->type() == QEvent::Paint) ++m_figures.paints;
        if ((e->type() == QEvent::Expose || e->type() == QEvent::UpdateRequest) && o->isWindowType()) {
            ++m_figures.flushes;
            if (!m_notePending) {
                // Runs once the handling of this event, its flush included, is over.
                m_notePending = true;
                QMetaObject::invokeMethod(this, [this] { noteScreenChange(); }, Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    void noteScreenChange()
    {
        m_notePending = false;
        if (!m_running) return;
        m_figures.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - m_t0).count();
        m_figures.cpuMs = ProcessCpuMs() - m_cpu0;
        const Rusage u = Rusage::now();
        m_figures.faults = u.faults - m_usage0.faults;
        m_figures.waits = u.waits - m_usage0.waits;
        m_quiet.start();
    }
    void quietSpell()
    {
        if (!m_running) return;
        if (!m_done()) {
            m_quiet.start();
            return;
        }
        m_running = false;
        auto ended = std::move(m_ended);
        ended(m_figures);
    }

    QTimer m_quiet;
    std::function<bool()> m_done;
    std::function<void(const PhaseFigures&)> m_ended;
    PhaseFigures m_figures;
    bool m_running = false, m_notePending = false;
    Clock::time_point m_t0;
    double m_cpu0 = 0;
    Rusage m_usage0;
};

// A key pressed and released on a window, as the window system delivers it.
inline void PostKey(QWidget* window, int key, const QString& text = {})
{
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

inline double Median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The median of the ratios a[i] / b[i] of runs taken in turns.
inline double MedianRatio(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> r;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (b[i] > 0) r.push_back(a[i] / b[i]);
    return Median(r);
}

}  // namespace kvbench
