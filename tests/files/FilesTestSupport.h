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

// An application window (boxtest::BoxTest) and drive C: "DATA" over a
// temporary folder, with an empty floppy A: and an empty CD drive E:.
class DriveTest : public boxtest::BoxTest, protected shelltest::TempDriveC {
protected:
    DriveTest()
        : TempDriveC("DATA", {{'A', "floppy", rt::DriveKind::Removable, "", ""},
                              {'E', "cd", rt::DriveKind::CdRom, "", ""}})
    {
    }
    void folders(std::initializer_list<const char*> rels)
    {
        for (const char* r : rels) std::filesystem::create_directories(at(r));
    }
};

}  // namespace filestest
