/*
 * Turns JSON text into an arena of values for record fields to be read from, and appends JSON
 * values to strings. Document::parse copies the text, and Parser walks it once by recursive
 * descent, filling the arena's node and child lists; any syntax error drops the whole document.
 * Node is then a light handle of document pointer and index whose lookups and conversions read the
 * arena, so it must not outlive its Document. Whole-number fields go through wholeNumber, which
 * checks their range, and decimals reach it by way of nearestWhole. The appending functions are
 * independent of the arena, but share the UTF-8 check with the parser.
 */
#include "game/core/data/record_json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "game/core/data/number_text.h"

namespace record_json {

namespace {

// Integers split by sign: Int holds those written with a minus, UInt the rest, so the full ranges
// of int64 and uint64 both fit. Float covers decimals, exponents and integers beyond 64 bits, and
// is kept as text rather than converted.
enum class Kind : std::uint8_t { Null, Bool, Int, UInt, Float, String, Array, Object };

}  // namespace

// The parsed values in one arena. Texts are views into the document's own copy of the
// source, or into decoded copies for strings that held escapes.
struct Document::Impl {
    // Which members count depends on kind: `i` for Int, `u` for UInt, `text` for String and Float,
    // and the child range for Array and Object. The others keep their defaults, so check kind
    // before reading one.
    struct Data {
        Kind kind = Kind::Null;
        std::uint32_t firstChild = 0;  // into `children`
        std::uint32_t childCount = 0;
        std::int64_t i = 0;
        std::uint64_t u = 0;
        std::string_view text;  // string value, or the number's own text
        std::string_view key;   // member name when the value sits in an object
    };
    std::string source;
    // A deque, because adding at its end never moves the strings already there. Short strings
    // store their characters inside the object itself, so a vector that regrew would leave the
    // nodes' views dangling.
    std::deque<std::string> decoded;
    // Node 0 is the root, since a value's node is added before those of its children;
    // Document::root relies on this.
    std::vector<Data> nodes;
    // Node indices, with the children of one container side by side, so a container needs just a
    // start and a count.
    std::vector<std::uint32_t> children;
};

namespace {

using Impl = Document::Impl;

// Declared ahead because Parser::string checks raw text with it; appendString uses it too.
std::size_t utf8SequenceLength(std::string_view s, std::size_t i);

// A strict JSON reader (RFC 8259): one value, surrounded only by white space.
class Parser {
  public:
    explicit Parser(Impl& impl) : impl_(impl), s_(impl.source) {}

    bool parseDocument() {
        skipSpace();
        std::uint32_t root = 0;
        if (!value(root, 0)) return false;
        skipSpace();
        // Anything left after the value, such as a second value, fails the text.
        return pos_ == s_.size();
    }

  private:
    // Bounds the recursion between value and container, so deeply nested input fails instead of
    // exhausting the stack. The root is at depth 0, and a value at depth 257 is refused.
    static constexpr int kMaxDepth = 256;

    void skipSpace() {
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
            ++pos_;
        }
    }

    // Hands out an index instead of a reference, because a later addNode may reallocate the
    // vector.
    std::uint32_t addNode(Kind kind) {
        impl_.nodes.emplace_back();
        impl_.nodes.back().kind = kind;
        return static_cast<std::uint32_t>(impl_.nodes.size() - 1);
    }

    // Does not look at what follows the word. In "truex" the 'x' is caught by the caller, which
    // expects a comma, a closer or the end of the text.
    bool literal(std::string_view word) {
        if (s_.compare(pos_, word.size(), word) != 0) return false;
        pos_ += word.size();
        return true;
    }

    // Reads one value at pos_ and puts its node index in `out`. The first character settles the
    // kind. A node may already have been added when this fails, which does no harm because parse
    // then discards the document.
    bool value(std::uint32_t& out, int depth) {
        if (pos_ >= s_.size() || depth > kMaxDepth) return false;
        char c = s_[pos_];
        switch (c) {
            case '{':
                return container(out, depth, Kind::Object, '}');
            case '[':
                return container(out, depth, Kind::Array, ']');
            case '"': {
                std::string_view text;
                if (!string(text)) return false;
                out = addNode(Kind::String);
                impl_.nodes[out].text = text;
                return true;
            }
            case 't':
                // True and false give the same node: which one it was is not recorded, and each
                // Node::read overload refuses a Bool.
                out = addNode(Kind::Bool);
                return literal("true");
            case 'f':
                out = addNode(Kind::Bool);
                return literal("false");
            case 'n':
                out = addNode(Kind::Null);
                return literal("null");
            default:
                // Also the way out for characters that start no value: number fails on whatever is
                // not a digit or '-'. That is how the trailing comma in "[1,]" is refused.
                return number(out);
        }
    }

