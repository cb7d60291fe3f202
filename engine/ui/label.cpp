/*
 * Stores a label's text, measures it and cuts it to the visible characters. Changes of text, font
 * size or overflow mode go through fitToText, which sizes resizing labels from printedSize; that
 * asks the installed measurer, or estimateSize when there is none.
 */
#include "engine/ui/label.h"

#include <algorithm>
#include <cmath>

#include "engine/text/utf16.h"

namespace engine {

namespace {

UILabel::Measurer& measurer() {
    static UILabel::Measurer m;
    return m;
}

}  // namespace

void UILabel::setText(std::string_view text) {
    // The copy is made before the assignment, so text may be a view into text_ itself.
    text_ = std::string(text);
    fitToText();
}

void UILabel::setMeasurer(Measurer m) {
    measurer() = std::move(m);
}

Vec2 UILabel::estimateSize(const UILabel& label, const std::string& plain, int wrapWidth) {
    const float size = static_cast<float>(label.fontSize());
    const float lineHeight = size + static_cast<float>(label.spacingY());
    float widest = 0.0f;
    float line = 0.0f;
    int lines = plain.empty() ? 0 : 1;
    std::size_t pos = 0;
    while (pos < plain.size()) {
        const char32_t c = decodeUtf8(plain, pos);
        if (c == '\n') {
            widest = std::max(widest, line);
            line = 0.0f;
            ++lines;
            continue;
        }
        const float advance = c < 0x80 ? size * 0.55f : size;
        // Requiring line > 0 lets a character wider than the wrap width stand alone instead of
        // leaving an empty line before it.
        if (wrapWidth > 0 && line > 0.0f && line + advance > static_cast<float>(wrapWidth)) {
            widest = std::max(widest, line);
            line = 0.0f;
            ++lines;
        }
        line += advance;
    }
    widest = std::max(widest, line);
    if (label.maxLineCount() > 0) lines = std::min(lines, label.maxLineCount());
    return {widest, static_cast<float>(lines) * lineHeight};
}

Vec2 UILabel::printedSize() const {
    const std::string plain = plainText();
    // Wrapping a freely resizing label at its current width would keep it from growing.
    const int wrap = overflow_ == Overflow::ResizeFreely ? 0 : width();
    if (measurer()) return measurer()(*this, plain, wrap);
    return estimateSize(*this, plain, wrap);
}

void UILabel::fitToText() {
    if (overflow_ != Overflow::ResizeFreely && overflow_ != Overflow::ResizeHeight) return;
    const Vec2 size = printedSize();
    // Rounded up so the text still fits: 39.6 becomes 40.
    if (overflow_ == Overflow::ResizeFreely) setWidth(static_cast<int>(std::ceil(size.x)));
    setHeight(static_cast<int>(std::ceil(size.y)));
}

std::vector<LabelSpan> UILabel::visibleSpans() const {
    std::vector<LabelSpan> all = spans();
    if (visibleCharacters_ < 0) return all;
    std::vector<LabelSpan> out;
    std::size_t left = static_cast<std::size_t>(visibleCharacters_);
    for (auto& s : all) {
        if (left == 0) break;
        std::size_t pos = 0;
        std::size_t count = 0;
        while (pos < s.text.size() && count < left) {
            decodeUtf8(s.text, pos);
            ++count;
        }
        left -= count;
        // pos lies after a whole code point, so no character is split. With 4 visible, "abc" and
        // "def" become "abc" and "d".
        s.text.resize(pos);
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace engine
