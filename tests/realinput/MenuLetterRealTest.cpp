// Menu letters typed by a user: a letter that several items of a drop-down
// menu share moves to each of them in turn, a submenu among them included,
// so that every item can be reached by its letter.
#include <gtest/gtest.h>

#include <string>

#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "gui/XbpMenu.h"
#include "support/RealInput.h"

namespace {

using rt::Point;
using rt::Size;
using rt::Value;
namespace x = kvtest::x;

std::shared_ptr<rt::XbpMenu> Menu(const rt::PartRef& parent, const std::string& title)
{
    auto menu = std::make_shared<rt::XbpMenu>();
    menu->title = title;
    menu->create(parent);
    return menu;
}

TEST(RealInput, ALetterSharedByMenuItemsMovesToEachInTurn)
{
    auto dlg = std::make_shared<rt::XbpDialog>();
    dlg->title = "Menu letters";
    dlg->create(rt::AppDesktop(), {}, Point{80, 300}, Size{500, 300}, {}, false);
    std::string chosen;
    auto item = [&](const std::string& name) {
        return Value(rt::Block([&chosen, name](const rt::Array&) {
            chosen = name;
            return Value();
        }));
    };
    auto bar = dlg->menuBar();
    auto dialogs = Menu(bar, "~Dialogs");
    dialogs->addItem("~File", item("File"));
    auto colors = Menu(dialogs, "~Color Dialogs");
    colors->addItem("~Blank", item("Blank"));
    colors->addItem("~Windows", item("Windows"));
    dialogs->addItem(Value(colors), Value(), 0);
    dialogs->addItem("~Font", item("Font"));
    dialogs->addItem("Kv~ConFirmBox", item("ConFirmBox"));
    dialogs->addItem("~Ascii", item("Ascii"));
    bar->addItem(Value(dialogs), Value());
    dlg->show();
    ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(x::WindowOf(dlg)) && x::FrameExtents(x::WindowOf(dlg)).top > 0; }));
    x::Settle(100);

    struct Case {
        std::string letters;
        int returns;  // Return presses after the letters
        std::string chosen;
    } cases[] = {
        {"cc", 1, "ConFirmBox"},  // past the submenu to the second item of the letter
        {"c", 2, "Blank"},        // the submenu is only highlighted: Return opens it, Return again chooses
        {"ccc", 2, "Blank"},      // round again to the submenu
        {"f", 1, "Font"},         // the drop-down opens on "~File": F moves on to "~Font"
        {"ff", 1, "File"},        // and round again
        {"a", 0, "Ascii"},        // the letter of one item chooses it at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letters);
        chosen.clear();
        x::Key("alt+d");
        ASSERT_TRUE(x::WaitFor([&] { return dialogs->isVisible(); })) << "the drop-down did not open";
        x::Type(c.letters);
        EXPECT_FALSE(colors->isVisible()) << "a shared letter opens no submenu";
        for (int i = 0; i < c.returns; ++i) x::Key("Return");
        EXPECT_TRUE(x::WaitFor([&] { return chosen == c.chosen; })) << "chosen " << chosen;
        EXPECT_TRUE(x::WaitFor([&] { return !dialogs->isVisible() && !colors->isVisible(); }));
    }
    dlg->destroy();
}

}  // namespace
