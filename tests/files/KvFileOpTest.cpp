// KvFileOp: absolute paths, path lists, flags, blank paths, folders.
#include "files/KvFileOp.h"

#include "FilesTestSupport.h"
#include "sys/Drives.h"

using shelltest::ScriptedUser;
using rt::Value;

namespace {

// Probe lifts these KvFileOp members into public access so tests can call the path helpers
// directly and read the state left by the last operation.
struct Probe : kv::KvFileOp {
    using KvFileOp::ConfirmPath;
    using KvFileOp::lMultiple;
    using KvFileOp::MakePath;
    using KvFileOp::nFlags;
    using KvFileOp::nOp;
    using KvFileOp::xDestination;
    using KvFileOp::xSource;
};

// Each test pairs this create() with a destroy() on the same object at its end.
std::shared_ptr<Probe> MakeProbe()
{
    auto p = std::make_shared<Probe>();
    p->create();
    return p;
}

class FileOp : public filestest::DriveTest {};

}  // namespace

TEST_F(FileOp, ConfirmPathMakesEveryPathAbsolute)
{
    // Relative paths resolve against the current folder, so Work must exist before DirChange can
    // enter it.
    folders({"Work"});
    auto op = MakeProbe();
    struct Case {
        const char* cwd;
        const char* path;
        const char* expected;
    } cases[] = {
        {"C:\\Work", "data.txt", "C:\\Work\\data.txt"},
        {"C:\\Work", ".\\data.txt", "C:\\Work\\data.txt"},
        {"C:\\Work", "\\Work\\data.txt", "C:\\Work\\data.txt"},
        {"C:\\Work", "  data.txt ", "C:\\Work\\data.txt"},
        {"C:\\", "data.txt", "C:\\data.txt"},
        {"C:\\Work", "\\\\server\\share\\x", "\\\\server\\share\\x"},
        {"C:\\Work", "d:\\x\\y", "d:\\x\\y"},
        {"C:\\Work", "C:x.txt", "C:\\Work\\x.txt"},  // below that drive's current folder
        {"C:\\Work", "   ", ""},                     // refused by every operation
        // "/" is read as a backslash, as every path reads it: none of these lies below Work.
        {"C:\\Work", "C:/x/y.txt", "C:\\x\\y.txt"},
        {"C:\\Work", "/x/y.txt", "C:\\x\\y.txt"},
        {"C:\\Work", "//server/share/x", "\\\\server\\share\\x"},
        {"C:\\Work", "./data.txt", "C:\\Work\\data.txt"},
    };
    for (const auto& c : cases) {
        // Each expected path depends on the working folder, so a failed change stops the test
        // rather than checking against the wrong base.
        ASSERT_EQ(rt::DirChange(c.cwd), 0);
        EXPECT_EQ(op->ConfirmPath(c.path), c.expected) << c.cwd << " " << c.path;
    }
    op->destroy();
}

