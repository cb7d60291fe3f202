/*
 * Turns a request of coloured text spans into one premultiplied picture and caches it under a key
 * built from the request. On a miss, build asks layout for lines of measured pieces, repeats that
 * at smaller sizes if the text has to fit a box, and then draws each piece with SDL_ttf. Within
 * layout the order matters: spans are split into lines, then into runs by font, and only then
 * wrapped, because wrapping has to measure in the font that will draw. The Layout carries the
 * opened fonts from measuring to drawing, so both steps use the same ones.
 */
#include "engine/render/text.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

#include "engine/platform/sdl_library.h"
#include "engine/render/fonts.h"
#include "engine/ui/markup.h"

namespace engine::render {

namespace {

// A run drawn with one call: one colour, one weight, one font. The width stays 0 until layout
// measures the finished piece after wrapping.
struct Piece {
    std::string text;
    Rgba8 color;
    bool bold = false;
    int width = 0;
    // 0: the label's font; k: the k-th font of its fallback chain (glyphs the font lacks)
    int fallback = 0;
};

// The width is the sum of the piece widths, used for aligning the line within the widest one.
struct Line {
    std::vector<Piece> pieces;
    int width = 0;
};

// The length must come from utf8Length, which has checked the continuation bytes. For C3 A9 the
// mask is 1F, leaving 3, and (3 << 6) | 29 gives E9 in hex. A malformed byte, with length 1,
// stands for its own value.
std::uint32_t decodeAt(std::string_view s, std::size_t pos, std::size_t len) {
    const auto b = static_cast<unsigned char>(s[pos]);
    if (len == 1) return b;
    std::uint32_t cp = b & (0xFFu >> (len + 1));
    for (std::size_t i = 1; i < len; ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(s[pos + i]) & 0x3Fu);
    return cp;
}

// Wide scripts break between any two characters.
bool breaksAnywhere(std::uint32_t cp) {
    // Hangul syllables lie outside these ranges, so Korean text breaks at its spaces.
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x3040 && cp <= 0x30FF);
}

// Words of a piece: runs that end after a space, and single wide characters.
std::vector<std::string> tokens(std::string_view s) {
    // Joined together, the tokens give the input back unchanged. "go  up" yields "go ", " " and
    // "up": a space closes the word before it, and further spaces become tokens of their own.
    std::vector<std::string> out;
    std::string cur;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = utf8Length(s, i);
        const std::uint32_t cp = decodeAt(s, i, n);
        if (breaksAnywhere(cp)) {
            if (!cur.empty()) out.push_back(std::move(cur));
            // A moved-from string has an unspecified value, so it is emptied before it is used
            // again.
            cur.clear();
            out.emplace_back(s.substr(i, n));
        } else {
            cur.append(s.substr(i, n));
            if (cp == ' ') {
                out.push_back(std::move(cur));
                cur.clear();
            }
        }
        i += n;
    }
    if (!cur.empty()) out.push_back(std::move(cur));
    return out;
}

