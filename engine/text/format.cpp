/*
 * Turns numbers, dates and "{0}" patterns into text, and trims and URL-codes strings. A number
 * first becomes a string of decimal digits with a point position; rounding, grouping and scaling
 * then work on those digits, not on the binary value. One dispatcher picks the general, standard
 * or custom layout from the format string. Patterns are split into placeholders, whose arguments
 * are formatted by their stored type and padded to the requested width.
 */
#include "engine/text/format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "engine/text/utf16.h"

namespace engine {

namespace {

// A decimal number: sign, significant digits without leading zeros, and the position of the
// decimal point counted from the first digit (value = 0.d1d2d3... × 10^point). No digits means
// zero.
struct Decimal {
    bool negative = false;
    // After stripZeros there is no zero at either end: 120 is "12" with point 3, and 0.05 is "5"
    // with point -1. isZero depends on this.
    std::string digits;
    int point = 0;

    bool isZero() const { return digits.empty(); }
};

// Cutting leading zeros shifts the point, cutting trailing ones does not: "0012300" with point 5
// becomes "123" with point 3. The sign survives on a zero, so code that prints it also checks
// isZero.
void stripZeros(Decimal& d) {
    std::size_t first = d.digits.find_first_not_of('0');
    if (first == std::string::npos) {
        d.digits.clear();
        d.point = 0;
        return;
    }
    d.digits.erase(0, first);
    d.point -= static_cast<int>(first);
    std::size_t last = d.digits.find_last_not_of('0');
    d.digits.erase(last + 1);
}

Decimal fromInteger(std::int64_t v) {
    Decimal d;
    d.negative = v < 0;
    // Work on the unsigned magnitude so the smallest int64 has no overflow.
    std::uint64_t mag =
        d.negative ? (~static_cast<std::uint64_t>(v) + 1) : static_cast<std::uint64_t>(v);
    d.digits = std::to_string(mag);
    d.point = static_cast<int>(d.digits.size());
    stripZeros(d);
    return d;
}

// Parses text of the form "d.ddde[+-]XX" (as printf %e and to_chars scientific write it).
Decimal fromScientific(const char* text, bool negative) {
    Decimal d;
    d.negative = negative;
    const char* p = text;
    if (*p == '-') ++p;
    while (*p && *p != 'e' && *p != 'E') {
        if (*p >= '0' && *p <= '9') d.digits.push_back(*p);
        ++p;
    }
    int exp = 0;
    if (*p == 'e' || *p == 'E') exp = std::atoi(p + 1);
    // The exponent counts from after the first digit, the point from before it, hence the 1:
    // "1.234e+02" gives "1234" with point 3, which is 123.4.
    d.point = exp + 1;
    stripZeros(d);
    return d;
}

// The value with `significant` significant digits (rounded by the C library from the exact
// binary value).
Decimal fromFloating(double v, int significant) {
    char buf[64];
    // %e counts the digits after the first one, hence significant - 1. The sign removed by fabs is
    // restored through signbit.
    std::snprintf(buf, sizeof buf, "%.*e", significant - 1, std::fabs(v));
    return fromScientific(buf, std::signbit(v));
}

// Gives the fewest digits that read back as the same T. T must stay float for floats: 0.1f gives
// "1" with point 0, but widened to double it would give 0.10000000149011612.
template <class T>
Decimal shortestDecimal(T v) {
    // to_chars writes no terminator; the byte held back leaves room for the one fromScientific
    // needs.
    char buf[64];
    auto res =
        std::to_chars(buf, buf + sizeof buf - 1, std::fabs(v), std::chars_format::scientific);
    *res.ptr = '\0';
    return fromScientific(buf, std::signbit(v));
}

// Rounds half away from zero to `decimals` places after the point (negative: to tens, ...).
void roundTo(Decimal& d, int decimals) {
    if (d.isZero()) return;
    // For 2.345 to 2 places, keep is 1 + 2 = 3: "234" stays and the next digit, 5, rounds it up to
    // "235", which is 2.35.
    const int keep = d.point + decimals;  // number of digits that stay
    if (keep >= static_cast<int>(d.digits.size())) return;
    // The first dropped place lies before the stored digits and is 0, so the value rounds to zero:
    // 0.004 to 1 place has keep -1.
    if (keep < 0) {
        d.digits.clear();
        d.point = 0;
        return;
    }
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int i = keep - 1;
        // The carry turns nines into zeros. If it runs off the front, a new leading 1 moves the
        // point: 9.99 to 1 place goes "99", "00", "100" with point 2, which is 10. With keep 0 the
        // loop is skipped, and 0.05 to 1 place becomes 0.1.
        while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') {
            d.digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            d.point += 1;
        } else {
            d.digits[static_cast<std::size_t>(i)] += 1;
        }
    }
    stripZeros(d);
}

