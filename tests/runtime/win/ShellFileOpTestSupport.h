// Scripted answers for the shell file operation's questions and a record of
// its errors, in place of the boxes, until the scope ends.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "win/ShellFileOp.h"

namespace shelltest {

struct ScriptedUser {
    std::deque<bool> answers;
    std::vector<std::string> questions, errors;
    rt::FileOpUser previous;
    ScriptedUser()
    {
        rt::FileOpUser u;
        u.confirm = [this](const std::string& q, const std::string&) {
            questions.push_back(q);
            bool a = !answers.empty() && answers.front();
            if (!answers.empty()) answers.pop_front();
            return a;
        };
        u.error = [this](const std::string& m, const std::string&) { errors.push_back(m); };
        previous = rt::SetFileOpUser(u);
    }
    ~ScriptedUser() { rt::SetFileOpUser(previous); }
};

}  // namespace shelltest
