#pragma once
// Label text drawn with SDL_ttf: markup spans (colour, bold), line breaks, wrapping to a
// width and alignment, rendered once into a picture and kept while it is in use, so a screen
// of unchanged labels costs one copy per label per frame.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/canvas.h"
#include "engine/render/lru_cache.h"
#include "engine/ui/markup.h"

namespace engine::render {

class FontLibrary;

enum class TextAlign { Left, Center, Right };

struct TextRequest {
    // Runs of one colour and weight (the UI toolkit's markup spans); the colours are drawn
    // into the picture, so the label's own colour and alpha tint it when it is drawn.
    std::vector<LabelSpan> spans;
    std::string_view font;  // font resource name ("Font/Santos"); empty: the default
    int pixelSize = 24;
    bool bold = false;  // the whole text bold
    int maxWidth = 0;   // wrap at this width in pixels; 0: no wrapping
    int maxHeight = 0;  // with shrinkToFit: the height the text must fit in
    bool shrinkToFit = false;
    int maxLines = 0;  // 0: no limit
    int spacingY = 0;  // extra pixels between lines
    TextAlign align = TextAlign::Left;

    // One span of plain text in one colour.
    static TextRequest plain(std::string_view text, Color color = Color::white(),
                             int pixelSize = 24);
};

struct RenderedText {
    Image image;  // premultiplied; empty when nothing shows
    int lines = 0;
    int lineHeight = 0;
    int pixelSize = 0;  // the size used (smaller than asked when shrunk to fit)
};

class TextRenderer {
  public:
    explicit TextRenderer(FontLibrary& fonts);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // The text as a picture; cached by every field of the request. Never null.
    std::shared_ptr<const RenderedText> render(const TextRequest& request);

    // Keeps the cache within `maxBytes` by dropping the pictures used least recently.
    void setBudget(std::size_t maxBytes) { cache_.setBudget(maxBytes); }
    std::size_t cachedBytes() const { return cache_.bytes(); }
    std::size_t cachedEntries() const { return cache_.size(); }
    // Pictures rendered (cache misses) since construction.
    std::size_t renders() const { return renders_; }
    void clear();

  private:
    std::shared_ptr<const RenderedText> build(const TextRequest& request);
    struct Layout;
    bool layout(const TextRequest& request, int pixelSize, Layout& out);

    FontLibrary& fonts_;
    LruCache<std::string, std::shared_ptr<const RenderedText>> cache_{kTextBudget};
    std::size_t renders_ = 0;
};

// Splits UTF-8 text into code points' byte lengths; an invalid byte counts as one.
std::size_t utf8Length(std::string_view s, std::size_t pos);

}  // namespace engine::render