int measure(TTF_Font* font, const std::string& text) {
    // A missing font or a failed measurement counts as width 0, which the callers treat like empty
    // text.
    if (!font || text.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

void appendKey(std::string& key, std::string_view part) {
    key.append(part);
    // The separator marks where a part ends, so text does not run into the field that follows it.
    key.push_back('\x1f');
}

}  // namespace

// Needs pos inside the string. Whatever is not a complete sequence counts as one byte, so loops
// that add the result always advance and never step past the end.
std::size_t utf8Length(std::string_view s, std::size_t pos) {
    const auto b = static_cast<unsigned char>(s[pos]);
    std::size_t n = 1;
    if (b >= 0xF0 && b < 0xF8) {
        n = 4;
    } else if (b >= 0xE0) {
        // F0 to F7 were taken above, so only F8 to FF are left for the 1, as they start no
        // sequence.
        n = b < 0xF0 ? 3 : 1;
    } else if (b >= 0xC0) {
        n = 2;
    }
    // A sequence cut off by the end of the string is taken byte by byte.
    if (pos + n > s.size()) return 1;
    for (std::size_t i = 1; i < n; ++i) {
        // Continuation bytes have the form 10xxxxxx; a mismatch makes the lead byte stand alone.
        if ((static_cast<unsigned char>(s[pos + i]) & 0xC0) != 0x80) return 1;
    }
    return n;
}

TextRenderer::TextRenderer(FontLibrary& fonts) : fonts_(fonts) {}

TextRenderer::~TextRenderer() = default;

void TextRenderer::clear() {
    cache_.clear();
}

TextRequest TextRequest::plain(std::string_view text, Color color, int pixelSize) {
    TextRequest r;
    LabelSpan span;
    span.text = std::string(text);
    span.color = color;
    r.spans.push_back(std::move(span));
    r.pixelSize = pixelSize;
    return r;
}

// What one layout at one size produces. The font pointers are borrowed from the font library and
// are not closed here.
struct TextRenderer::Layout {
    TTF_Font* regular = nullptr;
    TTF_Font* bold = nullptr;
    // The fonts of the fallback chain in order, regular and bold (null until used).
    std::vector<TTF_Font*> fallback;
    std::vector<TTF_Font*> fallbackBold;
    // Distance from the top of a line to its baseline, shared by all fonts on the line.
    int ascent = 0;
    std::vector<Line> lines;
    int widest = 0;
    int height = 0;
    int lineHeight = 0;
};

// Whatever changes the picture has to be part of the key. A new request field that is left out
// would make different texts share one picture.
std::shared_ptr<const RenderedText> TextRenderer::render(const TextRequest& r) {
    std::string key;
    std::size_t textBytes = 0;
    for (const LabelSpan& span : r.spans) textBytes += span.text.size() + 12;
    key.reserve(textBytes + 64);
    for (const LabelSpan& span : r.spans) {
        // Alpha is left out because linesOf makes each colour opaque, so texts that differ only in
        // alpha share a picture.
        const Rgba8 c = toRgba8(span.color);
        constexpr char kHex[] = "0123456789abcdef";
        for (const std::uint8_t v : {c.r, c.g, c.b}) {
            key.push_back(kHex[v >> 4]);
            key.push_back(kHex[v & 15]);
        }
        key.push_back(span.bold ? 'B' : 'r');
        appendKey(key, span.text);
    }
    // The resolved name is used, so different names for the same font hit the same entry.
    appendKey(key, fonts_.resolveName(r.font));
    // The size is clamped as in build, and negative limits count as 0, meaning no limit, so
    // requests with equal results get equal keys.
    const int numbers[] = {std::clamp(r.pixelSize, 1, 512),
                           r.bold ? 1 : 0,
                           std::max(r.maxWidth, 0),
                           std::max(r.maxHeight, 0),
                           r.shrinkToFit ? 1 : 0,
                           std::max(r.maxLines, 0),
                           r.spacingY,
                           static_cast<int>(r.align)};
    for (std::size_t i = 0; i < std::size(numbers); ++i) {
        if (i > 0) key.push_back('|');
        // Room enough for a 32-bit int, which needs 11 characters at most with its sign.
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, numbers[i]).ptr;
        key.append(digits, end);
    }

    if (const auto* hit = cache_.find(key)) return *hit;
    auto text = build(r);
    ++renders_;
    // Taken before the key is moved into the cache, since its size would be lost afterwards. Empty
    // results are stored too.
    const std::size_t bytes = text->image.bytes() + key.size();
    cache_.add(std::move(key), text, bytes);
    return text;
}