    // An object's members (name, ':' and value) or an array's items, comma-separated up to
    // `closer`.
    bool container(std::uint32_t& out, int depth, Kind kind, char closer) {
        ++pos_;  // '{' or '['
        // The container's node comes before its children's, which keeps the root at index 0. Only
        // the index is held while the children are parsed, as `nodes` may move meanwhile.
        out = addNode(kind);
        // scratch_ is one stack shared by all open containers; the entries from `mark` on belong
        // to this one.
        std::size_t mark = scratch_.size();
        skipSpace();
        // The empty container is handled before the loop, because inside it a value must follow.
        if (pos_ < s_.size() && s_[pos_] == closer) {
            ++pos_;
            return close(out, mark);
        }
        while (true) {
            skipSpace();
            std::string_view key;
            if (kind == Kind::Object && !memberName(key)) return false;
            std::uint32_t child = 0;
            if (!value(child, depth + 1)) return false;
            // The name is set once the value has been parsed, since the member's node does not
            // exist before that. The key's view points into the source or `decoded`, so growth of
            // `nodes` leaves it valid.
            if (kind == Kind::Object) impl_.nodes[child].key = key;
            scratch_.push_back(child);
            skipSpace();
            if (pos_ >= s_.size()) return false;
            if (s_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (s_[pos_] != closer) return false;
            ++pos_;
            return close(out, mark);
        }
    }

    // A member's name and its ':', with the white space after it.
    bool memberName(std::string_view& key) {
        if (pos_ >= s_.size() || s_[pos_] != '"') return false;
        if (!string(key)) return false;
        skipSpace();
        if (pos_ >= s_.size() || s_[pos_] != ':') return false;
        ++pos_;
        skipSpace();
        return true;
    }

    // Moves the children gathered since `mark` into the arena, contiguously.
    bool close(std::uint32_t node, std::size_t mark) {
        // Inner containers close first. For [1,[2,3]] the nodes are 0 outer, 1 the 1, 2 inner, 3
        // the 2 and 4 the 3. Closing the inner one moves 3,4 from scratch_ {1,3,4} to `children`,
        // giving it start 0 and count 2. The outer one then appends 1,2, so `children` is
        // {3,4,1,2} and its start is 2.
        Impl::Data& d = impl_.nodes[node];
        d.firstChild = static_cast<std::uint32_t>(impl_.children.size());
        d.childCount = static_cast<std::uint32_t>(scratch_.size() - mark);
        impl_.children.insert(impl_.children.end(), scratch_.begin() + static_cast<long>(mark),
                              scratch_.end());
        // Drops this container's entries, so the parent finds its own on top and can push this
        // node after them.
        scratch_.resize(mark);
        return true;
    }

    static int hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Reads exactly four hex digits at pos_ and moves past them only on success; fewer characters
    // left, or a character of another kind, fails.
    bool hex4(std::uint32_t& out) {
        if (pos_ + 4 > s_.size()) return false;
        out = 0;
        for (int k = 0; k < 4; ++k) {
            int h = hex(s_[pos_ + static_cast<std::size_t>(k)]);
            if (h < 0) return false;
            out = out * 16 + static_cast<std::uint32_t>(h);
        }
        pos_ += 4;
        return true;
    }

    // Writes a code point as one to four UTF-8 bytes, six bits in each byte after the first. For
    // example 0x20AC takes the three-byte branch and gives E2 82 AC. Surrogates must be kept out
    // by the caller, as unicodeEscape does.
    static void appendCodePoint(std::string& out, std::uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // A string token; the text is a view of the source when it holds no escape.
    bool string(std::string_view& out) {
        ++pos_;  // '"'
        const std::size_t begin = pos_;
        // Stays null until the first escape, so a string without one costs no copy. From then on,
        // `decoded` collects the text and copiedUpTo marks the start of the raw stretch not yet
        // copied.
        std::string* decoded = nullptr;
        std::size_t copiedUpTo = begin;
        while (true) {
            if (pos_ >= s_.size()) return false;
            auto b = static_cast<unsigned char>(s_[pos_]);
            // A quote seen here ends the string, because an escaped one is consumed by escape()
            // together with its backslash.
            if (b == '"') break;
            // Raw control characters, line breaks included, are invalid inside a JSON string and
            // have to be written as escapes.
            if (b < 0x20) return false;
            if (b >= 0x80) {
                std::size_t n = utf8SequenceLength(s_, pos_);
                if (n == 0) return false;
                // Steps over the whole sequence once it has proved valid, so malformed UTF-8 in a
                // string fails the document.
                pos_ += n;
                continue;
            }
            if (b != '\\') {
                ++pos_;
                continue;
            }
            if (!decoded) decoded = &impl_.decoded.emplace_back();
            // Copies the raw run up to the backslash before the escape adds its character. For a,
            // backslash, n, b that appends "a", then a line feed, and "b" follows after the loop.
            decoded->append(s_.substr(copiedUpTo, pos_ - copiedUpTo));
            ++pos_;
            if (!escape(*decoded)) return false;
            copiedUpTo = pos_;
        }
        if (decoded) {
            decoded->append(s_.substr(copiedUpTo, pos_ - copiedUpTo));
            // The view is taken after the last append, since an append may move the string's
            // buffer.
            out = *decoded;
        } else {
            out = s_.substr(begin, pos_ - begin);
        }
        ++pos_;  // closing '"'
        return true;
    }

    // The character that the letter after a backslash stands for, 0 for none.
    static char simpleEscape(char e) {
        switch (e) {
            case '"':
                return '"';
            case '\\':
                return '\\';
            case '/':
                return '/';
            case 'b':
                return '\b';
            case 'f':
                return '\f';
            case 'n':
                return '\n';
            case 'r':
                return '\r';
            case 't':
                return '\t';
            default:
                return 0;
        }
    }

    // The escape after a backslash, appended to `decoded`.
    bool escape(std::string& decoded) {
        if (pos_ >= s_.size()) return false;
        const char e = s_[pos_++];
        // Zero can mean "no simple escape" because none of these letters yields a NUL; a NUL
        // character is written with the 'u' form, handled below.
        if (const char c = simpleEscape(e)) {
            decoded += c;
            return true;
        }
        if (e != 'u') return false;
        std::uint32_t cp = 0;
        if (!unicodeEscape(cp)) return false;
        appendCodePoint(decoded, cp);
        return true;
    }

    // The code point of a unicode escape's four hex digits (after its 'u'); a surrogate pair
    // takes both halves.
    bool unicodeEscape(std::uint32_t& cp) {
        if (!hex4(cp)) return false;
        // A high surrogate means nothing alone, so a second escape holding a low one must follow
        // at once. D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            std::uint32_t low = 0;
            if (pos_ + 2 > s_.size() || s_[pos_] != '\\' || s_[pos_ + 1] != 'u') return false;
            pos_ += 2;
            if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            return true;
        }
        // A low surrogate with no high one before it fails; other values are complete code points.
        return cp < 0xDC00 || cp > 0xDFFF;
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // Checks the JSON grammar by hand first, then converts. The grammar is tighter than that of
    // many number parsers: no leading '+', no ".5" and no "5.".
    bool number(std::uint32_t& out) {
        const std::size_t begin = pos_;
        bool negative = false;
        if (pos_ < s_.size() && s_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        if (pos_ >= s_.size() || !isDigit(s_[pos_])) return false;
        // A leading zero stands alone. In "012" the number ends after the 0, and the caller then
        // fails on the '1'.
        if (s_[pos_] == '0') {
            ++pos_;
        } else {
            while (pos_ < s_.size() && isDigit(s_[pos_])) ++pos_;
        }
        bool integral = true;
        if (pos_ < s_.size() && s_[pos_] == '.') {
            integral = false;
            ++pos_;
            if (pos_ >= s_.size() || !isDigit(s_[pos_])) return false;
            while (pos_ < s_.size() && isDigit(s_[pos_])) ++pos_;
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            integral = false;
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
            if (pos_ >= s_.size() || !isDigit(s_[pos_])) return false;
            while (pos_ < s_.size() && isDigit(s_[pos_])) ++pos_;
        }
        std::string_view text = s_.substr(begin, pos_ - begin);
        // Plain integers are converted here. If from_chars reports that the value does not fit,
        // control falls through to the text form below: 18446744073709551615 is still a UInt,
        // while 18446744073709551616 becomes a Float node.
        if (integral) {
            if (negative) {
                std::int64_t v = 0;
                auto res = std::from_chars(text.data(), text.data() + text.size(), v);
                if (res.ec == std::errc()) {
                    out = addNode(Kind::Int);
                    impl_.nodes[out].i = v;
                    return true;
                }
            } else {
                std::uint64_t v = 0;
                auto res = std::from_chars(text.data(), text.data() + text.size(), v);
                if (res.ec == std::errc()) {
                    out = addNode(Kind::UInt);
                    impl_.nodes[out].u = v;
                    return true;
                }
            }
        }
        // Decimals, exponents and integers too long for 64 bits keep their text. One beyond
        // the range of a double is refused, as the game's other JSON reader refuses it, even
        // where the value would be ignored: both readers take exactly the same texts.
        if (!number_text::withinDoubleRange(text)) return false;
        out = addNode(Kind::Float);
        impl_.nodes[out].text = text;
        return true;
    }

    Impl& impl_;
    // Views the document's own copy of the text, not the caller's, so the views cut from it live
    // as long as the document.
    std::string_view s_;
    std::size_t pos_ = 0;
    // Indices of children whose containers are still open; see close.
    std::vector<std::uint32_t> scratch_;
};

bool isDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

// A decimal number taken as a whole number: the nearest one, a half going to the even
// neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). Worked out on the digits of the JSON number text,
// so the answer is exact at any size: nothing when it lies beyond 19 digits.
std::optional<__int128> nearestWhole(std::string_view text) {
    // Expects text that number() has accepted. The value is treated as a row of digits plus the
    // position of its decimal point, so the exponent just shifts that position and no
    // floating-point step can round.
    bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    std::string digits;
    long long point = 0;  // digits before the decimal point
    std::size_t i = 0;
    for (; i < text.size() && isDecimalDigit(text[i]); ++i) digits += text[i];
    point = static_cast<long long>(digits.size());
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && isDecimalDigit(text[i]); ++i) digits += text[i];
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool down = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) down = text[i++] == '-';
        long long e = 0;
        for (; i < text.size() && isDecimalDigit(text[i]); ++i) {
            // Stops adding digits once e reaches a thousand million, so an absurdly long exponent
            // cannot overflow; e stays below ten thousand million.
            if (e < 1'000'000'000LL) e = e * 10 + (text[i] - '0');
        }
        point += down ? -e : e;
    }
    std::size_t lead = digits.find_first_not_of('0');
    // All digits are zero, so the value is 0 whatever the exponent says. This has to come before
    // the size test, or 0e99 would count as too large.
    if (lead == std::string::npos) return 0;
    digits.erase(0, lead);
    // Removing leading zeros moves the point by the same count. "0.05e2" has digits "005" and
    // point 1 + 2 = 3; without the two zeros it is "5" with point 1, which is 5.
    point -= static_cast<long long>(lead);
    // Also bounds the loop below, which otherwise would run once for each place of a huge
    // exponent. Nineteen digits can still exceed int64, so the caller compares the result with the
    // field's range.
    if (point > 19) return std::nullopt;
    const long long n = static_cast<long long>(digits.size());
    unsigned __int128 whole = 0;
    // Places past the last written digit count as zero: "1e2" has one digit and point 3, and gives
    // 1, 10, 100.
    for (long long k = 0; k < point; ++k) {
        whole = whole * 10 +
                static_cast<unsigned>(k < n ? digits[static_cast<std::size_t>(k)] - '0' : 0);
    }
    // The first dropped digit and whether anything nonzero follows it decide the rounding.
    const char first = point >= 0 && point < n ? digits[static_cast<std::size_t>(point)] : '0';
    bool restNonzero = false;
    for (long long k = std::max(point + 1, 0LL); k < n; ++k) {
        if (digits[static_cast<std::size_t>(k)] != '0') restNonzero = true;
    }
    if (point < 0) restNonzero = true;  // every digit lies below the first dropped one
    // A half is exactly a 5 with nothing but zeros after it. 2.5 has whole 2, which is even, and
    // stays 2; 3.5 has whole 3 and goes up to 4; 2.51 goes up because of the 1. The sign is
    // applied afterwards, so negatives mirror this.
    const bool up = first > '5' || (first == '5' && (restNonzero || whole % 2 == 1));
    if (up) ++whole;
    const __int128 value = static_cast<__int128>(whole);
    return negative ? -value : value;
}

// The whole number a number node gives an integer field, when it fits [lo, hi]. A decimal
// number is taken at its nearest whole value; only one whose value lies outside the field's
// range fails.
bool wholeNumber(const Impl::Data& d, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
    switch (d.kind) {
        case Kind::Int:
            if (d.i < lo || d.i > hi) return false;
            out = d.i;
            return true;
        case Kind::UInt:
            if (d.u > static_cast<std::uint64_t>(hi)) return false;
            out = static_cast<std::int64_t>(d.u);
            return true;
        case Kind::Float: {
            // Decided by value: one below the minimum fails, it never becomes the minimum.
            std::optional<__int128> v = nearestWhole(d.text);
            // The range test follows the rounding. For an int32 field, -2147483648.5 rounds to the
            // even -2147483648 and fits, while -2147483648.6 rounds to -2147483649 and fails.
            if (!v || *v < lo || *v > hi) return false;
            out = static_cast<std::int64_t>(*v);
            return true;
        }
        default:
            return false;
    }
}

void appendUtf8Replacement(std::string& out) {
    out += "\xEF\xBF\xBD";
}

// Length of a valid UTF-8 sequence starting at s[i], or 0.
std::size_t utf8SequenceLength(std::string_view s, std::size_t i) {
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t n;
    std::uint32_t cp;
    if (b < 0x80) return 1;
    // C0 and C1 are left out because they could only begin an overlong form of an ASCII character.
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        cp = b & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // The lead byte alone does not rule out everything: E0 80 80 is an overlong form, ED A0 80 a
    // surrogate, and F4 90 80 80 lies above 0x10FFFF.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return n;
}

}  // namespace

// Writes the quoted form that Parser::string accepts. Quotes, backslashes and control characters
// are escaped, and valid UTF-8 is copied as it stands.
void appendString(std::string& out, std::string_view text) {
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        auto b = static_cast<unsigned char>(c);
        if (b >= 0x80) {
            // Bytes that are not UTF-8 would make the stored text unreadable; they are
            // written as the replacement character.
            std::size_t n = utf8SequenceLength(text, i);
            if (n == 0) {
                appendUtf8Replacement(out);
                // Moves on by a single byte, so each bad byte gets its own replacement: a cut-off
                // E2 82 becomes two. A valid character right after a bad byte is therefore kept.
                ++i;
            } else {
                out.append(text.substr(i, n));
                i += n;
            }
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (b < 0x20) {
                    // Other control characters are not allowed raw in JSON strings.
                    static const char* hex = "0123456789abcdef";
                    // Two fixed zeros are enough because b is below 0x20: 0x1F gives the digits 1
                    // and f.
                    out += "\\u00";
                    out += hex[b >> 4];
                    out += hex[b & 15];
                } else {
                    out += c;
                }
        }
        ++i;
    }
    out += '"';
}

