// The runtime's static: text, group box, pictures and the rectangle, frame
// and box types, all drawn here.
//
// Types 16, 17, 20 and above and 0 and below are plain statics: they fill
// their background and draw nothing else. The look is fixed by the type and
// options the static had at create; changing them afterwards shows at the
// next create or configure.
#pragma once

#include "gui/XbpWindow.h"

namespace rt {

namespace detail {
struct PaintArea;
}

// `text` as a text static's caption that shows it as it is: each "&"
// doubled. For names and other outside text inside a caption or message.
std::string ShownAsIs(std::string_view text);

class XbpStatic : public XbpWindow {
    RT_CLASS(XbpStatic, XbpWindow)
public:
    int type = XBPSTATIC_TYPE_TEXT;
    int options = 0;
    // Text; for pictures a resource id (or system icon number) or a bitmap object.
    // A text static reads "&" as a prefix: "&&" shows one "&", "&x" an
    // underlined x. Other parts and GraStringAt draw a text as it is.
    Value caption = "";
    bool autoSize = false;
    // Read at create: the pointer goes to whatever lies below the static, as
    // if it were not there. For a static that draws over others (an angled
    // text covers its whole parent) without taking their input.
    bool pointerThrough = false;
    // Set before create: no native window of its own; the parent static
    // paints it, after its own look and under its native children. For
    // leaves that only show a look and take no input of their own (pointer
    // input over one goes to the parent, in the parent's coordinates), such
    // as the one-pixel lines of a button's frame or its captions. On a
    // parent that is no static it gets a window as usual.
    bool windowless = false;
    // Read at create: with word break, a word wider than the static (a long
    // path in a message) breaks at the edge instead of running out of it.
    bool breakLongWords = false;

    // Shows a new caption at once.
    bool setCaption(const Value& newCaption);

    // The size the caption needs (text lines, or the picture's own size).
    Size captionSize() const;
    // The size a text takes as the static draws it: with word break, its
    // lines broken at blanks to the static's width (and inside long words,
    // with breakLongWords); else as captionSize().
    Size shownCaptionSize() const;

    // Whether the static shows nothing but text on a transparent background:
    // its caption, or children that show only text (a shadow text's copies).
    bool showsOnlyText() const;

    // Layer only: draws the look of the type.
    void paintStatic(const detail::PaintArea& area);
    // Layer only: paints the windowless children that meet the area's
    // rectangle (the widget's coordinates).
    void paintWindowless(const detail::PaintArea& area);

protected:
    PartRef doCreate(const CreateArgs& args) override;
    detail::WidgetRef createWidget(detail::WidgetRef parentWidget) override;
    int defaultColorBG() const override;
    // Every type paints from the part's own colours.
    bool usesPalette() const override { return false; }

    // A static's widget does nothing with the pointer: nothing to hand back
    // (the library's push-button faces see every motion and press).
    bool buttonDown(MouseButton, Point, bool) override { return true; }
    bool buttonUp(MouseButton, Point) override { return true; }
    bool pointerMoved(Point) override { return true; }
    void applyAutoSize();
    void applyLook() override;
    void applyGeometry() override;
    bool doShow() override;
    bool doHide() override;
    void doDestroy() override;
    bool doInvalidateRect() override;
    bool doToFront() override;
    bool doToBack() override;
    Value doSetColorBG(const Value& color) override;

private:
    // Where the static lies among its sibling statics: texts in front of
    // shapes, whichever was made or moved last, so that a heading or an
    // explanation is never hidden by a sample made after it. Statics that clip
    // their siblings or let the pointer through, and parts that are no
    // statics, stay where they were put.
    enum class Layer { Free, Shape, Text };
    Layer layer() const;
    // The layer may have changed (the colour, the children): the static moves
    // to its layer's side of its siblings if it did, and its parent looks again.
    void relayer();
    // Moves the widget out of the other layer's way: a shape under the lowest
    // text beneath it, a text over the highest shape above it. `changed`: the
    // layer has just changed.
    void keepLayer(bool changed);

    // The caption's box as drawn `width` wide.
    Size textBox(int width) const;

    // Windowless, and made so.
    bool paintedByParent() const;
    // Shows a change of a windowless static on its parent's widget, where it
    // lies now (unless not `shown`) and where it lay before: at once, or at
    // the next paint.
    void refreshOnParent(bool now, bool shown);

    int m_shownType = XBPSTATIC_TYPE_TEXT;
    int m_shownOptions = 0;
    bool m_shownBreakWords = false;
    bool m_creating = false;
    Point m_placedAt;      // its place on the parent's widget (top-left), as last shown
    Size m_placedSize;
    Layer m_layer = Layer::Free;  // as last placed
};

}  // namespace rt
