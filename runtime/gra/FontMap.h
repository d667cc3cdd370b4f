// Compound font names ("9.Arial Bold") and the installed faces that stand in
// for the desktop fonts the library names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class QFont;
class QString;

namespace rt {

struct CompoundFont {
    int pointSize = 0;  // 0 when the name gives none
    std::string face;
    bool bold = false;
    bool italic = false;
    std::string charSet;  // the closing character-set word as written ("Cyrillic", "(Cyrillic)"), or ""
};

// Blanks around the size and between words are allowed ("  13.Comic Sans MS Bold").
std::optional<CompoundFont> ParseCompoundName(std::string_view name);
std::string MakeCompoundName(const CompoundFont& f);

// The installed family that draws a face: Arial -> Liberation Sans and so on.
std::string MappedFamily(std::string_view face);
// The other way, for a family the user picked: Liberation Serif -> Times New
// Roman. Families that stand for no face of the program's stay as they are.
std::string ProgramFace(std::string_view family);
bool IsSymbolFace(std::string_view face);  // Marlett: letters stand for window symbols

// The runtime's fixed-pitch terminal face and the default face of parts.
inline constexpr const char* kTerminalFace = "Terminal";
inline constexpr const char* kDefaultCompoundName = "8.Arial";

// Layer only: the QFont for a compound name (size 0 keeps `base`'s size), and
// the text to draw for a caption in a symbol face.
QFont QFontFromCompound(std::string_view name, const QFont& base);
QString SymbolText(std::string_view face, const QString& text);

}  // namespace rt