void appendInt(std::string& out, std::int64_t value) {
    // The longest int64, -9223372036854775808, takes 20 characters. to_chars adds no terminator,
    // so the length comes from res.ptr.
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

void appendFloat(std::string& out, float value) {
    number_text::appendFloatText(out, value);
}

void appendList(std::string& out, const std::vector<std::string>& list) {
    out += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) out += ',';
        appendString(out, list[i]);
    }
    out += ']';
}

Document::Document() : impl_(std::make_unique<Impl>()) {}
Document::~Document() = default;

std::unique_ptr<Document> Document::parse(std::string_view text) {
    std::unique_ptr<Document> doc(new Document());
    Impl& impl = *doc->impl_;
    // The copy must be in place before the Parser is built, because its view and the nodes' texts
    // point into it. The caller's text is not needed after parse returns.
    impl.source.assign(text);
    // A guess at the value count to save reallocations, not a limit: 600 bytes of text reserve 104
    // entries, and the vectors grow if there are more.
    impl.nodes.reserve(text.size() / 6 + 4);
    impl.children.reserve(text.size() / 6 + 4);
    Parser parser(impl);
    if (!parser.parseDocument() || impl.nodes.empty()) return nullptr;
    return doc;
}

namespace {
// The index is not checked; it comes from the root or from `children`. The arena is not changed
// after parse, so the reference holds as long as the document.
const Impl::Data& dataOf(const Document* doc, std::uint32_t index) {
    return doc->impl().nodes[index];
}
}  // namespace

