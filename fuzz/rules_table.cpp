// The rules-table reader: the rows it reads, written back as a table, read as the same rows in
// the same order.
#include <charconv>
#include <string>

#include "fuzz/check.h"
#include "game/core/data/number_text.h"
#include "game/core/data/rules_tables.h"

namespace {

// Escapes one character at a time, so the ampersands it adds are not escaped again. Tab, line feed
// and carriage return become numeric references because XML attribute normalisation would turn the
// raw characters into spaces.
void appendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\t':
                out += "&#9;";
                break;
            case '\n':
                out += "&#10;";
                break;
            case '\r':
                out += "&#13;";
                break;
            default:
                out += c;
        }
    }
}

// Writes one attribute with a leading space, which separates it from the tag name or the attribute
// before it. The type of the member picks the branch at compile time: only strings need escaping,
// and floats use the project's own writer.
template <class Row, class T>
void appendField(std::string& out, const Row& row, const TableField<Row, T>& f) {
    out += ' ';
    out += f.attribute;
    out += "=\"";
    const T& v = row.*(f.member);
    if constexpr (std::is_same_v<T, std::string>) {
        appendEscaped(out, v);
    } else if constexpr (std::is_same_v<T, float>) {
        out += number_text::floatText(v);
    } else {
        out += std::to_string(v);
    }
    out += '"';
}

template <class Row>
std::string writeTable(const OrderedMap<std::string, Row>& rows) {
    std::string out = "<root>";
    for (const auto& entry : rows) {
        const Row& row = entry.second;
        out += "<t";
        // Expands over the field list in order, so each row carries all of its listed fields. An
        // empty map gives a root element with no rows.
        std::apply([&](const auto&... f) { (appendField(out, row, f), ...); },
                   TableFields<Row>::list);
        out += "/>";
    }
    out += "</root>";
    return out;
}

// Texts the XML form cannot carry back as they are (a NUL ends an attribute).
template <class Row>
bool writable(const OrderedMap<std::string, Row>& rows) {
    bool ok = true;
    for (const auto& entry : rows) {
        const Row& row = entry.second;
        std::apply(
            [&](const auto&... f) {
                (([&](const auto& field) {
                     using T = std::decay_t<decltype(row.*(field.member))>;
                     if constexpr (std::is_same_v<T, std::string>) {
                         // Only string fields are tested, since the numeric ones are written as
                         // digits and cannot bring in a NUL.
                         if ((row.*(field.member)).find('\0') != std::string::npos) ok = false;
                     }
                 }(f)),
                 ...);
            },
            TableFields<Row>::list);
    }
    return ok;
}

template <class Row>
void roundTrip(std::string_view xml) {
    OrderedMap<std::string, Row> rows;
    // Input that is refused or cannot be written back is skipped, not counted as a failure. From
    // here on the table must survive the trip.
    if (RulesTables::readText(xml, rows) != TableStatus::Ok || !writable(rows)) return;
    const std::string written = writeTable(rows);
    OrderedMap<std::string, Row> again;
    FUZZ_CHECK(RulesTables::readText(written, again) == TableStatus::Ok);
    // Comparing the keys first checks count and order, and makes each lookup below certain to find
    // its row.
    FUZZ_CHECK(again.keys() == rows.keys());
    for (const auto& [key, row] : rows) FUZZ_CHECK(again.at(key) == row);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view xml = fuzzText(data, size);
    roundTrip<RobotExcel>(xml);
    roundTrip<PilotExcel>(xml);
    roundTrip<QuestExcel>(xml);

    // The table number readers agree with their own writers.
    if (auto v = number_text::parseTableFloat(xml)) {
        // The whole result is compared, so a refused second read fails the check just as a
        // different number does.
        FUZZ_CHECK(number_text::parseTableFloat(number_text::floatText(*v)) == v);
    }
    if (auto v = number_text::parseTableInt(xml)) {
        FUZZ_CHECK(number_text::parseTableInt(std::to_string(*v)) == v);
    }
    return 0;
}