// The digits before the point (at least `minDigits`, zero-padded) of a rounded decimal.
std::string integerDigits(const Decimal& d, int minDigits) {
    std::string out;
    // Stripped zeros are put back: "12" with point 3 gives "120". A value below 1 yields no digits
    // here, so with minDigits 0 the result is empty.
    if (!d.isZero() && d.point > 0) {
        for (int i = 0; i < d.point; ++i) {
            out.push_back(i < static_cast<int>(d.digits.size())
                              ? d.digits[static_cast<std::size_t>(i)]
                              : '0');
        }
    }
    if (static_cast<int>(out.size()) < minDigits) {
        out.insert(0, static_cast<std::size_t>(minDigits) - out.size(), '0');
    }
    return out;
}

// The digits after the point, exactly `count` of them.
std::string fractionDigits(const Decimal& d, int count) {
    // Does not round, so call roundTo first. A negative index is a zero between the point and the
    // first digit: 0.05 with count 2 gives "05".
    std::string out;
    for (int i = 0; i < count; ++i) {
        const int idx = d.point + i;
        if (!d.isZero() && idx >= 0 && idx < static_cast<int>(d.digits.size())) {
            out.push_back(d.digits[static_cast<std::size_t>(idx)]);
        } else {
            out.push_back('0');
        }
    }
    return out;
}

// A comma goes in where the number of digits still to come is a multiple of three: "1234567"
// becomes "1,234,567". Pass digits alone, since a sign would be counted.
std::string groupThousands(const std::string& intDigits) {
    std::string out;
    const std::size_t n = intDigits.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
        out.push_back(intDigits[i]);
    }
    return out;
}

// Rounding comes before the split because a carry can add an integer digit: 9.999 to 2 places is
// 10.00. The sign test comes after it, so -0.004 prints as 0.00.
std::string fixed(Decimal d, int decimals, bool groups) {
    roundTo(d, decimals);
    std::string ip = integerDigits(d, 1);
    if (groups) ip = groupThousands(ip);
    std::string out;
    if (d.negative && !d.isZero()) out.push_back('-');
    out += ip;
    if (decimals > 0) {
        out.push_back('.');
        out += fractionDigits(d, decimals);
    }
    return out;
}

