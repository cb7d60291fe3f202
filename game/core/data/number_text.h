#pragma once
// Number texts of the stored records and the rules tables, independent of the locale.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace number_text {

// The text a record float is stored as: the shortest of 7 or 9 significant digits that reads
// back as the same single-precision value, a full stop as decimal point, no point for whole
// values ("3", "12.5", "0.1", "16777216"), and the exponent form "1E-05", "1.5E+20" when the
// exponent is below -4 or not below the digits used. A value that JSON cannot hold is stored
// as the nearest one it can: NaN as 0, infinities as the largest finite float of that sign.
std::string floatText(float value);
void appendFloatText(std::string& out, float value);

// A table integer: optional blanks around, an optional sign, decimal digits only, in int32
// range. "1.0", "1e3", "" and "12a" give nothing.
std::optional<std::int32_t> parseTableInt(std::string_view text);

// A table float: optional blanks around, an optional sign, digits with an optional decimal
// point, an optional exponent. Values too large for a float give nothing; values too small
// for one read as zero.
std::optional<float> parseTableFloat(std::string_view text);

// A decimal number already known to be well-formed JSON number text, rounded once to the
// nearest float. Too large gives nothing; too small reads as zero.
std::optional<float> parseFloatText(std::string_view jsonNumber);

// Whether well-formed JSON number text stands for a value a double can hold once rounded to
// the nearest one: beyond the largest finite double (1e309, 1 followed by 400 zeros) is not;
// values too small for one (1e-400) are, as zero.
bool withinDoubleRange(std::string_view jsonNumber);

}  // namespace number_text