bool Node::isObject() const {
    return doc_ && dataOf(doc_, index_).kind == Kind::Object;
}

bool Node::isString() const {
    return doc_ && dataOf(doc_, index_).kind == Kind::String;
}

namespace {
std::uint32_t childOf(const Document* doc, std::uint32_t index, std::size_t i) {
    const Impl::Data& d = dataOf(doc, index);
    // Values other than arrays and objects have a child count of 0, so any position throws for
    // them. The node itself must be valid, as doc is used without a null check.
    if (i >= d.childCount) throw std::out_of_range("record_json::Node: no such member");
    return doc->impl().children[d.firstChild + i];
}
}  // namespace

std::size_t Node::memberCount() const {
    // Gives 0 for an invalid node or one that is not an object, so a loop over the members simply
    // does not run.
    return isObject() ? dataOf(doc_, index_).childCount : 0;
}

std::string_view Node::memberName(std::size_t i) const {
    return dataOf(doc_, childOf(doc_, index_, i)).key;
}

Node Node::memberValue(std::size_t i) const {
    return Node(doc_, childOf(doc_, index_, i));
}

Node Node::member(std::string_view name) const {
    if (!isObject()) return {};
    const Impl::Data& d = dataOf(doc_, index_);
    // Walks backwards so that the last duplicate wins: in {"a":1,"a":2} the name "a" finds 2. The
    // scan is linear and runs anew for each lookup.
    for (std::size_t k = d.childCount; k-- > 0;) {
        std::uint32_t c = doc_->impl().children[d.firstChild + k];
        if (dataOf(doc_, c).key == name) return Node(doc_, c);
    }
    return {};
}