// General form: fixed notation unless the exponent is large or small, then "d.dddE+XX".
std::string general(const Decimal& d, int precision) {
    if (d.isZero()) return "0";
    std::string out;
    if (d.negative) out.push_back('-');
    const int ndig = static_cast<int>(d.digits.size());
    // Fixed notation lasts while the point is within the precision or the digits at hand: with
    // precision 7, 1E+10 has point 11 and takes the exponent form. At the small end 0.0001 (point
    // -3) stays fixed and 0.00001 becomes 1E-05.
    const int maxDigits = ndig > precision ? ndig : precision;
    if (d.point > maxDigits || d.point < -3) {
        out.push_back(d.digits[0]);
        if (ndig > 1) {
            out.push_back('.');
            out.append(d.digits, 1, std::string::npos);
        }
        const int exp = d.point - 1;
        out.push_back('E');
        out.push_back(exp < 0 ? '-' : '+');
        const int mag = exp < 0 ? -exp : exp;
        if (mag < 10) out.push_back('0');
        out += std::to_string(mag);
        return out;
    }
    if (d.point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-d.point), '0');
        out += d.digits;
    } else if (d.point >= ndig) {
        out += d.digits;
        out.append(static_cast<std::size_t>(d.point - ndig), '0');
    } else {
        out.append(d.digits, 0, static_cast<std::size_t>(d.point));
        out.push_back('.');
        out.append(d.digits, static_cast<std::size_t>(d.point), std::string::npos);
    }
    return out;
}

// A custom numeric form such as "#,##0", "0.##", "00" or "0.#'%'".
struct CustomSection {
    std::string prefix;   // literal text before the first digit placeholder
    std::string suffix;   // literal text after it (in order)
    int minInt = 0;       // '0's before the point, from the leftmost one
    int minFrac = 0;      // '0's after the point, up to the last one
    int maxFrac = 0;      // placeholders after the point
    bool groups = false;  // ',' between integer placeholders
    int scaleBy1000 = 0;  // ',' right before the point or the end of the integer placeholders
    int percent = 0;      // '%' count (each multiplies by 100)
    bool anyPlaceholder = false;
};

// Splits at ';' outside quotes and escapes, which are kept because parseSection reads them again.
// Even an empty format gives one piece, so customFormat may take sections[0].
std::vector<std::string> splitSections(std::string_view fmt) {
    std::vector<std::string> sections(1);
    char quote = 0;
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        const char c = fmt[i];
        if (quote) {
            if (c == quote) quote = 0;
            sections.back().push_back(c);
        } else if (c == '\\' && i + 1 < fmt.size()) {
            sections.back().push_back(c);
            sections.back().push_back(fmt[++i]);
        } else if (c == '\'' || c == '"') {
            quote = c;
            sections.back().push_back(c);
        } else if (c == ';') {
            sections.emplace_back();
        } else {
            sections.back().push_back(c);
        }
    }
    return sections;
}

// Reads a section in one pass. Literals go to the prefix until the first placeholder or point, and
// to the suffix from then on.
CustomSection parseSection(std::string_view s) {
    CustomSection sec;
    bool seenPoint = false;
    bool seenPlaceholder = false;
    bool seenZeroInt = false;
    int intPlaceholders = 0;
    int pendingCommas = 0;  // commas after the last integer placeholder
    int fracIndex = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        std::string* lit = seenPlaceholder ? &sec.suffix : &sec.prefix;
        if (c == '\'' || c == '"') {
            std::size_t end = s.find(c, i + 1);
            if (end == std::string_view::npos) end = s.size();
            lit->append(s.substr(i + 1, end - i - 1));
            i = end;
        } else if (c == '\\') {
            if (i + 1 < s.size()) lit->push_back(s[++i]);
        } else if (c == '0' || c == '#') {
            seenPlaceholder = true;
            sec.anyPlaceholder = true;
            if (!seenPoint) {
                // What follows a comma decides its meaning: another integer placeholder makes it
                // grouping, as in "#,##0"; the point or the end of the section makes it a division
                // by 1000, as in "0,,", which shows 5000000 as 5.
                if (pendingCommas > 0) sec.groups = true;
                pendingCommas = 0;
                ++intPlaceholders;
                if (c == '0') seenZeroInt = true;
                // From the leftmost '0' on, a '#' counts too: "#0##" asks for at least 3 integer
                // digits.
                if (seenZeroInt) ++sec.minInt;
            } else {
                ++fracIndex;
                sec.maxFrac = fracIndex;
                // Keeps the place of the last '0', so "0.0#0#" gives minFrac 3 and maxFrac 4.
                if (c == '0') sec.minFrac = fracIndex;
            }
        } else if (c == '.') {
            if (!seenPoint) {
                seenPoint = true;
                sec.scaleBy1000 += pendingCommas;
                pendingCommas = 0;
                seenPlaceholder = true;  // literals after the point belong to the suffix
            } else {
                lit->push_back(c);
            }
        } else if (c == ',') {
            if (!seenPoint && intPlaceholders > 0) {
                ++pendingCommas;
            }
        } else if (c == '%') {
            ++sec.percent;
            lit->push_back(c);
        } else {
            lit->push_back(c);
        }
    }
    if (!seenPoint) sec.scaleBy1000 += pendingCommas;
    return sec;
}