namespace {

// The fonts of one layout, opened as they are first needed: the label's font in bold, and the
// fonts that stand in for characters the label's font lacks (its fallback chain, tried in
// order), regular and bold. Opened fonts go into the layout's own slots.
class LayoutFonts {
  public:
    // The slots are held by reference, so the Layout must outlive this object. Both fallback lists
    // are resized to the chain and reset to null.
    LayoutFonts(FontLibrary& fonts, std::string_view font, int size, TTF_Font* regular,
                TTF_Font*& bold, std::vector<TTF_Font*>& fallback,
                std::vector<TTF_Font*>& fallbackBold)
        : fonts_(fonts),
          font_(font),
          size_(size),
          regular_(regular),
          bold_(bold),
          chain_(fonts.fallbackChain(font)),
          fallback_(fallback),
          fallbackBold_(fallbackBold),
          opened_(chain_.size(), false) {
        fallback_.assign(chain_.size(), nullptr);
        fallbackBold_.assign(chain_.size(), nullptr);
    }

    std::size_t chainSize() const { return chain_.size(); }

    // The label's own font, regular or bold (regular when it has no bold face).
    TTF_Font* own(bool isBold) {
        if (!isBold) return regular_;
        // The regular font is stored when no bold one opens, so the search is not repeated. The
        // result is not null, because layout stops earlier without a regular font.
        if (!bold_) {
            const FontFace* f = fonts_.face(font_, true);
            bold_ = f ? fonts_.open(*f, size_) : nullptr;
            if (!bold_) bold_ = regular_;
        }
        return bold_;
    }

    // The k-th font of the chain (null when it cannot be opened).
    TTF_Font* fallback(std::size_t k, bool isBold) {
        // A null slot can mean either not tried or not available. The flag tells them apart, so a
        // font that fails to open is tried once per layout.
        if (!opened_[k]) {
            opened_[k] = true;
            const FontFace* f = fonts_.face(chain_[k], false);
            fallback_[k] = f ? fonts_.open(*f, size_) : nullptr;
        }
        // A font whose regular face is unavailable counts as missing altogether, even for bold
        // text.
        if (!isBold || !fallback_[k]) return fallback_[k];
        if (!fallbackBold_[k]) {
            const FontFace* f = fonts_.face(chain_[k], true);
            fallbackBold_[k] = f ? fonts_.open(*f, size_) : nullptr;
            if (!fallbackBold_[k]) fallbackBold_[k] = fallback_[k];
        }
        return fallbackBold_[k];
    }

    // The font a piece is drawn in.
    TTF_Font* of(const Piece& p) {
        // Piece numbers start at 1, since 0 means the label's own font: 1 is the first font in the
        // chain.
        if (p.fallback > 0) {
            if (TTF_Font* f = fallback(static_cast<std::size_t>(p.fallback - 1), p.bold)) return f;
        }
        return own(p.bold);
    }

