// The code texts the pages show are the ones compiled into this program
// (CodeTexts.cpp, extracted from the pages' sources), and each fits its static.
#include <set>

#include "controls/KvStatic.h"
#include "pages/CodeTextScope.h"
#include "pages/PageTest.h"
#include "pages/Pages.h"

namespace {

class CodeTexts : public kvtest::PageTest {};

// Back to the form the source writes: one line per source line.
std::string AsWritten(std::string s)
{
    for (const char* sep : {"\r\n\r", "\r"}) {
        std::string::size_type at;
        while ((at = s.find(sep)) != std::string::npos) s.replace(at, std::char_traits<char>::length(sep), "\n");
    }
    return s;
}

bool LooksLikeCode(const std::string& s) { return s.find("oXbp") != std::string::npos; }

}  // namespace

TEST_F(CodeTexts, EveryShownCodeTextIsCompiledAndFitsItsStatic)
{
    const auto& compiled = kvcodetexts::Compiled();
    std::set<std::string> unseen(compiled.begin(), compiled.end());
    ASSERT_EQ(unseen.size(), compiled.size()) << "two code texts alike";

    const std::vector<std::pair<const char*, bool (*)()>> pages = {
        {"TextPB", kvdemo::TextPB}, {"MultiTextPB", kvdemo::MultiTextPB}, {"BitmapPB", kvdemo::BitmapPB}};
    int shown = 0;
    for (const auto& [name, open] : pages) {
        SCOPED_TRACE(name);
        Open(open, [&](const std::shared_ptr<XbpDialog>& page) {
            for (const auto& part : page->drawingArea()->childList()) {
                auto s = std::dynamic_pointer_cast<kv::KvStatic>(part);
                if (!s || !s->caption.isText() || !LooksLikeCode(s->caption.text())) continue;
                ++shown;
                std::string text = AsWritten(s->caption.text());
                EXPECT_TRUE(std::count(compiled.begin(), compiled.end(), text)) << "not compiled:\n" << text;
                unseen.erase(text);
                Size need = s->captionSize(), room = s->currentSize();
                EXPECT_LE(need.w, room.w) << text;
                EXPECT_LE(need.h, room.h) << text;
            }
        });
    }
    EXPECT_GT(shown, 0);
    for (const auto& text : unseen) ADD_FAILURE() << "compiled but shown by no page:\n" << text;
}
