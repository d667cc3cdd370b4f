// KvPbMenuBar: the push-button bar. A static strip across the top of the
// application window that takes its own height off the window's drawing
// area and holds a row of items: push buttons that run a block or pop up a
// menu, texts, separator lines and read-only entry fields.
//
// With lDefaults the bar first fills its right end with the standard tools:
// the clipboard viewer, opening a file, printing listings (these three only
// on a drawing area wider than 600 pixels) and the calculator, separators,
// and two read-only fields with the company and user labels.
//
// Every push button and entry field on the bar carries a ToolHelpLabel and
// the tip key "PBMENU" + its child number (its 1-based place among the
// bar's children), so the tooltip thread can show a tip for it.
//
//   auto bar = kv::KvPbMenuBar::New();
//   bar->nHeight = 48;
//   bar->lDefaults = true;
//   bar->create();
//   bar->addItem("TXT", Value::list({bar, {}, Value::list({140, 24}), Value::list({250, 15}), {}, {},
//                                    Value::list({"A bar", {}, "9.Arial Bold"})}));
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "core/Value.h"
#include "gui/XbpStatic.h"

namespace kv {

class KvPbMenuBar : public rt::XbpStatic {
    RT_CLASS(KvPbMenuBar, rt::XbpStatic)

public:
    // make_shared + init in one call.
    static std::shared_ptr<KvPbMenuBar> New();

    // Creates an item on the bar and answers it; NIL cType stands for "PB".
    // cType, upper-cased: "PB" or "KVPB" (KvPshBtn), "TXT" (KvText), "VLINE"
    // (KvVline), "HLINE" (KvHline), "SLE" (KvSLE, disabled). aArray holds the
    // factory's arguments in its order and is padded in place with NIL to
    // nine elements. bBlock is a button's action: a block that gets the
    // activate callback's three values, or an array of {caption, block}
    // pairs for a pop-up menu. Another type name makes nothing: NIL.
    rt::PartRef addItem(const rt::Value& cType, const rt::Value& aArray = {}, const rt::Value& bBlock = {});

    // The base static disabled (its items with it) or enabled again, and
    // repainted (doDisable, doEnable); these answer the bar.
    KvPbMenuBar& disable()
    {
        XbpStatic::disable();
        return *this;
    }
    KvPbMenuBar& enable()
    {
        XbpStatic::enable();
        return *this;
    }

    // Item descriptions create adds after the default items: each entry is
    // {cType, aArray, bBlock, ...}, padded in place to 12 elements; its
    // element 8 is appended to the bar's cargo.
    rt::Value aItems = rt::Array{};
    int nHeight = 32;  // at least 48 with the default items
    // The bar's look: 15 recessed, 2 raised, 3 (or any other) flat. The base
    // static's own type (XbpStatic::type) is derived from it by create.
    int type = 15;
    bool lDefaults = false;

protected:
    // The base part's init without arguments, then the four settings at their defaults.
    void doInit(const rt::CreateArgs& args) override;
    // create() goes onto the application window whatever the arguments: resizes its
    // drawing area, places the bar above it, adds the default items when
    // lDefaults is set, then the entries of aItems. Call it once.
    rt::PartRef doCreate(const rt::CreateArgs& args) override;
    // Also lets go of aItems: its entries name the bar as their parent, and
    // would keep it, its buttons and their actions alive for ever.
    void doDestroy() override;
    bool doDisable() override;
    bool doEnable() override;

private:
    void addDefaults(int width);
};

using KvPbMenuBarRef = std::shared_ptr<KvPbMenuBar>;

// What the bar's "open a file" and "print listings" buttons open: the
// library's open-file dialog (KvFileOpen, centred) and its listing printer
// (KvListProg). Tests replace them to see when the bar calls them.
struct PbMenuServices {
    std::function<void()> openFile;      // the open-file dialog, centred; the chosen file starts
    std::function<void()> printListing;  // the application-modal listing dialog, until it closes
};
PbMenuServices& PbMenuHooks();

}  // namespace kv
