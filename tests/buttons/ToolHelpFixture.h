// Helpers of the tooltip tests: a temporary current folder for the tip table,
// a window with tagged controls, tooltip threads that are stopped again, and
// ways to find the windows the tooltip thread shows.
#pragma once

#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Kv.h"
#include "buttons/KvToolHelp.h"
#include "buttons/TipEdit.h"
#include "buttons/ToolHelpLabel.h"
#include "db/Db.h"
#include "gui/App.h"
#include "gui/Events.h"
#include "gui/XbpDialog.h"
#include "gui/XbpMLE.h"
#include "gui/XbpPushButton.h"
#include "gui/XbpStatic.h"
#include "support/GuiTest.h"
#include "sys/Files.h"
#include "sys/Strings.h"

namespace tiptest {

using rt::PartRef;
using rt::Point;
using rt::Size;

// A tip mark that counts the tooltip thread's questions about it: a poll that
// reads the pointer on the marked control asks once, on the GUI thread.
class SeenLabel : public kv::ToolHelpLabel {
public:
    bool isDerivedFrom(std::string_view name) const override
    {
        ++asked;
        return ToolHelpLabel::isDerivedFrom(name);
    }
    mutable std::atomic<int> asked{0};
};

// Marks a part for tips with the key.
template <class T>
std::shared_ptr<T> Tag(std::shared_ptr<T> part, const std::string& key)
{
    part->helpLink = rt::Value(std::make_shared<SeenLabel>());
    part->cargo = key;
    return part;
}

// A part made with `setup` applied between new and create.
template <class T, class F>
std::shared_ptr<T> Make(const PartRef& parent, Point pos, Size size, F setup)
{
    auto p = std::make_shared<T>();
    setup(*p);
    p->create(parent, {}, pos, size);
    return p;
}

inline std::shared_ptr<rt::XbpPushButton> Button(const PartRef& parent, Point pos, const std::string& caption = "Go")
{
    return Make<rt::XbpPushButton>(parent, pos, Size{100, 30}, [&](rt::XbpPushButton& b) { b.caption = caption; });
}

// Creates the tip table with its index, as the tooltip thread would, and adds {key, text} records.
inline void SeedTips(const std::vector<std::pair<std::string, std::string>>& tips, const std::string& name = "KTOOL")
{
    if (!rt::File(name + ".DBF")) {
        kv::MakeHelp(name);
        rt::DbUseArea(true, {}, name, "SEED", false, false);
        rt::DbCreateIndex(name, "PROG_NAME",
                          rt::Value(rt::Block([](const rt::Array&) { return rt::FieldGet("PROG_NAME"); })));
        rt::DbCloseArea();
    }
    rt::DbUseArea(true, {}, name, "SEED", true, false);
    rt::DbSetIndex(name);
    for (const auto& [key, text] : tips) {
        rt::DbAppend();
        rt::FieldPut("PROG_NAME", key);
        rt::FieldPut("T_STRING", text.substr(0, std::min<std::size_t>(text.size(), 50)));
        if (text.size() > 50) rt::FieldPut("T_MEMO", text.substr(50));
        rt::DbUnlock();
    }
    rt::DbCloseArea();
}

// The stored text of a key, read through the engine on the calling thread; "?" when the key is missing.
inline std::string StoredText(const std::string& key, const std::string& name = "KTOOL")
{
    rt::DbUseArea(true, {}, name, "PEEK", true, true);
    rt::DbSetIndex(name);
    std::string text = "?";
    rt::DbGoTop();
    if (rt::DbSeek(key) && rt::AllTrim(rt::FieldGet("PROG_NAME").text()) == key) text = kv::StoredTipText();
    rt::DbCloseArea();
    return text;
}

// A file's bytes, "" when it cannot be read.
inline std::string ReadAll(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether the calling thread can lock the record of the key (a shared open of its own).
inline bool CanLock(const std::string& key, const std::string& name = "KTOOL")
{
    rt::DbUseArea(true, {}, name, "PEEK", true, false);
    rt::DbSetIndex(name);
    rt::DbGoTop();
    bool ok = rt::DbSeek(key) && rt::RLock();
    rt::DbUnlock();
    rt::DbCloseArea();
    return ok;
}

// Top-level dialogs on the desktop whose drawing area holds a part of class T.
template <class T>
std::vector<std::shared_ptr<rt::XbpDialog>> DialogsWith()
{
    std::vector<std::shared_ptr<rt::XbpDialog>> out;
    for (const PartRef& c : rt::AppDesktop()->childList()) {
        auto d = std::dynamic_pointer_cast<rt::XbpDialog>(c);
        if (!d || d->status() != XBP_STAT_CREATE || !d->drawingArea()) continue;
        for (const PartRef& p : d->drawingArea()->childList())
            if (std::dynamic_pointer_cast<T>(p)) {
                out.push_back(d);
                break;
            }
    }
    return out;
}

template <class T>
std::shared_ptr<T> ChildOf(const std::shared_ptr<rt::XbpDialog>& d, const std::string& caption = {})
{
    for (const PartRef& p : d->drawingArea()->childList())
        if (auto t = std::dynamic_pointer_cast<T>(p)) {
            if constexpr (requires { t->caption; }) {
                if (!caption.empty() && t->caption.text() != caption) continue;
            }
            return t;
        }
    return nullptr;
}

// Counts the calls other threads hand to the GUI thread while it lives.
class HandOvers : public QObject {
public:
    HandOvers() { QCoreApplication::instance()->installEventFilter(this); }
    ~HandOvers() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MetaCall) ++count;
        return false;
    }
};

