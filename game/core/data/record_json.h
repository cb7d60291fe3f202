#pragma once
// The JSON form of the stored records.
//
// Writing: one flat object of the record's fields in declaration order under their names;
// integers in decimal, floats in their shortest 7- or 9-digit form (number_text.h), texts as
// JSON strings (a nullable text with no value as null), lists of text as arrays. A map is one
// object of record objects keyed by the map key, in the map's order.
//
// Reading: the record starts from its constructor and takes only the members present;
// unknown members are ignored. An integer field takes an integer or a decimal number, the
// latter at its nearest whole value (a half to the even neighbour); a float field takes any
// number. Text that is not JSON, a value of the wrong kind, or a number that does not fit its
// field (an int32 past its range, a float past the float range) fails the whole text: nothing
// is returned. A number beyond the range of a double is not taken as JSON anywhere in the text,
// not even in an ignored member; one too small for a double reads as zero.
// A map's entries keep the order of the object's members.
//
// Why a reader of our own beside nlohmann-json (which reads the game's other JSON): a float
// field is converted from the number's own text straight to single precision
// (number_text::parseFloatText), where nlohmann keeps only a double, and decimal -> double ->
// float rounds some texts to the neighbouring float, so a stored record would not read back as
// written; and an object keeps every member in text order, duplicates included (a field takes
// the last), where nlohmann's objects keep one value per key. Both readers take exactly the
// same texts as JSON (the double-range rule above).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "game/core/data/ordered_map.h"
#include "game/core/data/records.h"

namespace record_json {

// Appending writers of the JSON values a record holds.
void appendString(std::string& out, std::string_view text);
void appendInt(std::string& out, std::int64_t value);
void appendFloat(std::string& out, float value);
void appendList(std::string& out, const std::vector<std::string>& list);

class Document;

// A read-only view of one value of a parsed document.
class Node {
  public:
    Node() = default;
    bool valid() const { return doc_ != nullptr; }
    bool isObject() const;
    bool isString() const;

    // Members of an object, in text order.
    std::size_t memberCount() const;
    std::string_view memberName(std::size_t i) const;
    Node memberValue(std::size_t i) const;
    // The value of the last member of that name (the one a reader ends up with), or an
    // invalid node when the object has none.
    Node member(std::string_view name) const;

    // Conversions into a field; false when the value does not fit the field's kind or range.
    bool read(std::int32_t& out) const;
    bool read(std::int64_t& out) const;
    bool read(float& out) const;
    bool read(std::string& out) const;
    bool read(std::vector<std::string>& out) const;

  private:
    friend class Document;
    Node(const Document* doc, std::uint32_t index) : doc_(doc), index_(index) {}
    const Document* doc_ = nullptr;
    std::uint32_t index_ = 0;
};

// A parsed JSON text.
class Document {
  public:
    ~Document();
    // Nothing when the text is not valid JSON.
    static std::unique_ptr<Document> parse(std::string_view text);
    Node root() const { return Node(this, 0); }

    struct Impl;
    const Impl& impl() const { return *impl_; }

  private:
    Document();
    std::unique_ptr<Impl> impl_;
};

template <class R, class T>
void writeField(std::string& out, const R& rec, const RecordField<R, T>& f) {
    appendString(out, f.name);
    out += ':';
    const T& v = rec.*(f.member);
    if constexpr (std::is_same_v<T, std::string>) {
        if (f.nullWhenEmpty && v.empty()) {
            out += "null";
        } else {
            appendString(out, v);
        }
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        appendList(out, v);
    } else if constexpr (std::is_same_v<T, float>) {
        appendFloat(out, v);
    } else {
        static_assert(std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>);
        appendInt(out, v);
    }
}

template <class R>
void appendRecord(std::string& out, const R& rec) {
    out += '{';
    bool first = true;
    std::apply(
        [&](const auto&... f) {
            ((out += first ? "" : ",", first = false, writeField(out, rec, f)), ...);
        },
        RecordFields<R>::list);
    out += '}';
}

template <class R>
bool readRecordFrom(const Node& obj, R& rec) {
    if (!obj.isObject()) return false;
    return std::apply(
        [&](const auto&... f) {
            return ([&](const auto& field) {
                Node m = obj.member(field.name);
                return !m.valid() || m.read(rec.*(field.member));
            }(f) && ...);
        },
        RecordFields<R>::list);
}

}  // namespace record_json

// Writing and reading records, record maps and plain JSON strings.
struct RecordJson {
    template <class R>
    static std::string write(const R& rec) {
        std::string out;
        record_json::appendRecord(out, rec);
        return out;
    }

    template <class R>
    static std::string writeMap(const OrderedMap<std::string, R>& map) {
        std::string out;
        out.reserve(map.size() * 96 + 2);
        out += '{';
        bool first = true;
        for (const auto& [key, rec] : map) {
            if (!first) out += ',';
            first = false;
            record_json::appendString(out, key);
            out += ':';
            record_json::appendRecord(out, rec);
        }
        out += '}';
        return out;
    }

    // A record read from its stored text, or nothing when the text fails to decode.
    template <class R>
    static std::optional<R> read(std::string_view text) {
        auto doc = record_json::Document::parse(text);
        if (!doc) return std::nullopt;
        R rec;
        if (!record_json::readRecordFrom(doc->root(), rec)) return std::nullopt;
        return rec;
    }

    // A record map read from its stored text, or nothing when any part fails to decode.
    template <class R>
    static std::optional<OrderedMap<std::string, R>> readMap(std::string_view text) {
        auto doc = record_json::Document::parse(text);
        if (!doc) return std::nullopt;
        record_json::Node root = doc->root();
        if (!root.isObject()) return std::nullopt;
        OrderedMap<std::string, R> map;
        for (std::size_t i = 0; i < root.memberCount(); ++i) {
            R rec;
            if (!record_json::readRecordFrom(root.memberValue(i), rec)) return std::nullopt;
            map.insert_or_assign(std::string(root.memberName(i)), std::move(rec));
        }
        return map;
    }

    // A JSON string (the device key under "phonekey").
    static std::string writeString(std::string_view text);
    // The text of a JSON string, or nothing when the text is not one.
    static std::optional<std::string> readString(std::string_view json);
};