std::string customFormat(Decimal d, std::string_view fmt) {
    std::vector<std::string> sections = splitSections(fmt);
    std::string_view chosen = sections[0];
    bool dropSign = false;
    // A negative section supplies its own sign: "0;(0)" shows -5 as (5). If that section is empty,
    // the first one is used and the minus stays.
    if (d.negative && sections.size() >= 2 && !sections[1].empty()) {
        chosen = sections[1];
        dropSign = true;
    } else if (d.isZero() && sections.size() >= 3 && !sections[2].empty()) {
        chosen = sections[2];
    }
    const CustomSection sec = parseSection(chosen);
    // Percent and thousands move the point and leave the digits alone: 0.25 with "0%" goes from
    // point 0 to 2 and prints 25%. This must precede roundTo, so that 0.125 rounds as 12.5 to 13%.
    if (!d.isZero()) d.point += 2 * sec.percent - 3 * sec.scaleBy1000;
    if (!sec.anyPlaceholder) return sec.prefix + sec.suffix;
    roundTo(d, sec.maxFrac);
    std::string ip = integerDigits(d, sec.minInt);
    if (sec.groups) ip = groupThousands(ip);
    std::string frac = fractionDigits(d, sec.maxFrac);
    // Optional places lose their trailing zeros: 1.5 with "0.0##" has "500" and keeps "5", while 2
    // keeps one zero and prints 2.0.
    while (static_cast<int>(frac.size()) > sec.minFrac && !frac.empty() && frac.back() == '0') {
        frac.pop_back();
    }
    std::string out;
    if (d.negative && !d.isZero() && !dropSign) out.push_back('-');
    out += sec.prefix;
    out += ip;
    if (!frac.empty()) {
        out.push_back('.');
        out += frac;
    }
    out += sec.suffix;
    return out;
}

// Parses "F2", "d", "N0", "G", "X8"... into letter and precision (-1 when none). Only a single
// letter followed by at most two digits is a standard form; anything else is custom.
bool parseStandard(std::string_view fmt, char& letter, int& precision) {
    if (fmt.empty() || fmt.size() > 3) return false;
    const char c = fmt[0];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    // -1 marks a missing precision, which differs from 0: "F" gives 2 places, "F0" none.
    precision = -1;
    if (fmt.size() > 1) {
        precision = 0;
        for (std::size_t i = 1; i < fmt.size(); ++i) {
            if (fmt[i] < '0' || fmt[i] > '9') return false;
            precision = precision * 10 + (fmt[i] - '0');
        }
    }
    letter = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
    return true;
}

