// The shell file operation's world for tests: drive C: and the Trash in a
// temporary folder, scripted answers for its questions and a record of its
// errors in place of the boxes, each until its scope ends.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "runtime/sys/SysTestSupport.h"
#include "support/Environment.h"
#include "sys/Drives.h"
#include "win/ShellFileOp.h"

namespace shelltest {

// The flags of an operation that asks nothing, shows nothing and may be undone.
constexpr int kQuiet = rt::FOF_ALLOWUNDO | rt::FOF_NOCONFIRMATION | rt::FOF_RENAMEONCOLLISION | rt::FOF_SILENT;

// Drive C: (labelled `label`) over <temporary folder>/c, the working folder
// at its root, and the Trash under <temporary folder>/data. `more` are further
// drives, their mount points named inside the temporary folder.
class TempDriveC {
public:
    explicit TempDriveC(const std::string& label = "", std::vector<rt::Drive> more = {})
    {
        ::mkdir(root().c_str(), 0755);
        for (rt::Drive& d : more) d.mountPoint = m_tmp / d.mountPoint;
        more.push_back({'C', root(), rt::DriveKind::Fixed, label, ""});
        m_drives.emplace(std::move(more));
        EXPECT_EQ(::chdir(root().c_str()), 0);
    }
    TempDriveC(const TempDriveC&) = delete;
    TempDriveC& operator=(const TempDriveC&) = delete;

    std::string root() const { return m_tmp / "c"; }
    std::string at(const std::string& rel) const { return root() + "/" + rel; }
    bool exists(const std::string& rel) const
    {
        return std::filesystem::exists(std::filesystem::symlink_status(at(rel)));
    }

    systest::TempDir m_tmp;

private:
    std::optional<systest::DriveTableScope> m_drives;
    kvtest::EnvScope m_trash{"XDG_DATA_HOME", m_tmp / "data"};
};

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
