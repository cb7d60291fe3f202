#pragma once
// Locale-independent text formatting in the composite form the game's texts use:
// "{0}", "{1:F1}", "{0:0.##}", "{0:#,##0}", "{2:00}", "{0:yyyy-MM-dd}", with "{{" and "}}"
// for literal braces.
//
// Numbers:
//   - "{0}" writes integers in decimal and floating-point values in their shortest form that
//     reads back to the same value ("1.5", "0.1", "1E+20" style exponents past 1e15).
//   - Standard forms: "F<n>"/"f<n>" (fixed, n decimals, default 2), "D<n>"/"d<n>" (integers,
//     at least n digits), "N<n>" (fixed with thousands groups, default 2 decimals).
//   - Custom forms built of '0' (digit or zero), '#' (digit if significant), '.', ',' (groups
//     of three when placed between digit placeholders, a divisor by 1000 per trailing comma
//     before the point), '%' (value × 100), literal characters and quoted text.
//   - Rounding, for "F", "N" and custom forms alike: a float is first taken to 7 significant
//     digits and a double to 15 (their display precision), and that decimal text is rounded
//     half away from zero to the places the form shows. So 2.5 "F0" gives "3", 0.35f "F1"
//     gives "0.4" and 2.675f "0.##" gives "2.68", as the players would read them.
//   - Negative values that round to zero are written without the sign ("-0.001" "0.#" -> "0").
// Dates: arguments of type DateTicks (100-nanosecond ticks since 0001-01-01) with "yyyy", "MM",
//   "dd", "HH", "mm", "ss", "M", "d", "H" and literal characters.
// A placeholder whose argument index is missing, or a brace that does not close, stays in the
// text as written; formatting never throws.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// A date and time on the tick scale (ticks / 10,000,000 = seconds since 0001-01-01 00:00).
struct DateTicks {
    std::int64_t ticks = 0;
};

class FormatArg {
  public:
    FormatArg(int v) : value_(static_cast<std::int64_t>(v)) {}
    FormatArg(long v) : value_(static_cast<std::int64_t>(v)) {}
    FormatArg(long long v) : value_(static_cast<std::int64_t>(v)) {}
    FormatArg(unsigned v) : value_(static_cast<std::int64_t>(v)) {}
    FormatArg(unsigned long v) : value_(static_cast<std::int64_t>(v)) {}
    FormatArg(unsigned long long v) : value_(static_cast<std::int64_t>(v)) {}
    FormatArg(float v) : value_(v) {}
    FormatArg(double v) : value_(v) {}
    FormatArg(bool v) : value_(std::string(v ? "True" : "False")) {}
    FormatArg(const char* v) : value_(std::string(v ? v : "")) {}
    FormatArg(std::string_view v) : value_(std::string(v)) {}
    FormatArg(const std::string& v) : value_(v) {}
    FormatArg(DateTicks v) : value_(v) {}

    // The argument written with a format (the part after ':' in a placeholder; may be empty).
    std::string toString(std::string_view format) const;

  private:
    std::variant<std::int64_t, float, double, std::string, DateTicks> value_;
};

// Composite formatting: placeholders "{index[,alignment][:format]}" replaced by the arguments.
std::string formatArgs(std::string_view pattern, std::initializer_list<FormatArg> args);

template <class... Args>
std::string format(std::string_view pattern, const Args&... args) {
    return formatArgs(pattern, {FormatArg(args)...});
}

// Single values with a format string as in a placeholder ("F1", "#,##0", "0.##", "yyyy-MM-dd").
std::string formatNumber(std::int64_t value, std::string_view format);
std::string formatNumber(float value, std::string_view format);
std::string formatNumber(double value, std::string_view format);
std::string formatDate(std::int64_t ticks, std::string_view format);

// The shortest decimal text that reads back as the same value ("0.1", "1.5", "3", "1E+20").
std::string shortestText(float value);
std::string shortestText(double value);

// The text without the white space at its start and end (ASCII and Unicode spaces).
std::string trim(std::string_view text);
std::string trimStart(std::string_view text);
std::string trimEnd(std::string_view text);

// Percent-encoding for links: the UTF-8 bytes of everything but letters, digits and "-_.*"
// become "%XX" with capital hex digits, and a space becomes "+".
std::string escapeUrl(std::string_view text);
// The reverse: "%XX" back to bytes and "+" to a space; a malformed escape stays as written.
std::string unescapeUrl(std::string_view text);

}  // namespace engine
