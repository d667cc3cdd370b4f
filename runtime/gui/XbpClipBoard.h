// The runtime's clipboard: open it, look at or change what it holds, close
// it. One clipboard object at a time has it open. Usable from any thread:
// the work is done on the GUI thread.
#pragma once

#include <functional>

#include "core/Value.h"

namespace rt {

class XbpClipBoard : public Object {
    RT_CLASS(XbpClipBoard, Object)
public:
    XbpClipBoard() = default;
    ~XbpClipBoard() override;

    std::shared_ptr<XbpClipBoard> create() { return std::static_pointer_cast<XbpClipBoard>(shared_from_this()); }
    void destroy();

    // False while another clipboard object has it open.
    bool open();
    bool close();
    bool isOpen() const;
    // Moves on with every change of what the clipboard holds, by this program
    // or another, once any clipboard object was opened.
    long long changeCount() const;
    // Runs `changed` on the GUI thread after each change of what the
    // clipboard holds, until destroy() or the next call (empty: nothing).
    // It must not wait for the GUI thread.
    void onChange(std::function<void()> changed);

    // What the clipboard holds: XBPCLPBRD_TEXT, XBPCLPBRD_BITMAP. An empty array when closed.
    Value queryFormats() const;
    // A text for XBPCLPBRD_TEXT, a bitmap (XbpBitmap) for XBPCLPBRD_BITMAP; NIL when it
    // holds no such thing or the clipboard is not open.
    Value getBuffer(int format) const;
    // Puts a text or a bitmap on the clipboard, replacing what it held.
    bool setBuffer(const Value& data, int format = 0);
    bool clear();
};

}  // namespace rt
