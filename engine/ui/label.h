#pragma once
// A text widget. With encoding on (the default) the text's inline markup ("[RRGGBB]", "[-]",
// "[B]", "[/B]") is parsed into spans; the renderer draws each span in its colour multiplied
// by the label's colour. The font is a resource path ("Font/Santos"); an empty font means the
// renderer's default (a Korean-capable face).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/markup.h"
#include "engine/ui/widget.h"

namespace engine {

class UILabel : public UIWidget {
  public:
    enum class Overflow { ShrinkContent, ClampContent, ResizeFreely, ResizeHeight };
    enum class Alignment { Automatic, Left, Center, Right, Justified };

    UILabel() = default;
    explicit UILabel(std::string text) : text_(std::move(text)) {}

    const std::string& text() const { return text_; }
    void setText(std::string_view text);

    const std::string& font() const { return font_; }
    void setFont(std::string font) { font_ = std::move(font); }
    int fontSize() const { return fontSize_; }
    void setFontSize(int size) {
        fontSize_ = size > 0 ? size : 1;
        fitToText();
    }

    bool supportEncoding() const { return encoding_; }
    void setSupportEncoding(bool on) { encoding_ = on; }

    Overflow overflow() const { return overflow_; }
    void setOverflow(Overflow o) {
        overflow_ = o;
        fitToText();
    }
    Alignment alignment() const { return alignment_; }
    void setAlignment(Alignment a) { alignment_ = a; }
    int spacingY() const { return spacingY_; }
    void setSpacingY(int s) { spacingY_ = s; }
    // An edge of this colour drawn around the letters, so a text reads over a busy picture
    // (floating numbers over the field); transparent (the default): none.
    const Color& outline() const { return outline_; }
    void setOutline(const Color& c) { outline_ = c; }
    // 0: no limit.
    int maxLineCount() const { return maxLineCount_; }
    void setMaxLineCount(int n) { maxLineCount_ = n < 0 ? 0 : n; }

    // The text as runs of one colour and weight (the whole text as one run without encoding).
    std::vector<LabelSpan> spans() const { return parseMarkup(text_, Color::white(), encoding_); }
    // The text without its markup.
    std::string plainText() const { return encoding_ ? stripMarkup(text_) : text_; }

    // Characters (code points) of the plain text the typewriter lets show; -1 shows all.
    int visibleCharacters() const { return visibleCharacters_; }
    void setVisibleCharacters(int n) { visibleCharacters_ = n < 0 ? -1 : n; }
    // The spans cut to the visible characters.
    std::vector<LabelSpan> visibleSpans() const;

    // The size the plain text takes at the label's font size, wrapped at the label's width
    // (not wrapped when the label resizes freely). Labels that resize to their text
    // (ResizeFreely, ResizeHeight) take it as their size whenever text or font size change.
    Vec2 printedSize() const;

    // Measures a text: (label, plain text, width to wrap at or 0) -> size. The renderer puts
    // in the measures of its fonts; until then an estimate is used (Latin letters half, other
    // characters a whole font size wide, lines font size + spacing high).
    using Measurer = std::function<Vec2(const UILabel&, const std::string&, int)>;
    static void setMeasurer(Measurer measurer);
    static Vec2 estimateSize(const UILabel& label, const std::string& plain, int wrapWidth);

  private:
    void fitToText();

    std::string text_;
    std::string font_;
    int fontSize_ = 24;
    bool encoding_ = true;
    Overflow overflow_ = Overflow::ShrinkContent;
    Alignment alignment_ = Alignment::Automatic;
    int spacingY_ = 0;
    Color outline_{0.0f, 0.0f, 0.0f, 0.0f};
    int maxLineCount_ = 0;
    int visibleCharacters_ = -1;
};

}  // namespace engine
