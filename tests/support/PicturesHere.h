// Picture files named like a button's words, for tests of buttons whose
// captions must stay words where such files lie.
#pragma once

#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "buttons/KvPushButton.h"
#include "controls/KvStatic.h"
#include "support/PictureBytes.h"

namespace kvtest {

// A w x h BMP picture written as `file`.
inline void WritePicture(const std::filesystem::path& file, int w = 300, int h = 200)
{
    const QByteArray bytes = Encoded(QImage(w, h, QImage::Format_RGB32), "BMP");
    std::ofstream(file, std::ios::binary).write(bytes.constData(), bytes.size());
}

// A fresh folder that is the current one while the test runs; the old one
// comes back after and the folder goes.
class CurrentFolderScope {
public:
    CurrentFolderScope()
    {
        char here[PATH_MAX];
        m_back = ::getcwd(here, sizeof here) ? here : "/";
        std::string pattern = (std::filesystem::temp_directory_path() / "kvhere-XXXXXX").string();
        EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        EXPECT_EQ(::chdir(m_dir.c_str()), 0);
    }
    ~CurrentFolderScope()
    {
        EXPECT_EQ(::chdir(m_back.c_str()), 0);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    CurrentFolderScope(const CurrentFolderScope&) = delete;
    CurrentFolderScope& operator=(const CurrentFolderScope&) = delete;
    std::filesystem::path operator/(const std::string& name) const { return m_dir / name; }

private:
    std::string m_back;
    std::filesystem::path m_dir;
};

// What a push button's first caption row shows: its word, or "(picture)".
inline std::string ShownWord(const kv::KvPushButton& b)
{
    auto text = b.oCaptions.empty() ? nullptr : std::dynamic_pointer_cast<kv::KvStatic>(b.oCaptions[0]);
    return text && text->type == XBPSTATIC_TYPE_TEXT && text->caption.isText() ? text->caption.text() : "(picture)";
}

}  // namespace kvtest
