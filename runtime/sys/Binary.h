// Numbers and values as byte strings, lowest byte first (as Windows stores
// them). A text shorter than the number's size reads as if padded with zero
// bytes; longer texts are read from their first bytes.
//
// Var2Bin/Bin2Var serialise an rt::Value (format "KVV1", version 1):
//   header   "KV" 0x01 0x00
//   value    one type byte, then:
//     'U'    nothing (NIL)
//     'L'    one byte, 0 or 1
//     'N'    8 bytes, IEEE-754 double, lowest byte first (NaN, infinities and -0 kept)
//     'C'    4-byte length, then the bytes (any bytes, NULs included)
//     'D'    4-byte signed Julian day number, 0 for the empty date
//     'A'    4-byte element count, then the elements
//     'R'    4-byte index: the same array as the index-th 'A' written before
//            (0-based, in writing order), so shared arrays come back shared;
//            only a finished array can be referred to. An array that holds
//            itself (at any depth) is written with NIL in place of the inner
//            reference: arrays are reference-counted, and a value that holds
//            itself would never be freed
//     'O'    an object: 4-byte length and its class name; reads back as NIL
//     'B'    a code block: nothing follows; reads back as NIL
// Bin2Var answers NIL for data that no Var2Bin wrote: a wrong header, a cut or
// overlong text, an unknown type byte, a reference to no finished earlier
// array, or arrays nested 1,000 levels deep (Var2Bin writes such arrays as NIL).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Value.h"

namespace rt {

int Bin2I(std::string_view s);            // signed 16 bits
std::int32_t Bin2L(std::string_view s);   // signed 32 bits
std::uint32_t Bin2U(std::string_view s);  // unsigned 32 bits
// The low 16 / 32 bits of the number's whole part (two's complement).
std::string I2Bin(double n);
std::string L2Bin(double n);

std::string Var2Bin(const Value& v);
Value Bin2Var(std::string_view data);

}  // namespace rt