// For floating values, exact holds the shortest digits that read back unchanged and serves the
// general form, while display is rounded to 7 or 15 digits for the other forms. The float 16777216
// thus prints in full with an empty format but as 16777220 with "F0". For integers both are the
// same.
std::string formatDecimal(const Decimal& exact, const Decimal& display, bool isInteger,
                          std::int64_t intValue, int generalPrecision, std::string_view fmt) {
    if (fmt.empty()) return general(exact, generalPrecision);
    char letter = 0;
    int precision = -1;
    if (parseStandard(fmt, letter, precision)) {
        switch (letter) {
            case 'F':
                return fixed(display, precision < 0 ? 2 : precision, false);
            case 'N':
                return fixed(display, precision < 0 ? 2 : precision, true);
            case 'D':
                if (isInteger) {
                    // Precision is a minimum digit count that leaves out the sign: -7 with "D3" is
                    // -007.
                    std::string out = integerDigits(display, precision < 0 ? 1 : precision);
                    return (display.negative && !display.isZero() ? "-" : "") + out;
                }
                return general(exact, generalPrecision);
            case 'G':
                if (precision <= 0) return general(exact, generalPrecision);
                {
                    Decimal d = display;
                    // Precision minus point turns significant digits into places: 1234.5 with "G3"
                    // has point 4, so it rounds to -1 places, giving 1230, and prints as 1.23E+03.
                    roundTo(d, precision - d.point);
                    return general(d, precision);
                }
            case 'X':
                if (isInteger) {
                    char buf[32];
                    // The cast shows a negative value as 64-bit two's complement, so -1 is sixteen
                    // F's. The letter was made upper case, so fmt[0] decides the case of the
                    // digits.
                    std::snprintf(buf, sizeof buf, fmt[0] == 'x' ? "%llx" : "%llX",
                                  static_cast<unsigned long long>(intValue));
                    std::string out = buf;
                    if (precision > 0 && static_cast<int>(out.size()) < precision) {
                        out.insert(0, static_cast<std::size_t>(precision) - out.size(), '0');
                    }
                    return out;
                }
                return general(exact, generalPrecision);
            default:
                break;
        }
    }
    return customFormat(display, fmt);
}

// Days from 0001-01-01 to the given civil date (proleptic Gregorian).
void civilFromDays(std::int64_t days, int& year, int& month, int& day) {
    // Shift to the algorithm's era based at 0000-03-01: 0001-01-01 is day 306 of year 0.
    std::int64_t z = days + 306;
    // Maps a day count, 0 being 0001-01-01, to a date, using the 400-year Gregorian cycle of
    // 146097 days. Day 0 has z 306, so doe and doy are 306, mp is 10, d is 1 and m is 1; January
    // then raises the year from 0 to 1.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t y = yoe + era * 400;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March, which puts the leap day at the end of the counted year, where it
    // cannot shift the other months.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
    year = static_cast<int>(y);
    month = static_cast<int>(m);
    day = static_cast<int>(d);
}

// Width is a minimum; longer numbers are not cut. Expects v of 0 or more, as the zeros would land
// in front of a minus.
std::string padded(int v, std::size_t width) {
    std::string s = std::to_string(v);
    if (s.size() < width) s.insert(0, width - s.size(), '0');
    return s;
}

bool isUnicodeSpace(char32_t c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

}  // namespace

std::string formatNumber(std::int64_t value, std::string_view format) {
    const Decimal d = fromInteger(value);
    // No int64 magnitude has more than 19 digits, so with an empty format an integer does not
    // reach the exponent form.
    return formatDecimal(d, d, true, value, 19, format);
}

std::string formatNumber(float value, std::string_view format) {
    // NaN and infinity must leave here: their text has no digits, so fromScientific would turn
    // them into zero.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return formatDecimal(shortestDecimal(value), fromFloating(value, 7), false, 0, 7, format);
}

std::string formatNumber(double value, std::string_view format) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return formatDecimal(shortestDecimal(value), fromFloating(value, 15), false, 0, 15, format);
}

std::string shortestText(float value) {
    return formatNumber(value, "");
}
std::string shortestText(double value) {
    return formatNumber(value, "");
}

