/*
 * Turns marked-up label text into runs of one look in a single pass from left to right. At each
 * "[" the parser asks readTag for a tag; a recognised one changes the colour stack or the bold
 * flag, and anything else is kept as plain characters. stripMarkup joins the text of the parsed
 * runs, and escapeMarkup writes the form that readTag reads as a literal bracket, so stripping an
 * escaped text gives back the original.
 */
#include "engine/ui/markup.h"

namespace engine {

namespace {

// Answers -1 for a character that is no hexadecimal digit, which readTag uses to reject the whole
// tag.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Sub: the subscript tags [sub] and [/sub], read and shown as ordinary text size.
// Escape: "[[]", a literal "[" that opens no tag.
enum class Tag { None, Color, Pop, BoldOn, BoldOff, Sub, Escape };

// Reads a tag at text[pos] == '['; returns its kind and length.
Tag readTag(std::string_view text, std::size_t pos, std::size_t& length, Color& color) {
    // The first "]" ends the tag, which is why "[[]" yields "[" as its inner text.
    const std::size_t close = text.find(']', pos + 1);
    if (close == std::string_view::npos) return Tag::None;
    const std::string_view inner = text.substr(pos + 1, close - pos - 1);
    // Counts both brackets: "[FF8000]" has six inner characters and a length of 8.
    length = close - pos + 1;
    if (inner == "-") return Tag::Pop;
    if (inner == "[") return Tag::Escape;
    if (inner == "B" || inner == "b") return Tag::BoldOn;
    if (inner == "/B" || inner == "/b") return Tag::BoldOff;
    if (inner == "sub" || inner == "/sub") return Tag::Sub;
    if (inner.size() == 6 || inner.size() == 8) {
        // Alpha starts at 255 for the six-digit form; eight digits overwrite it.
        int v[4] = {0, 0, 0, 255};
        for (int i = 0; i < static_cast<int>(inner.size()) / 2; ++i) {
            const int hi = hexValue(inner[static_cast<std::size_t>(2 * i)]);
            const int lo = hexValue(inner[static_cast<std::size_t>(2 * i + 1)]);
            // The right length alone is not enough: "[button]" fails at "u" and stays text, while
            // "[facade]" is all hexadecimal digits and reads as a colour.
            if (hi < 0 || lo < 0) return Tag::None;
            v[i] = hi * 16 + lo;
        }
        color = Color(v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f);
        return Tag::Color;
    }
    return Tag::None;
}

}  // namespace

std::vector<LabelSpan> parseMarkup(std::string_view text, Color base, bool encoding) {
    std::vector<LabelSpan> spans;
    if (!encoding) {
        if (!text.empty()) spans.push_back({std::string(text), base, false, false});
        return spans;
    }
    std::vector<Color> stack;  // colours set by markup, innermost last
    bool bold = false;
    std::string current;
    auto look = [&]() {
        LabelSpan s;
        s.bold = bold;
        s.colored = !stack.empty();
        // Only red, green and blue come from the markup, so the alpha of an eight-digit tag does
        // not reach the span.
        s.color =
            stack.empty() ? base : Color(stack.back().r, stack.back().g, stack.back().b, base.a);
        return s;
    };
    // Must run before the bold flag or the stack changes, because look() reads them as they are
    // now. A run that looks like the last span joins it, so "a[B][/B]b" gives the single span
    // "ab".
    auto flush = [&]() {
        if (current.empty()) return;
        LabelSpan s = look();
        if (!spans.empty() && spans.back().bold == s.bold && spans.back().color == s.color &&
            spans.back().colored == s.colored) {
            spans.back().text += current;
        } else {
            s.text = std::move(current);
            spans.push_back(std::move(s));
        }
        // A moved-from string has an unspecified value, so it is cleared before reuse.
        current.clear();
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '[') {
            std::size_t length = 0;
            Color color;
            const Tag tag = readTag(text, i, length, color);
            // Handled before the flush, since a literal bracket belongs to the current run and
            // changes no look.
            if (tag == Tag::Escape) {
                current.push_back('[');
                i += length;
                continue;
            }
            if (tag != Tag::None) {
                flush();
                switch (tag) {
                    case Tag::Color:
                        stack.push_back(color);
                        break;
                    case Tag::Pop:
                        // A "[-]" with no colour to drop has no effect, but is still removed from
                        // the text.
                        if (!stack.empty()) stack.pop_back();
                        break;
                    case Tag::BoldOn:
                        bold = true;
                        break;
                    case Tag::BoldOff:
                        // Bold is a flag and not a count: one "[/B]" ends any number of "[B]".
                        bold = false;
                        break;
                    case Tag::Sub:
                    case Tag::Escape:
                    case Tag::None:
                        break;
                }
                i += length;
                continue;
            }
        }
        // An unrecognised "[" also lands here and uses up only itself, so a tag further in is
        // still found: "[x[B]" keeps "[x" and turns bold on.
        current.push_back(text[i]);
        ++i;
    }
    flush();
    return spans;
}

std::string escapeMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Only "[" needs escaping, as a "]" alone opens nothing.
        if (c == '[')
            out += "[[]";
        else
            out.push_back(c);
    }
    return out;
}

std::string stripMarkup(std::string_view text) {
    // Every tag opens with '[': a text without one is its own plain text.
    if (text.find('[') == std::string_view::npos) return std::string(text);
    std::string out;
    for (const auto& s : parseMarkup(text)) out += s.text;
    return out;
}

}  // namespace engine
