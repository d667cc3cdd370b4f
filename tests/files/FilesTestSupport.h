// Helpers of the files tests: a temporary folder tree as drive C: (with an
// empty floppy A: and an empty CD drive E:), answers for the shell's
// questions, and the box helpers of the dialog tests.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/KvMsgBoxTestSupport.h"
#include "runtime/sys/SysTestSupport.h"
#include "runtime/win/ShellFileOpTestSupport.h"
#include "win/ShellFileOp.h"

namespace filestest {

// An application window (boxtest::BoxTest) and drive C: over a temporary
// folder, the working folder at its root; the Trash in the temporary folder.
class DriveTest : public boxtest::BoxTest {
protected:
    void SetUp() override
    {
        ::mkdir(root().c_str(), 0755);
        m_drives = std::make_unique<systest::DriveTableScope>(std::vector<rt::Drive>{
            {'A', m_tmp / "floppy", rt::DriveKind::Removable, "", ""},
            {'C', root(), rt::DriveKind::Fixed, "DATA", ""},
            {'E', m_tmp / "cd", rt::DriveKind::CdRom, "", ""},
        });
        ASSERT_EQ(::chdir(root().c_str()), 0);
        const char* old = std::getenv("XDG_DATA_HOME");
        m_hadData = old != nullptr;
        m_oldData = old ? old : "";
        ::setenv("XDG_DATA_HOME", (m_tmp / "data").c_str(), 1);
        boxtest::BoxTest::SetUp();
    }
    void TearDown() override
    {
        boxtest::BoxTest::TearDown();
        m_drives.reset();
        if (m_hadData)
            ::setenv("XDG_DATA_HOME", m_oldData.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
    std::string root() const { return m_tmp / "c"; }
    std::string at(const std::string& rel) const { return root() + "/" + rel; }
    bool exists(const std::string& rel) const
    {
        return std::filesystem::exists(std::filesystem::symlink_status(at(rel)));
    }
    void folders(std::initializer_list<const char*> rels)
    {
        for (const char* r : rels) std::filesystem::create_directories(at(r));
    }

    systest::TempDir m_tmp;
    std::unique_ptr<systest::DriveTableScope> m_drives;
    bool m_hadData = false;
    std::string m_oldData;
};

}  // namespace filestest