TEST_F(FileOp, PathListsAndFlagsAsTheShellTakesThem)
{
    folders({"Temp/Old", "src"});
    systest::writeFile(at("src/1.txt"), "1");
    systest::writeFile(at("src/2.txt"), "2");
    auto op = MakeProbe();
    Value one = "C:\\Temp\\Old";
    // A single path comes back followed by one NUL: 11 characters plus the terminator give 12.
    EXPECT_EQ(op->MakePath(one).text(), std::string("C:\\Temp\\Old\0", 12));
    Value list = Value::list({"src\\1.txt", " C:\\src\\2.txt "});
    // Each path ends in a NUL and one more NUL closes the list: 12 + 1 + 12 + 1 + 1 = 27. The
    // relative entry and the padded entry both come back absolute and trimmed.
    EXPECT_EQ(op->MakePath(list).text(), std::string("C:\\src\\1.txt\0C:\\src\\2.txt\0\0", 27));
    EXPECT_EQ(list.at(0).text(), "C:\\src\\1.txt") << "the caller's array comes back absolute";
    // A number is neither a string nor a list, so MakePath gives nil.
    Value none = 5;
    EXPECT_TRUE(op->MakePath(none).isNil());

    ScriptedUser user;
    op->Rename("C:\\Temp\\Old", "C:\\Temp\\New");
    // nOp, nFlags and xSource keep the values of the last operation run on this object.
    EXPECT_EQ(op->nOp, 4);
    EXPECT_EQ(op->nFlags, 92);
    EXPECT_EQ(op->xSource, std::string("C:\\Temp\\Old\0", 12));
    EXPECT_TRUE(exists("Temp/New"));

    Value from = Value::list({"C:\\src\\1.txt", "C:\\src\\2.txt"});
    op->Copy(from, Value::list({"C:\\a.txt", "C:\\b.txt"}));
    // Two sources paired with two destinations give a different flag value from the single rename.
    EXPECT_EQ(op->nFlags, 93);
    EXPECT_EQ(systest::readFile(at("b.txt")), "2");
    // One scripted yes answers the single confirmation the Delete asks for.
    user.answers = {true};
    op->Delete("C:\\a.txt", true);
    EXPECT_EQ(op->nFlags, 73) << "confirmation stays on, and so does the multiple flag";
    EXPECT_EQ(user.questions.size(), 1u);
    EXPECT_FALSE(exists("a.txt"));
    op->destroy();

    // A new object is used so no flag left by the earlier calls carries into this copy.
    auto fresh = MakeProbe();
    fresh->Copy(Value::list({"C:\\src\\1.txt", "C:\\src\\2.txt"}), "C:\\Temp");
    EXPECT_EQ(fresh->nFlags, 92) << "several sources into one folder";
    EXPECT_EQ(systest::readFile(at("Temp/2.txt")), "2");
    fresh->destroy();
}

TEST_F(FileOp, BlankPathsAreRefusedByEveryOperation)
{
    folders({"keep/sub"});
    ASSERT_EQ(rt::DirChange("C:\\keep"), 0);
    auto op = MakeProbe();
    ScriptedUser user;
    user.answers = {true, true, true, true};
    // Four blank forms are tried: empty, only spaces, an empty array, and a list where one entry
    // is blank. That last form must refuse the whole list, so keep/sub survives.
    for (Value blank : {Value(""), Value("   "), Value(rt::Array{}), Value::list({"C:\\keep\\sub", " "})}) {
        op->Delete(blank);
        op->Delete(blank, true);
        op->Copy(blank, "C:\\x");
        op->Move("C:\\keep\\sub", blank);
        op->Rename(blank, "C:\\y");
    }
    // nOp stays at its starting 0 because no call got far enough to set an operation.
    EXPECT_EQ(op->nOp, 0) << "nothing reached the shell";
    EXPECT_TRUE(user.questions.empty());
    EXPECT_TRUE(exists("keep/sub"));
    EXPECT_FALSE(op->CreateDir("  "));
    EXPECT_FALSE(op->RemoveDir(""));
    EXPECT_TRUE(exists("keep"));
    op->destroy();
}

TEST_F(FileOp, FoldersAreMadeAndRemovedOneAtATime)
{
    auto op = MakeProbe();
    // A second create of the same folder fails, and so does one whose parent is missing.
    EXPECT_TRUE(op->CreateDir("C:\\one"));
    EXPECT_FALSE(op->CreateDir("C:\\one")) << "exists already";
    EXPECT_FALSE(op->CreateDir("C:\\missing\\two"));
    systest::writeFile(at("one/f.txt"), "f");
    EXPECT_FALSE(op->RemoveDir("C:\\one")) << "not empty";
    EXPECT_TRUE(exists("one/f.txt"));
    ::unlink(at("one/f.txt").c_str());
    // Once the file is unlinked, the now empty folder can be removed.
    EXPECT_TRUE(op->RemoveDir("C:\\one"));
    EXPECT_FALSE(exists("one"));
    op->destroy();
}