// The tip editor: the dialog with a text field.
inline std::shared_ptr<rt::XbpDialog> Editor()
{
    auto all = DialogsWith<rt::XbpMLE>();
    return all.empty() ? nullptr : all.front();
}

// The tip editor's message: a titled dialog with a static and one push button.
inline std::shared_ptr<rt::XbpDialog> Notice()
{
    for (const auto& d : DialogsWith<rt::XbpPushButton>())
        if (d->title == kv::kTipNoticeTitle) return d;
    return nullptr;
}

inline std::string NoticeText(const std::shared_ptr<rt::XbpDialog>& d)
{
    auto s = ChildOf<rt::XbpStatic>(d);
    return s ? s->caption.text() : std::string();
}

// A window on the desktop and a temporary current folder; tooltip threads made
// with Start() are stopped at the end.
class ToolHelpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldDir = std::filesystem::current_path();
        m_dir = std::filesystem::temp_directory_path() /
                ("kvtip-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        std::filesystem::current_path(m_dir);

        window = std::make_shared<rt::XbpDialog>();
        window->title = "tips";
        // A mark without a key: the window shows no tip and opens no editor,
        // yet tells when the tooltip thread has read the pointer on it.
        window->helpLink = rt::Value(std::make_shared<SeenLabel>());
        window->create(rt::AppDesktop(), {}, kWindowPos, Size{400, 300});
        da = window->drawingArea();
        rt::SetAppWindow(window);
        kvtest::DispatchFor(10);
    }

    void TearDown() override
    {
        for (auto& h : m_helpers) StopHelp(h);
        m_helpers.clear();
        if (auto e = Editor()) e->destroy();
        window->destroy();
        kvtest::DispatchFor(5);
        std::filesystem::current_path(m_oldDir);
        std::filesystem::remove_all(m_dir);
    }

    std::shared_ptr<kv::KvToolHelp> Start(double sensitivity = 0.3, const rt::Value& lDefault = {})
    {
        auto help = kv::KvToolHelp::New();
        help->nTipSensitivity = sensitivity;
        EXPECT_TRUE(help->start(lDefault));
        m_helpers.push_back(help);
        return help;
    }

    static void StopHelp(const std::shared_ptr<kv::KvToolHelp>& help)
    {
        help->stop();
        // The thread asks the GUI thread for help until it ends.
        EXPECT_TRUE(kvtest::RunUntil([&] { return !help->active(); }, 5000)) << "the tooltip thread did not end";
        help->synchronize();
    }

    // Rests the pointer on the part and waits until the thread shows a tip.
    static bool RestUntilTip(const std::shared_ptr<kv::KvToolHelp>& help, const PartRef& part, Point at = {10, 10},
                             int timeoutMs = 3000)
    {
        // Any other event taken after the motion ends the rest, as for a user,
        // who moves again: a focus change that lands late (a notice that just
        // closed on the tooltip's thread) would otherwise keep the tip away.
        const int step = int((help->nTipSensitivity + 1) * 1000);  // a rest and a second
        bool aside = false;
        for (int waited = 0; waited < timeoutMs; waited += step, aside = !aside) {
            kvtest::Move(part, aside ? Point{at.x + 1, at.y} : at);
            if (kvtest::RunUntil([&] { return help->tipView().shown; }, std::min(step, timeoutMs - waited)))
                return true;
        }
        return false;
    }

    // The GUI thread serves the tooltip thread's requests without taking any event of its own.
    static bool PumpUntil(const std::function<bool()>& done, int timeoutMs)
    {
        for (int waited = 0; !done(); waited += 10) {
            if (waited >= timeoutMs * kvtest::WaitScale()) return false;
            kvtest::PumpNative(10);
        }
        return true;
    }

    // Takes the GUI thread's events until the last one taken is a new one answering `is`.
    static bool TakeUntil(const std::function<bool(int, const rt::Value&, const PartRef&)>& is)
    {
        const long long before = rt::EventsTaken(1);
        return kvtest::RunUntil([&] {
            rt::Value mp1, mp2;
            PartRef target;
            int n = rt::LastAppEvent(mp1, mp2, target, 1);
            return rt::EventsTaken(1) > before && is(n, mp1, target);
        });
    }

    // Moves the pointer onto the part; the GUI thread then takes nothing else
    // until the tooltip thread has read the motion, however late it polls.
    // The thread asks about the mark of `marked`, the control the motion counts for.
    static void PointAt(const PartRef& part, Point at, const PartRef& marked)
    {
        auto label = marked->helpLink.as<SeenLabel>();
        const int asked = label ? label->asked.load() : 0;
        kvtest::Move(part, at);
        TakeUntil([&](int n, const rt::Value&, const PartRef& target) { return n == EVENT_MOTION && target == part; });
        if (label)
            PumpUntil([&] { return label->asked > asked; }, 3000);
        else
            kvtest::PumpNative(450);  // unmarked: nothing tells when the thread has looked
    }

    // Onto the window, away from every control.
    void PointAtWindow() { PointAt(da, {390, 290}, window); }

    static constexpr Point kWindowPos{100, 120};
    // The drawing area's corner on the desktop: inside the frame openbox draws
    // around a window with a sizing border, 1 pixel at the left and 5 below.
    static constexpr Point kAreaPos{kWindowPos.x + 1, kWindowPos.y + 5};
    std::shared_ptr<rt::XbpDialog> window;
    std::shared_ptr<rt::XbpIWindow> da;

private:
    std::filesystem::path m_dir, m_oldDir;
    std::vector<std::shared_ptr<kv::KvToolHelp>> m_helpers;
};

}  // namespace tiptest