  private:
    FontLibrary& fonts_;
    // A view, not a copy: the request's font name has to outlive this object.
    std::string_view font_;
    int size_;
    TTF_Font* regular_;
    TTF_Font*& bold_;
    const std::vector<std::string> chain_;
    std::vector<TTF_Font*>& fallback_;
    std::vector<TTF_Font*>& fallbackBold_;
    // Declared after chain_, whose size it is built from; members are initialized in order of
    // declaration.
    std::vector<bool> opened_;
};

// The request's spans as lines of pieces (a line break starts a new line).
std::vector<Line> linesOf(const TextRequest& r) {
    // Starts with one line so that back() is valid. Spans continue the current line: "a\nb"
    // followed by a span "c" gives "a" and then "b" and "c" side by side.
    std::vector<Line> lines(1);
    for (const LabelSpan& span : r.spans) {
        Rgba8 color = toRgba8(span.color);
        // The glyphs are drawn opaque; the cache key relies on this when it ignores alpha.
        color.a = 255;
        const bool isBold = span.bold || r.bold;
        std::string_view rest = span.text;
        while (true) {
            const std::size_t nl = rest.find('\n');
            std::string_view part = rest.substr(0, nl);
            // Drops the carriage return of a "\r\n" pair.
            if (!part.empty() && part.back() == '\r') part.remove_suffix(1);
            if (!part.empty()) lines.back().pieces.push_back({std::string(part), color, isBold, 0});
            if (nl == std::string_view::npos) break;
            // Comes after the piece is stored, so a break at the end of the text leaves an empty
            // last line that still takes up height.
            lines.emplace_back();
            rest.remove_prefix(nl + 1);
        }
    }
    return lines;
}

// Characters the font lacks go to the first fallback font that has them, in runs.
void useFallbacks(std::vector<Line>& lines, LayoutFonts& fonts) {
    for (Line& line : lines) {
        std::vector<Piece> split;
        for (Piece& p : line.pieces) {
            TTF_Font* own = fonts.own(p.bold);
            std::size_t start = 0;
            int runFallback = 0;
            for (std::size_t i = 0; i < p.text.size();) {
                const std::size_t n = utf8Length(p.text, i);
                const std::uint32_t cp = decodeAt(p.text, i, n);
                int needs = 0;
                // ASCII is assumed to be in the label's font and skips the lookup. If no font in
                // the chain has the character either, needs stays 0 and the label's own font draws
                // it.
                if (cp > 0x7F && !TTF_GlyphIsProvided32(own, cp)) {
                    for (std::size_t k = 0; k < fonts.chainSize() && needs == 0; ++k) {
                        TTF_Font* fb = fonts.fallback(k, p.bold);
                        if (fb && TTF_GlyphIsProvided32(fb, cp)) needs = static_cast<int>(k) + 1;
                    }
                }
                // A run ends where the needed font changes; the second test avoids an empty piece
                // at the start. Two own characters, two from the first fallback and one more own
                // give three pieces numbered 0, 1 and 0.
                if (needs != runFallback && i > start) {
                    Piece part = p;
                    part.text = p.text.substr(start, i - start);
                    part.fallback = runFallback;
                    split.push_back(std::move(part));
                    start = i;
                }
                runFallback = needs;
                i += n;
            }
            // The loop stores a run only when the next one begins, so the final run is added here.
            Piece last = p;
            last.text = p.text.substr(start);
            last.fallback = runFallback;
            if (!last.text.empty()) split.push_back(std::move(last));
        }
        line.pieces = std::move(split);
    }
}

// One line wrapped into `wrapped` (its first new line already there): greedy by words; a word
// wider than the line breaks by characters.
void wrapLine(const Line& line, int maxWidth, LayoutFonts& fonts, std::vector<Line>& wrapped) {
    int x = 0;
    auto put = [&](const Piece& style, const std::string& word, int w) {
        Line& cur = wrapped.back();
        // Words of like style join into one piece, which saves draw calls and lets the font space
        // the whole run. The width is left at 0 for layout to measure, as word widths need not add
        // up to that of the run.
        if (!cur.pieces.empty() && cur.pieces.back().bold == style.bold &&
            cur.pieces.back().color == style.color &&
            cur.pieces.back().fallback == style.fallback) {
            cur.pieces.back().text += word;
        } else {
            cur.pieces.push_back({word, style.color, style.bold, 0, style.fallback});
        }
        x += w;
    };
    for (const Piece& p : line.pieces) {
        TTF_Font* font = fonts.of(p);
        for (std::string word : tokens(p.text)) {
            int w = measure(font, word);
            // With x at 0 there is nothing to gain from a new line, so a long word stays and is
            // split below.
            if (x > 0 && x + w > maxWidth) {
                // A space at the end of a full line does not count.
                std::string trimmed = word;
                while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
                // With a limit of 100 and x at 70, "gold " of width 34 stays if "gold" alone is 30
                // wide. x then becomes 104, which pushes the next word down.
                if (x + measure(font, trimmed) > maxWidth) {
                    wrapped.emplace_back();
                    x = 0;
                    // A token of spaces alone is dropped after the break, so the new line does not
                    // begin with a gap.
                    if (trimmed.empty()) continue;
                }
            }
            if (x == 0 && w > maxWidth) {
                // Character by character.
                std::string chunk;
                for (std::size_t i = 0; i < word.size();) {
                    const std::size_t n = utf8Length(word, i);
                    std::string next = chunk + word.substr(i, n);
                    // A chunk is broken off only when it holds something, so each line takes at
                    // least one character and even a tiny width comes to an end. At 10 pixels a
                    // character and a limit of 25, "abcde" becomes "ab", "cd" and "e".
                    if (!chunk.empty() && measure(font, next) > maxWidth) {
                        put(p, chunk, measure(font, chunk));
                        wrapped.emplace_back();
                        x = 0;
                        chunk = word.substr(i, n);
                    } else {
                        chunk = std::move(next);
                    }
                    i += n;
                }
                // The remainder leaves its line open, and the next word may follow on it.
                if (!chunk.empty()) put(p, chunk, measure(font, chunk));
                continue;
            }
            put(p, word, w);
        }
    }
}

}  // namespace

