/*
 * Checks text from outside before it is stored or shown: UTF-8 form, control and invisible
 * characters, blank ends and key spelling. The three scanners walk the string one code point at a
 * time through a shared strict decoder, stepping by the length it returns and stopping at 0, which
 * would otherwise loop forever. The blank and key checks compare bytes directly and do not prove
 * that the text is well-formed.
 */
#include "backend/service_impl.h"

namespace backend::text {

namespace {
// Decodes one code point at s[i]; returns its byte length, 0 when malformed.
int decode(std::string_view s, std::size_t i, char32_t* cp) {
    // Where plain char is signed, bytes from 0x80 up would be negative and fail the range tests
    // below.
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    if (c < 0x80) {
        *cp = c;
        return 1;
    }
    int len = 0;
    char32_t v = 0;
    // The lead byte gives the length and the top bits. For C3 A9, v starts as 3, and the
    // continuation byte makes it (3 << 6) | 0x29 = 0xE9.
    if ((c & 0xE0) == 0xC0) {
        len = 2;
        v = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        v = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        v = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is malformed; this test also keeps the loop below
    // inside the view.
    if (i + static_cast<std::size_t>(len) > s.size()) return 0;
    for (int k = 1; k < len; ++k) {
        unsigned char cc = b(i + static_cast<std::size_t>(k));
        if ((cc & 0xC0) != 0x80) return 0;
        v = (v << 6) | (cc & 0x3F);
    }
    // Indexed by length: the smallest value that needs that many bytes. C0 80 decodes to 0, below
    // 0x80, so this overlong form is refused, as are surrogates and values past U+10FFFF.
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (v < kMin[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    *cp = v;
    return len;
}
}  // namespace

bool validUtf8(std::string_view s, int* units) {
    int n = 0;
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        int len = decode(s, i, &cp);
        if (len == 0) return false;
        // Counts UTF-16 units: code points from U+10000 up take a surrogate pair.
        n += cp >= 0x10000 ? 2 : 1;
        i += static_cast<std::size_t>(len);
    }
    // Written on success alone; a caller's count stays unchanged when the text is malformed.
    if (units != nullptr) *units = n;
    return true;
}

bool hasControl(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        int len = decode(s, i, &cp);
        // Malformed text counts as a hit, so a caller that refuses on true refuses it too.
        if (len == 0) return true;
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F)) return true;
        i += static_cast<std::size_t>(len);
    }
    return false;
}

bool hasInvisible(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        int len = decode(s, i, &cp);
        if (len == 0) return true;
        bool invisible = cp == 0x00AD ||                    // soft hyphen
                         cp == 0x034F ||                    // combining grapheme joiner
                         cp == 0x061C ||                    // Arabic letter mark
                         cp == 0x115F || cp == 0x1160 ||    // Hangul choseong/jungseong fillers
                         cp == 0x17B4 || cp == 0x17B5 ||    // Khmer inherent vowels
                         cp == 0x180E ||                    // Mongolian vowel separator
                         (cp >= 0x200B && cp <= 0x200F) ||  // zero-width space, joiners, marks
                         (cp >= 0x2028 && cp <= 0x202E) ||  // separators, embeddings, overrides
                         (cp >= 0x2060 && cp <= 0x206F) ||  // word joiner, invisible operators,
                                                            // isolates, deprecated formats
                         cp == 0x3164 ||                    // Hangul filler
                         cp == 0xFEFF ||                    // byte order mark
                         cp == 0xFFA0 ||                    // halfwidth Hangul filler
                         (cp >= 0xFFF9 && cp <= 0xFFFB);    // interlinear annotation
        if (invisible) return true;
        i += static_cast<std::size_t>(len);
    }
    return false;
}

// Looks at one end per call, the last character when `atEnd` is true, otherwise the first.
bool isBlankAt(std::string_view s, bool atEnd) {
    if (s.empty()) return false;
    unsigned char c = static_cast<unsigned char>(atEnd ? s.back() : s.front());
    if (c == ' ' || c == '\t') return true;
    // U+3000 IDEOGRAPHIC SPACE and U+00A0 NO-BREAK SPACE, which look like nothing.
    auto has = [&](std::string_view blank) {
        return atEnd ? s.ends_with(blank) : s.starts_with(blank);
    };
    return has("\xE3\x80\x80") || has("\xC2\xA0");
}

bool validKey(std::string_view key) {
    if (key.empty() || key.size() > limits::kMaxKeyBytes) return false;
    for (char c : key) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '.' || c == '-';
        if (!ok) return false;
    }
    return true;
}

}  // namespace backend::text
