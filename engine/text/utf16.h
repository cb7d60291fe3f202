#pragma once
// Text lengths and cuts counted in UTF-16 code units, the way the game's rules measure
// names and messages, over text stored as UTF-8.
//
// Code points below U+10000 count one unit, the others two (a surrogate pair). A byte that
// does not start or continue a valid UTF-8 sequence counts as one unit, as a replacement
// character would.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// The number of UTF-16 code units of the text.
std::size_t utf16Length(std::string_view utf8);

// The first `units` UTF-16 units of the text (the whole text when it is shorter). A cut that
// would fall between the two halves of a surrogate pair keeps neither half, so the result is
// always valid UTF-8 and never longer than `units` units.
std::string utf16Cut(std::string_view utf8, std::size_t units);

// Conversions between UTF-8 and UTF-16. Invalid UTF-8 bytes become U+FFFD; lone surrogates in
// UTF-16 input become U+FFFD too.
std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);

// Decodes one code point at `pos`, moving `pos` past it. Returns U+FFFD (advancing one byte)
// for an invalid sequence. `pos` must be below utf8.size().
char32_t decodeUtf8(std::string_view utf8, std::size_t& pos);

// Appends the UTF-8 form of a code point (U+FFFD for surrogates and values past U+10FFFF).
void appendUtf8(std::string& out, char32_t cp);

}  // namespace engine
