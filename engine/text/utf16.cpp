/*
 * Reads UTF-8 one code point at a time to measure, cut or convert text in UTF-16 units. decodeUtf8
 * alone judges whether bytes are valid, and the counting, cutting and toUtf16 loops all advance
 * through it, so they agree on the length of broken input too. appendUtf8 is the writing side,
 * used for replacements and by toUtf8. Nothing is kept between calls; the caller's position
 * carries the progress.
 */
#include "engine/text/utf16.h"

namespace engine {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

}  // namespace

char32_t decodeUtf8(std::string_view s, std::size_t& pos) {
    const auto c0 = static_cast<unsigned char>(s[pos]);
    if (c0 < 0x80) {
        ++pos;
        return c0;
    }
    std::size_t len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    // C0 and C1 could only begin overlong forms of ASCII, so they fall to the last branch together
    // with stray continuation bytes and F5 to FF.
    if (c0 >= 0xC2 && c0 <= 0xDF) {
        len = 2;
        cp = c0 & 0x1F;
        min = 0x80;
    } else if (c0 >= 0xE0 && c0 <= 0xEF) {
        len = 3;
        cp = c0 & 0x0F;
        min = 0x800;
    } else if (c0 >= 0xF0 && c0 <= 0xF4) {
        len = 4;
        cp = c0 & 0x07;
        min = 0x10000;
    } else {
        ++pos;
        return kReplacement;
    }
    // A sequence cut off by the end gives up only its first byte, and the rest are judged again: a
    // final E2 82 yields two replacements.
    if (pos + len > s.size()) {
        ++pos;
        return kReplacement;
    }
    for (std::size_t i = 1; i < len; ++i) {
        const auto c = static_cast<unsigned char>(s[pos + i]);
        // Stepping over the lead byte alone keeps a good character behind it: E2 41 42 decodes as
        // U+FFFD, "A", "B".
        if (!isContinuation(c)) {
            ++pos;
            return kReplacement;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // `min` rejects overlong forms: E0 80 80 gives 0, below 0x800. The other tests catch F4 90 and
    // up, and encoded surrogates.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kReplacement;
    }
    pos += len;
    return cp;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::size_t utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        units += decodeUtf8(utf8, pos) >= 0x10000 ? 2 : 1;
    }
    return units;
}

std::string utf16Cut(std::string_view utf8, std::size_t units) {
    std::string out;
    std::size_t used = 0;
    std::size_t pos = 0;
    std::size_t kept = 0;  // the bytes from `kept` to the character being read go out as they are
    while (pos < utf8.size()) {
        const std::size_t start = pos;
        const char32_t cp = decodeUtf8(utf8, pos);
        const std::size_t need = cp >= 0x10000 ? 2 : 1;
        if (used + need > units) {
            // Going back to the start keeps the character that did not fit out of the final
            // append.
            pos = start;
            break;
        }
        used += need;
        // A genuine U+FFFD takes three bytes, so an advance of one marks a bad byte. The valid run
        // before it is copied first, then the replacement.
        if (cp == kReplacement && pos - start == 1 &&
            static_cast<unsigned char>(utf8[start]) >= 0x80) {
            out.append(utf8.substr(kept, start - kept));
            appendUtf8(out, cp);
            kept = pos;
        }
    }
    out.append(utf8.substr(kept, pos - kept));
    return out;
}

std::u16string toUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any input, since no UTF-8 byte yields more than one unit.
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const char32_t cp = decodeUtf8(utf8, pos);
        if (cp >= 0x10000) {
            const char32_t v = cp - 0x10000;
            // U+1F600 leaves v = 0xF600, which splits into D83D and DE00.
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string toUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t u = utf16[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            const char32_t cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
                                (static_cast<char32_t>(utf16[i + 1]) - 0xDC00);
            appendUtf8(out, cp);
            ++i;
        } else {
            appendUtf8(out, u);  // lone surrogates become U+FFFD in appendUtf8
        }
    }
    return out;
}

}  // namespace engine
