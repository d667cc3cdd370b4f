// The runtime's one text rule.
//
// A text is a byte string in UTF-8. A byte that does not belong to a valid
// UTF-8 sequence (a stray byte, as texts built byte by byte or read from older
// tables carry) stands for its character in Windows code page 1252, wherever
// the text is counted, cut, changed in case or shown; so one stray byte never
// spoils the characters around it. Codes 0 to 255 (`Chr`, `Asc`, key codes)
// are code page 1252 too; the five codes the page leaves free (129, 141, 143,
// 144, 157) keep their own number as their character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rt {

char32_t Cp1252Char(int code);  // code 0..255
int Cp1252Code(char32_t c);     // 0..255, or -1 for a character outside the page
// A character's code (`Asc`, key codes): its code page 1252 code, else its Unicode number.
int CharCode(char32_t c);

// The character at byte i (a stray byte as its code page 1252 character);
// i moves past it.
char32_t NextChar(std::string_view s, std::size_t& i);
void AppendChar(std::string& out, char32_t c);  // as UTF-8

bool IsUtf8(std::string_view s);
// The text as valid UTF-8: each stray byte becomes its code page 1252 character.
std::string CleanText(std::string_view s);
// The same, each stray byte becoming `stray` instead: for text from outside
// the program that claims to be UTF-8 (U+FFFD, say).
std::string CleanText(std::string_view s, char32_t stray);
// A text file's bytes as a text: as they are when valid UTF-8, else every
// byte a code page 1252 character (an older file written in that page).
std::string FileText(std::string_view bytes);
// UTF-16 units, two bytes each in the order given, as UTF-8, up to a zero
// unit or the end; a surrogate without its pair becomes U+FFFD.
std::string Utf16Text(std::string_view bytes, bool bigEndian = false);

// The leading whole characters of s that fit in n bytes (a fixed-width field).
std::string_view LeftBytes(std::string_view s, std::size_t n);

}  // namespace rt