bool TextRenderer::layout(const TextRequest& r, int size, Layout& out) {
    // build reuses the same object for each size it tries, so fonts and lines of the previous
    // attempt are cleared first.
    out = Layout{};
    const FontFace* regularFace = fonts_.face(r.font, false);
    if (!regularFace) return false;
    out.regular = fonts_.open(*regularFace, size);
    if (!out.regular) return false;
    LayoutFonts fonts(fonts_, r.font, size, out.regular, out.bold, out.fallback, out.fallbackBold);

    std::vector<Line> lines = linesOf(r);
    // Must come before wrapping, which measures each piece in its final font.
    useFallbacks(lines, fonts);
    if (r.maxWidth > 0) {
        std::vector<Line> wrapped;
        for (const Line& line : lines) {
            // Each source line opens a wrapped line of its own, so blank lines survive wrapping.
            wrapped.emplace_back();
            wrapLine(line, r.maxWidth, fonts, wrapped);
        }
        lines = std::move(wrapped);
    }
    if (r.maxLines > 0 && static_cast<int>(lines.size()) > r.maxLines) {
        // Surplus lines are cut without an ellipsis, and before measuring, so they do not count
        // towards the width or height that shrinking looks at.
        lines.resize(static_cast<std::size_t>(r.maxLines));
    }
    for (Line& line : lines) {
        line.width = 0;
        for (Piece& p : line.pieces) {
            // Measured only now, since wrapping may have joined or split pieces.
            p.width = measure(fonts.of(p), p.text);
            line.width += p.width;
        }
        out.widest = std::max(out.widest, line.width);
    }
    out.lineHeight = std::max(TTF_FontLineSkip(out.regular), 1);
    out.ascent = TTF_FontAscent(out.regular);
    // Ascent and the space below the baseline are maximized separately. A font with line skip 20
    // and ascent 15 beside one with 22 and 18 gives ascent 18, 5 below and a line height of 23,
    // more than either alone.
    for (TTF_Font* fb : out.fallback) {
        if (!fb) continue;
        // Room for the tallest of the fonts used.
        const int below =
            std::max(out.lineHeight - out.ascent, TTF_FontLineSkip(fb) - TTF_FontAscent(fb));
        out.ascent = std::max(out.ascent, TTF_FontAscent(fb));
        out.lineHeight = out.ascent + below;
    }
    const int n = static_cast<int>(lines.size());
    // Spacing goes between lines only: three lines of 20 with spacing 4 make 68.
    out.height = out.lineHeight * n + r.spacingY * std::max(n - 1, 0);
    out.lines = std::move(lines);
    return true;
}

