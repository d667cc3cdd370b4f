// File-name masks with the Windows rules (FindFirstFile), letters compared
// without case (ASCII):
//   '*'  any run of characters;
//   '*' before a '.': any run that does not pass the name's last dot, so
//        "*.prg" matches "a.b.prg" but not "a.prg.bak";
//   '?'  one character, or nothing at a dot or at the end of the name, so
//        "??.txt" matches "a.txt" and "ab.txt" but not "abc.txt";
//   '.' before '?', '*' or at the end: a dot, or nothing at the end of the name.
// Hence "*.*" and "*" match every name (with or without a dot), and "*."
// matches only names without a dot (no extension). A mask is a virtual name:
// an escape "|HH" (sys/Paths.h) is that byte of the native name, literally.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rt {

class FileMask {
public:
    explicit FileMask(std::string_view mask);
    bool matches(std::string_view name) const;

private:
    enum class Kind : unsigned char { Literal, Star, DosStar, DosQm, DosDot };
    struct Token {
        Kind kind;
        char c;
    };
    std::vector<Token> m_tokens;
    bool m_all = false;
};

bool MaskMatch(std::string_view name, std::string_view mask);
bool HasWildcards(std::string_view s);

}  // namespace rt