// Goes through a 64-bit value checked against the int32 limits, so the cast below cannot lose
// anything.
bool Node::read(std::int32_t& out) const {
    std::int64_t v = 0;
    if (!doc_ || !wholeNumber(dataOf(doc_, index_), std::numeric_limits<std::int32_t>::min(),
                              std::numeric_limits<std::int32_t>::max(), v)) {
        return false;
    }
    out = static_cast<std::int32_t>(v);
    return true;
}

bool Node::read(std::int64_t& out) const {
    return doc_ && wholeNumber(dataOf(doc_, index_), std::numeric_limits<std::int64_t>::min(),
                               std::numeric_limits<std::int64_t>::max(), out);
}

bool Node::read(float& out) const {
    if (!doc_) return false;
    const Impl::Data& d = dataOf(doc_, index_);
    switch (d.kind) {
        case Kind::Int:
            // One conversion straight from the 64-bit integer to float, without a double between,
            // so it rounds just once.
            out = static_cast<float>(d.i);
            return true;
        case Kind::UInt:
            out = static_cast<float>(d.u);
            return true;
        case Kind::Float: {
            // Converted from the number's own text, which is why the parser keeps it. A text that
            // yields no float fails the read and leaves `out` alone.
            auto v = number_text::parseFloatText(d.text);
            if (!v) return false;
            out = *v;
            return true;
        }
        default:
            return false;
    }
}