std::shared_ptr<const RenderedText> TextRenderer::build(const TextRequest& r) {
    auto out = std::make_shared<RenderedText>();
    bool any = false;
    for (const LabelSpan& span : r.spans) any = any || !span.text.empty();
    // Without any text the result keeps an empty image, and no font is opened.
    if (!any) return out;
    int size = std::clamp(r.pixelSize, 1, 512);
    Layout lay;
    if (!layout(r, size, lay)) return out;
    if (r.shrinkToFit) {
        // Smaller sizes until the text fits the box (never below 4 pixels).
        const int minSize = std::min(size, 4);
        // Width can still overflow after wrapping, when a single character is wider than the box.
        // A limit of 0 is not checked.
        while (size > minSize && ((r.maxHeight > 0 && lay.height > r.maxHeight) ||
                                  (r.maxWidth > 0 && lay.widest > r.maxWidth))) {
            // Steps of about a tenth: 40, 36, 32, 28, 25 and so on. Each size is laid out afresh,
            // because smaller type may wrap into fewer lines.
            size = std::max(minSize, std::min(size - 1, size * 9 / 10));
            if (!layout(r, size, lay)) return out;
        }
    }
    out->pixelSize = size;
    out->lines = static_cast<int>(lay.lines.size());
    // The step from one baseline to the next, so it includes the extra spacing.
    out->lineHeight = lay.lineHeight + r.spacingY;
    // Text made of line breaks alone has height but no width; its line count and size are still
    // reported.
    if (lay.widest <= 0 || lay.height <= 0) return out;
    out->image = Image(lay.widest, lay.height);
    const int ascent = lay.ascent;

    int y = 0;
    for (const Line& line : lay.lines) {
        int x = 0;
        if (r.align == TextAlign::Center) x = (lay.widest - line.width) / 2;
        if (r.align == TextAlign::Right) x = lay.widest - line.width;
        for (const Piece& p : line.pieces) {
            // Repeats the choice LayoutFonts made while measuring, from the slots it filled. The
            // two must agree, or the widths would not match the glyphs drawn.
            TTF_Font* font = p.bold && lay.bold ? lay.bold : lay.regular;
            if (p.fallback > 0) {
                const auto k = static_cast<std::size_t>(p.fallback - 1);
                if (k < lay.fallback.size() && lay.fallback[k]) {
                    font = p.bold && lay.fallbackBold[k] ? lay.fallbackBold[k] : lay.fallback[k];
                }
            }
            SDL_Surface* s = TTF_RenderUTF8_Blended(
                font, p.text.c_str(), SDL_Color{p.color.r, p.color.g, p.color.b, 255});
            if (s) {
                // When no conversion is needed both pointers name the same surface, which is why
                // argb is freed below only if it differs from s.
                SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888
                                        ? s
                                        : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
                if (argb) {
                    // Puts every font on the common baseline: with a line ascent of 18, a font of
                    // ascent 15 starts 3 rows lower.
                    const int dy = y + ascent - TTF_FontAscent(font);
                    SDL_LockSurface(argb);
                    for (int sy = 0; sy < argb->h; ++sy) {
                        const int ty = dy + sy;
                        if (ty < 0 || ty >= out->image.height()) continue;
                        const auto* row = reinterpret_cast<const std::uint32_t*>(
                            static_cast<const std::uint8_t*>(argb->pixels) + sy * argb->pitch);
                        for (int sx = 0; sx < argb->w; ++sx) {
                            const int tx = x + sx;
                            // Glyphs can reach beyond the measured box, so pixels outside the
                            // picture are dropped.
                            if (tx < 0 || tx >= out->image.width()) continue;
                            const std::uint32_t px = row[sx];
                            const unsigned a = px >> 24;
                            if (a == 0) continue;
                            // SDL_ttf returns straight alpha, while the picture and blendOver work
                            // with premultiplied pixels.
                            const std::uint32_t pm = premultiplied(unpackArgb(px | 0xFF000000u), a);
                            // Blended instead of overwritten, because neighbouring pieces, or
                            // lines with negative spacing, may overlap.
                            out->image.set(tx, ty, blendOver(out->image.at(tx, ty), pm));
                        }
                    }
                    SDL_UnlockSurface(argb);
                    if (argb != s) SDL_FreeSurface(argb);
                }
                SDL_FreeSurface(s);
            }
            // Advances by the measured width even if the piece could not be rendered, so the
            // pieces after it keep their places.
            x += p.width;
        }
        y += lay.lineHeight + r.spacingY;
    }
    out->image.buildRuns();
    return out;
}

}  // namespace engine::render
