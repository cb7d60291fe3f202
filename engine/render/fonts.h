#pragma once
// Fonts by resource name. "Font/<name>" resources are described in resources/Font/fonts.json:
// each names the font families to look for, in order of preference, and a language that a
// fallback must cover. Families are found through fontconfig; when none of a font's families
// is installed the best installed font for its language stands in, with one log line.
//
//   {"default": "Nanum",
//    "fonts": {"Nanum":  {"families": ["NanumGothic", ...], "lang": "ko", "fallback": "Santos"},
//              "Santos": {"families": ["Noto Sans CJK JP", ...], "lang": "ja"}}}
//
// A font's "fallback" names the font that draws the characters it lacks (Chinese characters
// that a Korean font does not have, for instance); a character the fallback lacks too goes on
// to the fallback's fallback, and so on along the chain.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _TTF_Font;

namespace engine::render {

// One installed face: a file (and face index inside a collection).
struct FontFace {
    std::string file;
    int index = 0;
    std::string family;
    // The face is regular but bold was asked for: the renderer emboldens it.
    bool syntheticBold = false;

    bool operator==(const FontFace&) const = default;
};

struct FontSpec {
    std::vector<std::string> families;
    std::string lang;
    // The font that draws the characters this one lacks ("" for none).
    std::string fallback;
};

class FontLibrary {
  public:
    // The library, reading resources/Font/fonts.json on first use.
    static FontLibrary& instance();

    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // Replaces the font table with one read from JSON text; false (and one log line) when the
    // text is malformed, keeping the built-in table.
    bool configure(std::string_view json);
    // The built-in table: Nanum for the default, Noto CJK for "Santos".
    void configureDefaults();

    // The resource name a label's font resolves to: "Font/Santos" and "Santos" name the same
    // font; an empty or unknown name is the default font (unknown names log once).
    std::string resolveName(std::string_view fontName);

    // The installed face for a font resource name, null only when no font is installed at
    // all. Results are kept.
    const FontFace* face(std::string_view fontName, bool bold);

    // The fallback, its fallback and so on, each font once, without the font itself: the
    // fonts tried in order for a character the font lacks.
    std::vector<std::string> fallbackChain(std::string_view fontName);

    // An opened font of the face at a pixel size (kept open), or null when it cannot be
    // opened.
    _TTF_Font* open(const FontFace& face, int pixelSize);

    // Closes every opened font (the table stays).
    void closeAll();

    const std::string& defaultName() const { return default_; }

  private:
    std::optional<FontFace> match(const std::string& family, const std::string& lang, bool bold,
                                  bool requireFamily);

    std::string default_;
    std::map<std::string, FontSpec, std::less<>> specs_;
    std::map<std::string, std::optional<FontFace>, std::less<>> faces_;
    std::map<std::string, _TTF_Font*, std::less<>> open_;
    std::map<std::string, bool, std::less<>> warnedNames_;
    bool ttfStarted_ = false;
};

}  // namespace engine::render