std::string formatDate(std::int64_t ticks, std::string_view format) {
    constexpr std::int64_t kTicksPerSecond = 10'000'000;
    constexpr std::int64_t kSecondsPerDay = 86'400;
    // Ticks are tenths of a microsecond counted from 0001-01-01; a negative count is taken as that
    // start. 864000000000 ticks are one day and give 0001-01-02 00:00:00.
    if (ticks < 0) ticks = 0;
    const std::int64_t seconds = ticks / kTicksPerSecond;
    const std::int64_t days = seconds / kSecondsPerDay;
    const int secOfDay = static_cast<int>(seconds % kSecondsPerDay);
    int year = 1, month = 1, day = 1;
    civilFromDays(days, year, month, day);
    const int hour = secOfDay / 3600;
    const int minute = secOfDay / 60 % 60;
    const int second = secOfDay % 60;
    if (format.empty()) format = "yyyy-MM-dd HH:mm:ss";

    std::string out;
    for (std::size_t i = 0; i < format.size();) {
        const char c = format[i];
        std::size_t run = 1;
        while (i + run < format.size() && format[i + run] == c) ++run;
        switch (c) {
            case 'y':
                // Up to two letters give the year within the century, more give the full year
                // padded to the run: 2024 is 24 with "yy", and year 5 is 0005 with "yyyy".
                out += run <= 2 ? padded(year % 100, run) : padded(year, run);
                break;
            case 'M':
                out += padded(month, run >= 2 ? 2 : 1);
                break;
            case 'd':
                out += padded(day, run >= 2 ? 2 : 1);
                break;
            case 'H':
                out += padded(hour, run >= 2 ? 2 : 1);
                break;
            case 'm':
                out += padded(minute, run >= 2 ? 2 : 1);
                break;
            case 's':
                out += padded(second, run >= 2 ? 2 : 1);
                break;
            case '\'':
            case '"': {
                // Quoted text is copied without its quotes, up to the end of the format if
                // unclosed. The index is set here because run counted quote characters, not the
                // length of the literal.
                std::size_t end = format.find(c, i + 1);
                if (end == std::string_view::npos) end = format.size();
                out.append(format.substr(i + 1, end - i - 1));
                i = end + 1;
                continue;
            }
            default:
                out.append(run, c);
                break;
        }
        i += run;
    }
    return out;
}

std::string FormatArg::toString(std::string_view format) const {
    if (const auto* i = std::get_if<std::int64_t>(&value_)) return formatNumber(*i, format);
    if (const auto* f = std::get_if<float>(&value_)) return formatNumber(*f, format);
    if (const auto* d = std::get_if<double>(&value_)) return formatNumber(*d, format);
    if (const auto* t = std::get_if<DateTicks>(&value_)) return formatDate(t->ticks, format);
    // Text ignores the format. std::get throws for another type, so a type added to value_ needs
    // its own branch above.
    return std::get<std::string>(value_);
}

