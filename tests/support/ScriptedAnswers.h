// The user's side of system dialogs and started programs, for tests: dialogs
// are answered from a script (paths chosen, or cancel) and programs are
// recorded instead of started. Both keep what they were asked, and put the
// real thing back when they go.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <ostream>
#include <vector>

#include "gui/SystemDialogs.h"
#include "win/Shell.h"

namespace rt {
inline std::ostream& operator<<(std::ostream& os, const ProgramStart& p)
{
    os << "{";
    for (std::size_t i = 0; i < p.argv.size(); ++i) os << (i ? ", " : "") << '"' << p.argv[i] << '"';
    return os << "} in \"" << p.folder << '"';
}
}  // namespace rt

namespace kvtest {

class ScriptedDialogs {
public:
    explicit ScriptedDialogs(std::vector<rt::DialogAnswer> answers = {})
        : m_answers(answers.begin(), answers.end())
    {
        m_previous = rt::SetDialogHandler([this](const rt::DialogRequest& r) {
            std::function<void(const rt::DialogRequest&)> onShow;
            {
                std::lock_guard lock(m_mutex);
                m_requests.push_back(r);
                onShow = m_onShow;
            }
            if (onShow) onShow(r);
            std::lock_guard lock(m_mutex);
            if (m_answers.empty()) return rt::DialogAnswer::cancel();  // nothing scripted: the user cancels
            rt::DialogAnswer a = m_answers.front();
            m_answers.pop_front();
            return a;
        });
    }
    ~ScriptedDialogs() { rt::SetDialogHandler(m_previous); }
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    void answer(rt::DialogAnswer a)
    {
        std::lock_guard lock(m_mutex);
        m_answers.push_back(std::move(a));
    }
    // Runs while the dialog is "shown", before it is answered.
    void onShow(std::function<void(const rt::DialogRequest&)> f)
    {
        std::lock_guard lock(m_mutex);
        m_onShow = std::move(f);
    }
    std::vector<rt::DialogRequest> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    mutable std::mutex m_mutex;
    std::deque<rt::DialogAnswer> m_answers;
    std::vector<rt::DialogRequest> m_requests;
    std::function<void(const rt::DialogRequest&)> m_onShow;
    rt::DialogHandler m_previous;
};

class RecordedPrograms {
public:
    RecordedPrograms()
    {
        m_previous = rt::SetProgramRunner([this](const rt::ProgramStart& p) {
            std::lock_guard lock(m_mutex);
            m_started.push_back(p);
            return true;
        });
    }
    ~RecordedPrograms() { rt::SetProgramRunner(m_previous); }
    RecordedPrograms(const RecordedPrograms&) = delete;
    RecordedPrograms& operator=(const RecordedPrograms&) = delete;

    std::vector<rt::ProgramStart> started() const
    {
        std::lock_guard lock(m_mutex);
        return m_started;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<rt::ProgramStart> m_started;
    rt::ProgramRunner m_previous;
};

}  // namespace kvtest
