// A bitmap: loaded from the program's resources or from an image file, or
// made empty to be drawn into through a memory presentation space.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/Value.h"
#include "gra/GraTypes.h"

namespace rt {

class XbpPresSpace;
struct BitmapData;

class XbpBitmap : public Object {
    RT_CLASS(XbpBitmap, Object)

public:
    XbpBitmap();
    ~XbpBitmap() override;
    XbpBitmap(const XbpBitmap&) = delete;
    XbpBitmap& operator=(const XbpBitmap&) = delete;

    // With a space, as presSpace(ps).
    XbpBitmap& create(const std::shared_ptr<XbpPresSpace>& ps = nullptr);
    // Drops the picture and unbinds the space.
    void destroy();

    // Binds a memory space: what is drawn on it lands in this bitmap. A space
    // on a device is only remembered. Answers the space bound before.
    std::shared_ptr<XbpPresSpace> presSpace(const std::shared_ptr<XbpPresSpace>& ps);
    std::shared_ptr<XbpPresSpace> presSpace() const;

    // A bitmap resource of the program. The first argument, the module, is
    // always the program itself here.
    bool load(int resourceId);
    bool load(std::nullptr_t, int resourceId) { return load(resourceId); }
    // BMP, ICO (the largest picture in it), JPEG, PNG and GIF files, told
    // apart by their content; the name is a path of the program's (Paths.h). A file that is missing, empty, cut short or no
    // picture loads nothing, answers false and leaves the bitmap as it was.
    bool loadFile(std::string_view path);
    // A new picture of w by h pixels (fractions cut off), opaque white.
    bool make(double width, double height);

    int xSize() const;
    int ySize() const;
    bool isEmpty() const;

    // Colour number (an RGB colour) whose pixels are not drawn; none when unset.
    std::optional<int> transparentClr;
    // The colour of the bottom-left pixel as an RGB colour number; none for an
    // empty bitmap or one whose corner is not opaque (it has its own transparency).
    std::optional<int> getDefaultBGColor() const;

    // Draws the whole bitmap onto the space: at its natural size at {0, 0},
    // or stretched onto the rectangle (corners inside, page units).
    bool draw(const std::shared_ptr<XbpPresSpace>& ps, std::optional<GraRect> target = {}) const;

    // Layer only: the picture (see gra/PresSpaceImpl.h).
    const std::shared_ptr<BitmapData>& data() const { return m_data; }

private:
    std::shared_ptr<BitmapData> m_data;
    std::shared_ptr<XbpPresSpace> m_ps;
};

using BitmapRef = std::shared_ptr<XbpBitmap>;

}  // namespace rt
