/*
 * Sizes a label by rendering its text and reading the picture's dimensions, so wrapping and the
 * line limit count as they do in that renderer; repeated measures can come from its cache.
 */
#include "engine/render/text_measure.h"

#include "engine/render/fonts.h"
#include "engine/render/text.h"

namespace engine::render {

namespace {

TextRenderer& renderer() {
    static TextRenderer r(FontLibrary::instance());
    return r;
}

}  // namespace

Vec2 measureLabelText(const UILabel& label, const std::string& plain, int wrapWidth) {
    TextRequest req = TextRequest::plain(plain, Color::white(), label.fontSize());
    req.font = label.font();
    req.maxWidth = wrapWidth > 0 ? wrapWidth : 0;
    req.maxLines = label.maxLineCount();
    req.spacingY = label.spacingY();
    const auto text = renderer().render(req);
    // Text that shows nothing measures 0 wide but still one line high.
    if (text->image.empty()) return {0.0f, static_cast<float>(text->lineHeight)};
    return {static_cast<float>(text->image.width()), static_cast<float>(text->image.height())};
}

void measureLabelsWithFonts() {
    UILabel::setMeasurer(measureLabelText);
}

}  // namespace engine::render