namespace {

// The inside of a placeholder "{index[,alignment][:format]}".
struct Placeholder {
    std::size_t index = 0;
    int alignment = 0;
    std::string_view format;
};

void skipSpaces(std::string_view inner, std::size_t& p) {
    while (p < inner.size() && inner[p] == ' ') ++p;
}

// Reads ",[-]digits" at `p`; false when no digit follows the comma.
bool readAlignment(std::string_view inner, std::size_t& p, int& alignment) {
    ++p;
    skipSpaces(inner, p);
    bool neg = false;
    if (p < inner.size() && inner[p] == '-') {
        neg = true;
        ++p;
    }
    bool digits = false;
    while (p < inner.size() && inner[p] >= '0' && inner[p] <= '9') {
        alignment = alignment * 10 + (inner[p] - '0');
        digits = true;
        ++p;
        // Stops before the number can overflow. Digits left over are not ':', so readPlaceholder
        // rejects "0,123456" and it is copied as written.
        if (alignment > 10'000) break;
    }
    if (neg) alignment = -alignment;
    skipSpaces(inner, p);
    return digits;
}

// The placeholder `inner` names, or nothing when it is not one (it is then copied as written).
std::optional<Placeholder> readPlaceholder(std::string_view inner) {
    Placeholder ph;
    std::size_t p = 0;
    bool hasIndex = false;
    while (p < inner.size() && inner[p] >= '0' && inner[p] <= '9') {
        ph.index = ph.index * 10 + static_cast<std::size_t>(inner[p] - '0');
        hasIndex = true;
        ++p;
        if (ph.index > 1'000'000) break;
    }
    skipSpaces(inner, p);
    if (!hasIndex) return std::nullopt;
    if (p < inner.size() && inner[p] == ',' && !readAlignment(inner, p, ph.alignment))
        return std::nullopt;
    // After the index and alignment just ':' may follow; the rest, spaces included, is the format.
    // "0,8:F2" gives index 0, alignment 8 and "F2".
    if (p < inner.size()) {
        if (inner[p] != ':') return std::nullopt;
        ph.format = inner.substr(p + 1);
    }
    return ph;
}

// `text` padded with spaces to |alignment| UTF-16 units: on the left for a positive alignment,
// on the right for a negative one.
void appendAligned(std::string& out, std::string text, int alignment) {
    const std::size_t width = static_cast<std::size_t>(alignment < 0 ? -alignment : alignment);
    // Text already wide enough is not cut, so columns can overflow their width.
    const std::size_t len = utf16Length(text);
    if (len < width) {
        if (alignment > 0) {
            text.insert(0, width - len, ' ');
        } else {
            text.append(width - len, ' ');
        }
    }
    out += text;
}

}  // namespace

std::string formatArgs(std::string_view pattern, std::initializer_list<FormatArg> args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    const FormatArg* argv = args.begin();
    const std::size_t argc = args.size();
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '}') {
            out.push_back('}');
            i += (i + 1 < pattern.size() && pattern[i + 1] == '}') ? 2 : 1;
            continue;
        }
        if (c != '{') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out.push_back('{');
            i += 2;
            continue;
        }
        // The first '}' ends the placeholder, so a format cannot contain one. Without any, the
        // rest of the pattern is copied as written.
        const std::size_t close = pattern.find('}', i + 1);
        if (close == std::string_view::npos) {
            out.append(pattern.substr(i));
            break;
        }
        const auto ph = readPlaceholder(pattern.substr(i + 1, close - i - 1));
        // A malformed placeholder or an index without an argument stays visible: "{5}" with two
        // arguments is copied as it is.
        if (!ph || ph->index >= argc)
            out.append(pattern.substr(i, close - i + 1));
        else
            appendAligned(out, argv[ph->index].toString(ph->format), ph->alignment);
        i = close + 1;
    }
    return out;
}

std::string trimStart(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t next = pos;
        if (!isUnicodeSpace(decodeUtf8(text, next))) break;
        pos = next;
    }
    return std::string(text.substr(pos));
}

// Scans from the front, decoding whole characters, and remembers where the last non-space one
// ended. Text of spaces alone leaves end at 0 and gives an empty string.
std::string trimEnd(std::string_view text) {
    std::size_t end = 0;  // end of the last non-space character
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t cp = decodeUtf8(text, pos);
        if (!isUnicodeSpace(cp)) end = pos;
    }
    return std::string(text.substr(0, end));
}

std::string trim(std::string_view text) {
    // The string from trimStart lives until the end of this expression, so trimEnd may view it.
    return trimEnd(trimStart(text));
}

// Works byte by byte: a space becomes '+', and a real '+' becomes %2B so that unescapeUrl can tell
// them apart. A character of several UTF-8 bytes gives one %XX per byte.
std::string escapeUrl(std::string_view text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        // Unsigned, because a negative char would give a negative index into kHex.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '*') {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

// Reverses escapeUrl. A '%' without two hex digits after it is copied as it is, so "100%" comes
// back unchanged.
std::string unescapeUrl(std::string_view text) {
    auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace engine
