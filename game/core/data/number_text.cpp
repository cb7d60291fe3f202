#include "game/core/data/number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace number_text {

namespace {

// Digits and decimal exponent of a value written with `digits` significant digits.
struct Decimal {
    char mantissa[12];  // the significant digits, no point, no trailing zeros
    int length = 0;
    int exponent = 0;  // value = 0.d1d2d3... × 10^(exponent + 1), i.e. d1.d2d3 × 10^exponent
};

Decimal toDecimal(float magnitude, int digits) {
    char buf[32];
    auto res =
        std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, digits - 1);
    *res.ptr = '\0';
    Decimal d;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') d.mantissa[d.length++] = *p;
    }
    d.exponent = (*p == 'e') ? std::atoi(p + 1) : 0;
    while (d.length > 1 && d.mantissa[d.length - 1] == '0') --d.length;
    return d;
}

bool readsBackAs(float magnitude, int digits) {
    char buf[32];
    auto res =
        std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, digits - 1);
    float back = 0;
    auto parsed = std::from_chars(buf, res.ptr, back);
    return parsed.ec == std::errc() && back == magnitude;
}

void appendDecimal(std::string& out, const Decimal& d, int precision) {
    const int e = d.exponent;
    if (e > -5 && e < precision) {
        if (e >= 0) {
            for (int i = 0; i <= e; ++i) out += i < d.length ? d.mantissa[i] : '0';
            if (d.length > e + 1) {
                out += '.';
                out.append(d.mantissa + e + 1, static_cast<std::size_t>(d.length - e - 1));
            }
        } else {
            out += "0.";
            out.append(static_cast<std::size_t>(-e - 1), '0');
            out.append(d.mantissa, static_cast<std::size_t>(d.length));
        }
        return;
    }
    out += d.mantissa[0];
    if (d.length > 1) {
        out += '.';
        out.append(d.mantissa + 1, static_cast<std::size_t>(d.length - 1));
    }
    out += 'E';
    out += e < 0 ? '-' : '+';
    int a = e < 0 ? -e : e;
    if (a < 10) out += '0';
    out += std::to_string(a);
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The power of ten of the leading nonzero digit of well-formed decimal text (digits, an optional
// point and digits, an optional exponent), or nothing when every digit is zero. Long exponents
// saturate: the answer only needs to tell values far above one from values far below it.
std::optional<long long> leadingPower(std::string_view body) {
    constexpr long long kCap = 1'000'000'000'000LL;
    std::size_t i = 0;
    long long intDigits = 0;        // digits before the point after leading zeros
    long long zerosAfterPoint = 0;  // zeros after the point before the first nonzero digit
    bool seen = false;
    for (; i < body.size() && isDigit(body[i]); ++i) {
        if (seen || body[i] != '0') {
            seen = true;
            if (intDigits < kCap) ++intDigits;
        }
    }
    if (i < body.size() && body[i] == '.') {
        for (++i; i < body.size() && isDigit(body[i]); ++i) {
            if (!seen && body[i] == '0') {
                if (zerosAfterPoint < kCap) ++zerosAfterPoint;
            } else {
                seen = true;
            }
        }
    }
    if (!seen) return std::nullopt;
    long long exponent = 0;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) negative = body[i++] == '-';
        for (; i < body.size() && isDigit(body[i]); ++i) {
            if (exponent < kCap) exponent = exponent * 10 + (body[i] - '0');
        }
        if (negative) exponent = -exponent;
    }
    return (intDigits > 0 ? intDigits - 1 : -zerosAfterPoint - 1) + exponent;
}

// from_chars reports both overflow and underflow as out of range; the two are told apart by
// the value the text stands for, not by the characters it holds.
std::optional<float> parseDecimal(std::string_view body, bool negative) {
    float value = 0;
    auto res =
        std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (res.ptr != body.data() + body.size()) return std::nullopt;
    if (res.ec == std::errc::result_out_of_range) {
        std::optional<long long> power = leadingPower(body);
        // Out of range with every digit zero cannot happen; read it as the zero it is.
        if (power && *power >= 0) return std::nullopt;
        value = 0;
    } else if (res.ec != std::errc()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

}  // namespace

void appendFloatText(std::string& out, float value) {
    if (std::isnan(value)) value = 0;
    if (std::isinf(value)) {
        value = value > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
    }
    if (std::signbit(value)) out += '-';
    float magnitude = std::fabs(value);
    if (magnitude == 0) {
        out += '0';
        return;
    }
    int precision = readsBackAs(magnitude, 7) ? 7 : 9;
    appendDecimal(out, toDecimal(magnitude, precision), precision);
}

std::string floatText(float value) {
    std::string out;
    appendFloatText(out, value);
    return out;
}

std::optional<std::int32_t> parseTableInt(std::string_view text) {
    std::string_view s = trimBlanks(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    std::int64_t v = 0;
    for (char c : s) {
        if (!isDigit(c)) return std::nullopt;
        v = v * 10 + (c - '0');
        if (v > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) {
            return std::nullopt;
        }
    }
    if (negative) v = -v;
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(v);
}

std::optional<float> parseTableFloat(std::string_view text) {
    std::string_view s = trimBlanks(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Validate the shape: digits [. digits] or . digits, then an optional exponent.
    std::size_t i = 0;
    std::size_t intDigits = 0, fracDigits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++intDigits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++fracDigits;
    }
    if (intDigits + fracDigits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && isDigit(s[i])) ++i, ++expDigits;
        if (expDigits == 0) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    return parseDecimal(s, negative);
}

std::optional<float> parseFloatText(std::string_view jsonNumber) {
    bool negative = false;
    if (!jsonNumber.empty() && jsonNumber.front() == '-') {
        negative = true;
        jsonNumber.remove_prefix(1);
    }
    if (jsonNumber.empty()) return std::nullopt;
    return parseDecimal(jsonNumber, negative);
}

bool withinDoubleRange(std::string_view jsonNumber) {
    if (!jsonNumber.empty() && jsonNumber.front() == '-') jsonNumber.remove_prefix(1);
    double value = 0;
    auto res = std::from_chars(jsonNumber.data(), jsonNumber.data() + jsonNumber.size(), value,
                               std::chars_format::general);
    if (res.ptr != jsonNumber.data() + jsonNumber.size()) return false;
    if (res.ec == std::errc()) return true;
    if (res.ec != std::errc::result_out_of_range) return false;
    // Out of range both ways: only a value above one overflows.
    std::optional<long long> power = leadingPower(jsonNumber);
    return !power || *power < 0;
}

}  // namespace number_text
