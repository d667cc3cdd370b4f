// The directory selector page: the selector, the two lines that add it to a
// window, and a button that reads its choice into a field.
#include <climits>

#include "Kv.h"
#include "files/KvDirSelector.h"
#include "gui/XbpSLE.h"
#include "pages/Page.h"
#include "pages/Pages.h"

namespace kvdemo {

using namespace rt;
using kv::KvDirSelector;
using kv::KvPushButton;
using kv::KvStatic;

// Opens the directory page 20 units right of the application window and answers RunPage's true
// after it closes.
bool DemoDir()
{
    PageVariant variant;
    variant.name = "DEMODIR";
    variant.dx = 20;
    return RunPage(std::move(variant), [](Page& p) {
        // Each page reads its own selector into its own field.
        auto selector = std::make_shared<std::shared_ptr<KvDirSelector>>();
        auto field = std::make_shared<std::shared_ptr<XbpSLE>>();

        const std::string_view selectorCode = R"code(auto oDirSel = New<KvDirSelector>();
oDirSel->create(oDlgDa,{},{{5,5}},{{250,aSize.h-10}});
std::string cFolderName = oDirSel->getData();)code";
        std::string code = JoinLines(selectorCode);
        // The last CR becomes CRLFCR, so for lines a, b, c the caption reads a CR b CR LF CR c,
        // setting the getData line apart.
        code.replace(code.rfind(CR), CR.size(), CRLFCR);
        const std::string about = std::string("This Directory Selector Class Can be added to any Window with only ") +
                                  "\rtwo lines of code." + std::string(CRLFCR) +
                                  "The method \"getData()\"  returns the complete pathname of the selected" +
                                  "\rFolder as a text string.  In a network environment, only drives and folders" +
                                  "\ravailable to the user will be presented for selection.  All security locks" +
                                  "\rwill be maintained.";
        // Makes a static's setup: 9-point Arial Bold and the given caption, moved into the closure
        // so each static keeps its own copy.
        auto text = [](std::string caption) {
            return [caption = std::move(caption)](KvStatic& s) {
                s.setFontCompoundName("9.Arial Bold");
                s.caption = caption;
            };
        };

        // The sample gets the whole page size as aSize, so its text makes the selector 250 wide
        // and the page height less 10 high, at 5, 5.
        p.add({
            Sample(selectorCode, {.aSize = {p.w(), p.h()}}, {},
                   [selector](const PartRef& part, Page&) { *selector = std::static_pointer_cast<KvDirSelector>(part); }),
            Static({290, 175}, {500, 100}, {{XBP_PP_FGCLR, GRA_CLR_BLUE}}, text(code)),
            Static({290, 50}, {500, 125}, {}, text(about)),
            Button({270, p.h() - 55}, {130, 34}, {{XBP_PP_BGCLR, GRA_CLR_RED}, {XBP_PP_FGCLR, GRA_CLR_WHITE}},
                   [](KvPushButton& b) {
                       b.caption = "oXbp->getData() = ";
                       b.setFontCompoundName("10.Arial Bold");
                   },
                   [selector, field](const PartRef& part, Page&) {
                       part->activate = [selector, field](const Value&, const Value&, XbpWindow*) {
                           // Does nothing if pressed before either holder is filled; otherwise
                           // copies the selected path into the read-only field.
                           if (*selector && *field) (*field)->setData((*selector)->getData());
                       };
                   }),
            Call({410, p.h() - 50}, {300, 24},
                 [field](const PartRef& oDa, Point pos, Size size) -> PartRef {
                     *field = New<XbpSLE>();
                     (*field)->editable = false;
                     // A path is longer than an entry field's default 32 characters.
                     (*field)->bufferLength = PATH_MAX;
                     (*field)->setFontCompoundName("10.Arial Bold");
                     (*field)->create(oDa, {}, pos, size, {{XBP_PP_FGCLR, GRA_CLR_RED}});
                     // The field is also the row's part, so a caller of add gets it back.
                     return *field;
                 }),
        });
    });
}

}  // namespace kvdemo
