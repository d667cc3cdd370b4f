// KvStatic: the library's static control. A runtime static with an inner
// drawing area for children, colours settled at create (own setting, then
// presentation parameters, then the parent, then the system defaults),
// transparent text and picture types, vertical, angled and shadowed text,
// frames and boxes with an inset drawing area, a raised picture frame and
// bitmaps scaled into frames and picture statics.
//
// Made in two steps like every part: rt::New<KvStatic>() (make_shared and
// init()), set the members, then create(). Everything is read at create.
#pragma once

#include <memory>
#include <optional>

#include "Kv.h"
#include "core/Value.h"
#include "gui/XbpStatic.h"

namespace kv {

class KvStatic : public rt::XbpStatic {
    RT_CLASS(KvStatic, rt::XbpStatic)

public:
    KvStatic() = default;

    // What the base part's methods do for this class (its workers below):
    //   init           the defaults and a drawing area (made, not created)
    //   create         the static and its parts by type, from the members
    //   configure      destroys and creates again with the members as the first
    //                  create left them; arguments not given fall back to the
    //                  current parent, owner, position, size and presentation parameters
    //   destroy        a static that is its own drawing area lets go of itself
    //   setColorBG/FG  an empty value (NIL, 0, .F., blanks, an empty array) is
    //                  no colour and changes nothing. Otherwise the static, its
    //                  drawing area and nColorBG / nColorFG take the colour.
    //                  Always answer the static itself, never a colour: read
    //                  nColorBG / nColorFG instead
    //   toFront/toBack a static that does not clip its siblings moves the opposite way

    // The runtime's own methods, reached through the base part past the rules above.
    rt::Value baseColorBG();  // what the base static's setColorBG() answers
    rt::Value baseColorFG();
    bool baseToBack();

    // Draws the caption at aPos along `angle` (angled text statics do it at every paint).
    KvStatic& paintText();

    // Where children go: the static itself for text types, an inner static
    // for the others (inset in frames and boxes, the picture in a raised
    // frame or a scaled picture static).
    rt::PartRef drawingArea;

    // The static's text, or for picture types the runtime's picture caption.
    // The runtime's own caption is XbpStatic::caption; create decides what it shows.
    rt::Value caption = "";
    // Colours; NIL until create settles them.
    rt::Value nColorBG;
    rt::Value nColorFG;
    rt::Value nColorFrame;  // the raised frame's bands; the background colour when NIL
    int nBorderWidth = 1;   // inset of the drawing area
    int offset = 2;         // shadow distance of shadow text
    bool transParent = true;
    bool vertical = false;  // one character per line
    double angle = 0;       // degrees; not 0 makes a text static draw its caption itself
    rt::Point aPos;         // the position create got; where an angled text starts
    // A bitmap resource id or bitmap file name to show scaled; 0 or "" for none.
    rt::Value bitmap = 0;

protected:
    void doInit(const rt::CreateArgs& args) override;
    rt::PartRef doCreate(const rt::CreateArgs& args) override;
    rt::PartRef doConfigure(const rt::CreateArgs& args) override;
    void doDestroy() override;
    rt::Value doSetColorBG(const rt::Value& color) override;
    rt::Value doSetColorFG(const rt::Value& color) override;
    bool doToFront() override;
    bool doToBack() override;
    void parentGone() override;

private:
    using Args = rt::CreateArgs;
    // `drawnWhole`: the look is the base static's own, with no inner statics
    // and no drawing at paint; only such a static can go without a window.
    rt::PartRef createBase(const Args& a, bool drawnWhole = false);
    rt::Size sizeOf(const Args& a) const;
    // A new static whose parent is this one, not yet created.
    std::shared_ptr<rt::XbpStatic> newInnerStatic();
    std::shared_ptr<rt::XbpStatic> innerStatic();
    void settleColors(const Args& a);

    void createText(const Args& a);
    void createShadowText(const Args& a);
    void createFrame(const Args& a);
    void createRaisedFrame(const Args& a);
    void createImage(const Args& a);
    void createPlain(const Args& a);

    bool m_thick = false;
    // The picture type (3 to 5) whose scaled form create turned into a text
    // holder, or 0: configure makes the picture again, not an empty text.
    int m_heldPictureType = 0;
};

using KvStaticRef = std::shared_ptr<KvStatic>;

// Colour of a shadow under text of colour c: c + 7 for c below 8, else c - 7.
int ShadowColor(int c);

// A colour the part reports for itself, as a number; NIL when it reports
// none or something that is no colour (a KvStatic answers itself). A KvStatic
// whose drawing area is the static itself answers through its base part.
rt::Value PartColor(const rt::PartRef& part, bool background);

}  // namespace kv
