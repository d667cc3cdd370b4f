/*
 * Parses and writes compound font names of the form "size.Face Bold Italic Charset", and maps
 * program face names to installed families and back through one table. ParseCompoundName strips
 * the parts from the outside in: size before the first dot, then the character-set word, then
 * Bold/Italic. MakeCompoundName writes them back in that order. QFontFromCompound joins parsing
 * and mapping to build a QFont. SymbolText swaps the letters of the symbol face for Unicode
 * symbols.
 */
#include "gra/FontMap.h"

#include <QFont>
#include <QString>
#include <cctype>

#include "core/Value.h"
#include "gra/QtText.h"

namespace rt {

namespace {
std::string_view trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool endsWithWord(std::string_view s, std::string_view word)
{
    // The word must be preceded by a blank and be strictly shorter than `s`, so a face named just
    // "Bold" stays a face and is not taken as a style.
    return s.size() > word.size() && s[s.size() - word.size() - 1] == ' ' &&
           iequals(s.substr(s.size() - word.size()), word);
}

struct FaceMap {
    const char* face;
    const char* family;
};
constexpr FaceMap kFaces[] = {
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
    {"Tahoma", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"Comic Sans MS", "Comic Neue"},
    {"Terminal", "DejaVu Sans Mono"},
    {"Marlett", "DejaVu Sans"},
};
}  // namespace

std::optional<CompoundFont> ParseCompoundName(std::string_view name)
{
    std::string_view s = trim(name);
    if (s.empty()) return std::nullopt;
    CompoundFont f;
    std::size_t dot = s.find('.');
    if (dot != std::string_view::npos) {
        std::string_view size = trim(s.substr(0, dot));
        // One to three digits only, which keeps stoi within range (at most 999). Any dot makes the
        // part before it a size, so "Arial.x" is rejected.
        if (size.empty() || size.size() > 3) return std::nullopt;
        for (char c : size)
            if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        f.pointSize = std::stoi(std::string(size));
        s = trim(s.substr(dot + 1));
    }
    // The character set comes last; the fonts mapped to cover it anyway.
    for (std::string_view word : {"Cyrillic", "(Cyrillic)"})
        if (endsWithWord(s, word)) {
            f.charSet = std::string(s.substr(s.size() - word.size()));
            s = trim(s.substr(0, s.size() - word.size()));
            break;
        }
    // Repeats until neither word is found, so "Bold Italic", "Italic Bold" and repeated words all
    // strip down. "13.Comic Sans MS Bold" leaves face "Comic Sans MS" with bold set.
    for (bool again = true; again;) {
        again = false;
        if (endsWithWord(s, "Bold")) {
            f.bold = again = true;
            s = trim(s.substr(0, s.size() - 4));
        }
        if (endsWithWord(s, "Italic")) {
            f.italic = again = true;
            s = trim(s.substr(0, s.size() - 6));
        }
    }
    // For example "9." ends with nothing left after the size and is rejected.
    if (s.empty()) return std::nullopt;
    f.face = std::string(s);
    return f;
}

std::string MakeCompoundName(const CompoundFont& f)
{
    // A size of 0 is left out, matching a parsed name that gave no size.
    std::string s = f.pointSize > 0 ? std::to_string(f.pointSize) + "." : "";
    s += f.face;
    if (f.bold) s += " Bold";
    if (f.italic) s += " Italic";
    if (!f.charSet.empty()) s += " " + f.charSet;
    return s;
}

std::string MappedFamily(std::string_view face)
{
    // Only the first row for a face counts. A face missing from the table is taken as an installed
    // family as it stands.
    for (const auto& m : kFaces)
        if (iequals(face, m.face)) return m.family;
    return std::string(face);
}

std::string ProgramFace(std::string_view family)
{
    // The terminal and symbol faces are stand-ins, not what a user picks a family for.
    for (const auto& m : kFaces)
        if (iequals(family, m.family) && !IsSymbolFace(m.face) && !iequals(m.face, kTerminalFace)) return m.face;
    return std::string(family);
}

bool IsSymbolFace(std::string_view face) { return iequals(trim(face), "Marlett"); }

QFont QFontFromCompound(std::string_view name, const QFont& base)
{
    QFont font = base;
    auto f = ParseCompoundName(name);
    // An unparsable name keeps every property of `base`.
    if (!f) return font;
    font.setFamilies({detail::QText(MappedFamily(f->face))});
    if (f->pointSize > 0) font.setPointSize(f->pointSize);
    // Bold and italic are always set, so a bold `base` turns plain when the name lacks "Bold".
    font.setBold(f->bold);
    font.setItalic(f->italic);
    if (iequals(f->face, kTerminalFace)) font.setStyleHint(QFont::Monospace);
    return font;
}

QString SymbolText(std::string_view face, const QString& text)
{
    // Text in any other face passes through as it is. Characters in the symbol face that have no
    // case below are kept as they are too.
    if (!IsSymbolFace(face)) return text;
    QString out;
    for (QChar c : text) {
        switch (c.unicode()) {
        case '0': out += QChar(0x2581); break;  // minimise
        case '1': out += QChar(0x25A1); break;  // maximise
        case '2': out += QChar(0x2750); break;  // restore
        case '3': out += QChar(0x25C0); break;  // left
        case '4': out += QChar(0x25B6); break;  // right
        case '5': out += QChar(0x25B2); break;  // up
        case '6': out += QChar(0x25BC); break;  // down
        case 'a': out += QChar(0x2714); break;  // check mark
        case 'h': out += QChar(0x25CF); break;  // bullet
        case 'i': out += QChar(0x2022); break;  // small bullet
        case 'r': out += QChar(0x2715); break;  // close cross
        case 's': out += QChar(0x2753); break;  // help
        case 't': out += QChar(0x25B4); break;  // small up
        case 'u': out += QChar(0x25BE); break;  // small down
        default: out += c;
        }
    }
    return out;
}

}  // namespace rt
