/*
 * Builds a QFont from a compound name or from the public members, then writes the resolved face,
 * size and measured metrics back into those members. create parses the name, chooses between a
 * point size and a pixel height, optionally stretches the face to a requested average width, and
 * measures against the space's metrics device, or Screen96Device when no space is alive. configure
 * is the same call, and destroy only clears the created flag.
 */
#include "gra/XbpFont.h"

#include <QFont>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "gra/FontMap.h"
#include "gra/PresSpaceImpl.h"

namespace rt {

struct XbpFont::Impl {
    // Weak, so a font does not keep its space alive; once the space is gone, metrics fall back to
    // Screen96Device.
    std::weak_ptr<XbpPresSpace> ps;
    QFont font;
    bool created = false;
};

XbpFont::XbpFont(const std::shared_ptr<XbpPresSpace>& ps) : m_d(std::make_unique<Impl>())
{
    m_d->ps = ps;
    m_d->font = QFontFromCompound(kDefaultCompoundName, QFont());
}

XbpFont::~XbpFont() = default;

bool XbpFont::create(std::string_view compound)
{
    CompoundFont cf;
    double points = 0;
    if (!compound.empty()) {
        auto parsed = ParseCompoundName(compound);
        if (!parsed) return false;
        cf = *parsed;
        // A compound name without a size keeps the current nominalPointSize.
        points = cf.pointSize > 0 ? cf.pointSize : nominalPointSize;
    } else {
        auto parsed = ParseCompoundName(familyName);
        // The family member must not carry its own size.
        if (!parsed || parsed->pointSize != 0) return false;
        cf = *parsed;
        cf.bold = cf.bold || bold;
        cf.italic = cf.italic || italic;
        points = nominalPointSize;
    }
    // Without a size (and, for members, without a height) the runtime's default size.
    bool byHeight = compound.empty() && points <= 0 && height > 0;
    if (points <= 0 && !byHeight) points = ParseCompoundName(kDefaultCompoundName)->pointSize;

    CompoundFont face = cf;
    face.pointSize = 0;
    QFont font = QFontFromCompound(MakeCompoundName(face), QFont());
    if (points > 0)
        font.setPointSizeF(points);
    else
        font.setPixelSize(height);
    font.setUnderline(underScore);
    font.setStrikeOut(strikeOut);

    auto ps = m_d->ps.lock();
    QPaintDevice* device = ps ? ps->impl().metricsDevice() : Screen96Device();
    if (width > 0 && compound.empty()) {
        // Stretch the face until its average character is as wide as asked.
        double natural = QFontMetricsF(font, device).averageCharWidth();
        // Example: a width of 10 against a natural 8 gives a stretch of 125; the result is held
        // between 1 and 4000.
        if (natural > 0) font.setStretch(std::clamp(int(std::lround(100.0 * width / natural)), 1, 4000));
    }

    QFontMetricsF fm(font, device);
    familyName = cf.face;
    bold = cf.bold;
    italic = cf.italic;
    // By height, 16 pixels gives 12 points.
    if (points <= 0) points = font.pixelSize() * 72.0 / 96.0;
    nominalPointSize = points;
    // height and width are overwritten with the measured values, so a later create from the
    // members starts from these.
    height = int(std::ceil(fm.ascent() + fm.descent()));
    width = int(std::lround(fm.averageCharWidth()));
    face.pointSize = int(std::lround(nominalPointSize));
    compoundName = MakeCompoundName(face);
    m_d->font = font;
    m_d->created = true;
    return true;
}

bool XbpFont::configure(std::string_view compound) { return create(compound); }

void XbpFont::destroy() { m_d->created = false; }

bool XbpFont::isCreated() const { return m_d->created; }

const QFont& FontAccess::qfont(const XbpFont& font) { return font.m_d->font; }

bool XbpFont::isSymbol() const { return IsSymbolFace(familyName); }

}  // namespace rt
