#include "game/core/data/record_json.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "game/core/data/number_text.h"

namespace record_json {

namespace {

enum class Kind : std::uint8_t { Null, Bool, Int, UInt, Float, String, Array, Object };

}  // namespace

struct Document::Impl {
    struct Data {
        Kind kind = Kind::Null;
        std::int64_t i = 0;
        std::uint64_t u = 0;
        std::string text;  // string value, or the number's own text for floats
        std::string key;   // member name when the value sits in an object
        std::vector<std::uint32_t> children;
    };
    std::vector<Data> nodes;
};

namespace {

using Impl = Document::Impl;

// Builds the node arena from the parser's events, keeping member order and number texts.
class Builder {
public:
    using json = nlohmann::json;
    explicit Builder(Impl& impl) : impl_(impl) {}

    bool null() { return add(Kind::Null); }
    bool boolean(bool) { return add(Kind::Bool); }
    bool number_integer(json::number_integer_t v) {
        add(Kind::Int);
        impl_.nodes.back().i = v;
        return true;
    }
    bool number_unsigned(json::number_unsigned_t v) {
        add(Kind::UInt);
        impl_.nodes.back().u = v;
        return true;
    }
    bool number_float(json::number_float_t, const json::string_t& s) {
        add(Kind::Float);
        impl_.nodes.back().text = s;
        return true;
    }
    bool string(json::string_t& s) {
        add(Kind::String);
        impl_.nodes.back().text = std::move(s);
        return true;
    }
    bool binary(json::binary_t&) { return false; }
    bool start_object(std::size_t) {
        add(Kind::Object);
        stack_.push_back(static_cast<std::uint32_t>(impl_.nodes.size() - 1));
        return true;
    }
    bool key(json::string_t& k) {
        pendingKey_ = std::move(k);
        return true;
    }
    bool end_object() {
        stack_.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        add(Kind::Array);
        stack_.push_back(static_cast<std::uint32_t>(impl_.nodes.size() - 1));
        return true;
    }
    bool end_array() {
        stack_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false;
    }

private:
    bool add(Kind kind) {
        auto index = static_cast<std::uint32_t>(impl_.nodes.size());
        impl_.nodes.emplace_back();
        Impl::Data& d = impl_.nodes.back();
        d.kind = kind;
        if (!stack_.empty()) {
            Impl::Data& parent = impl_.nodes[stack_.back()];
            if (parent.kind == Kind::Object) d.key = std::move(pendingKey_);
            parent.children.push_back(index);
        }
        return true;
    }

    Impl& impl_;
    std::vector<std::uint32_t> stack_;
    std::string pendingKey_;
};

// A whole number that fits [lo, hi], from any number node.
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
            double v = 0;
            auto res = std::from_chars(d.text.data(), d.text.data() + d.text.size(), v);
            if (res.ec != std::errc() || !std::isfinite(v) || std::trunc(v) != v) return false;
            // Compare in double: the bounds of int64 are not exact there, so stay strictly
            // inside them.
            if (v < static_cast<double>(lo) || v >= -static_cast<double>(lo) ||
                v > static_cast<double>(hi)) {
                return false;
            }
            out = static_cast<std::int64_t>(v);
            return true;
        }
        default:
            return false;
    }
}

void appendUtf8Replacement(std::string& out) { out += "\xEF\xBF\xBD"; }

// Length of a valid UTF-8 sequence starting at s[i], or 0.
std::size_t utf8SequenceLength(std::string_view s, std::size_t i) {
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t n;
    std::uint32_t cp;
    if (b < 0x80) return 1;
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
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return n;
}

}  // namespace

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
                ++i;
            } else {
                out.append(text.substr(i, n));
                i += n;
            }
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (b < 0x20) {
                    // Other control characters are not allowed raw in JSON strings.
                    static const char* hex = "0123456789abcdef";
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
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

void appendFloat(std::string& out, float value) { number_text::appendFloatText(out, value); }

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
    Builder builder(*doc->impl_);
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok || doc->impl_->nodes.empty()) return nullptr;
    return doc;
}

namespace {
const Impl::Data& dataOf(const Document* doc, std::uint32_t index) {
    return doc->impl().nodes[index];
}
}  // namespace

bool Node::isObject() const { return doc_ && dataOf(doc_, index_).kind == Kind::Object; }

bool Node::isString() const { return doc_ && dataOf(doc_, index_).kind == Kind::String; }

std::size_t Node::memberCount() const {
    return isObject() ? dataOf(doc_, index_).children.size() : 0;
}

std::string_view Node::memberName(std::size_t i) const {
    return dataOf(doc_, dataOf(doc_, index_).children.at(i)).key;
}

Node Node::memberValue(std::size_t i) const {
    return Node(doc_, dataOf(doc_, index_).children.at(i));
}

Node Node::member(std::string_view name) const {
    if (!isObject()) return {};
    const auto& children = dataOf(doc_, index_).children;
    for (std::size_t k = children.size(); k-- > 0;) {
        if (dataOf(doc_, children[k]).key == name) return Node(doc_, children[k]);
    }
    return {};
}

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
        case Kind::Int: out = static_cast<float>(d.i); return true;
        case Kind::UInt: out = static_cast<float>(d.u); return true;
        case Kind::Float: {
            auto v = number_text::parseFloatText(d.text);
            if (!v) return false;
            out = *v;
            return true;
        }
        default: return false;
    }
}

bool Node::read(std::string& out) const {
    if (!doc_) return false;
    const Impl::Data& d = dataOf(doc_, index_);
    if (d.kind == Kind::Null) {
        out.clear();
        return true;
    }
    if (d.kind != Kind::String) return false;
    out = d.text;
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
    std::vector<std::string> list;
    list.reserve(d.children.size());
    for (std::uint32_t c : d.children) {
        const Impl::Data& item = dataOf(doc_, c);
        if (item.kind != Kind::String) return false;
        list.push_back(item.text);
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
    if (!root.isString() || !root.read(out)) return std::nullopt;
    return out;
}