bool Node::read(std::string& out) const {
    if (!doc_) return false;
    const Impl::Data& d = dataOf(doc_, index_);
    // Null reads as empty text, matching writeField, which writes null for an empty text marked
    // nullWhenEmpty. Number fields have no such case and fail on null.
    if (d.kind == Kind::Null) {
        out.clear();
        return true;
    }
    if (d.kind != Kind::String) return false;
    out.assign(d.text);
    return true;
}

bool Node::read(std::vector<std::string>& out) const {
    if (!doc_) return false;
    const Impl::Data& d = dataOf(doc_, index_);
    if (d.kind == Kind::Null) {
        out.clear();
        return true;
    }
    if (d.kind != Kind::Array) return false;
    // Filled aside and moved over at the end, so an item that is not a string leaves `out`
    // unchanged. Null stands for an empty list as a whole, but as an item it fails.
    std::vector<std::string> list;
    list.reserve(d.childCount);
    for (std::uint32_t k = 0; k < d.childCount; ++k) {
        const Impl::Data& item = dataOf(doc_, doc_->impl().children[d.firstChild + k]);
        if (item.kind != Kind::String) return false;
        list.emplace_back(item.text);
    }
    out = std::move(list);
    return true;
}

}  // namespace record_json

std::string RecordJson::writeString(std::string_view text) {
    std::string out;
    record_json::appendString(out, text);
    return out;
}

std::optional<std::string> RecordJson::readString(std::string_view json) {
    auto doc = record_json::Document::parse(json);
    if (!doc) return std::nullopt;
    const auto root = doc->root();
    std::string out;
    // The isString test is needed because read alone would also take null as empty text. `out` is
    // a copy, so it outlasts the document, which is destroyed on return.
    if (!root.isString() || !root.read(out)) return std::nullopt;
    return out;
}
