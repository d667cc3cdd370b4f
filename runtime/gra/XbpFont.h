// A font for a presentation space, named by a compound name ("9.Arial Bold")
// or by its members (familyName, nominalPointSize, bold, ...).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/Value.h"

namespace rt {

struct FontAccess;  // the layer's way to what a font draws with

class XbpPresSpace;

class XbpFont : public Object {
    RT_CLASS(XbpFont, Object)

public:
    // The space decides the resolution the metrics are given for (96 DPI without one).
    explicit XbpFont(const std::shared_ptr<XbpPresSpace>& ps = nullptr);
    ~XbpFont() override;
    XbpFont(const XbpFont&) = delete;
    XbpFont& operator=(const XbpFont&) = delete;

    // From a compound name, or, when it is empty, from the members: the
    // family (which may end in " Bold" or " Italic"), the point size or,
    // without one, `height` in pixels, and the style flags. An unusable name
    // leaves the font as it was and answers false.
    bool create(std::string_view compound = {});
    // The same on an existing font.
    bool configure(std::string_view compound = {});
    void destroy();
    bool isCreated() const;

    std::string familyName;       // the face as the program names it ("Arial")
    double nominalPointSize = 0;  // points
    int height = 0;               // pixels from the top of the highest glyph to the bottom of the lowest
    int width = 0;                // average character width in pixels
    bool bold = false;
    bool italic = false;
    bool underScore = false;
    bool strikeOut = false;
    std::string compoundName;     // "<size>.<family>[ Bold][ Italic]" once created

    // The family is a symbol face whose letters stand for window symbols.
    bool isSymbol() const;

private:
    friend struct FontAccess;
    struct Impl;
    std::unique_ptr<Impl> m_d;
};

using FontRef = std::shared_ptr<XbpFont>;

}  // namespace rt
