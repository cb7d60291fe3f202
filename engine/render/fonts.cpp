/*
 * Turns font resource names into installed font files and then into opened SDL_ttf fonts. A
 * request runs through resolveName, which always yields a name in the table, then face, which asks
 * match for each listed family and remembers the outcome, and finally open, which keeps one
 * TTF_Font per file, index, size and style. The table starts from built-in values and is replaced
 * as a whole by configure, which also empties the remembered faces. Pointers returned by face
 * therefore last until the table is next replaced, and those from open until closeAll.
 */
#include "engine/render/fonts.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/platform/sdl_library.h"

namespace engine::render {

namespace {

// Compares ASCII names without regard to case. The casts matter because std::tolower is undefined
// for negative char values, which the bytes of UTF-8 family names can be.
bool sameFamily(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Removes one leading folder at most, and only in this exact case; a name shorter than the prefix
// passes through unchanged.
std::string stripFolder(std::string_view name) {
    constexpr std::string_view kFolder = "Font/";
    if (name.substr(0, kFolder.size()) == kFolder) name.remove_prefix(kFolder.size());
    return std::string(name);
}

}  // namespace

FontLibrary& FontLibrary::instance() {
    static FontLibrary lib;
    return lib;
}

FontLibrary::FontLibrary() {
    // The defaults go in first because configure leaves the current table alone when it fails, so
    // a missing or malformed file still ends with a usable table.
    configureDefaults();
    if (auto text = Resources::readText("Font/fonts", ".json")) configure(*text);
}

FontLibrary::~FontLibrary() {
    closeAll();
}

void FontLibrary::configureDefaults() {
    default_ = "Nanum";
    specs_.clear();
    specs_["Nanum"] = {{"NanumGothic", "NanumBarunGothic", "Noto Sans CJK KR"}, "ko", "Santos"};
    // The three built-in fallbacks form a ring, Nanum to Santos to Symbols and back to Nanum.
    // fallbackChain has to stop by itself when it meets a ring.
    specs_["Santos"] = {{"Noto Sans CJK JP", "Noto Sans CJK SC", "NanumGothic"}, "ja", "Symbols"};
    // Signs (arrows, shapes) that the Korean and CJK fonts lack.
    specs_["Symbols"] = {{"DejaVu Sans"}, "en", "Nanum"};
    faces_.clear();
    warnedNames_.clear();
}

bool FontLibrary::configure(std::string_view text) {
    // With exceptions switched off, a syntax error comes back as a discarded value, which the next
    // test catches.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("fonts") || !j["fonts"].is_object()) {
        log("font table: not a JSON object with a \"fonts\" object; using the built-in table");
        return false;
    }
    // Everything is read into locals and moved into the members at the end, so a false return
    // leaves the previous table, faces and warnings as they were.
    std::map<std::string, FontSpec, std::less<>> specs;
    for (const auto& [name, entry] : j["fonts"].items()) {
        if (!entry.is_object()) continue;
        FontSpec spec;
        if (auto f = entry.find("families"); f != entry.end() && f->is_array()) {
            for (const auto& fam : *f) {
                if (fam.is_string() && !fam.get<std::string>().empty()) {
                    spec.families.push_back(fam.get<std::string>());
                }
            }
        }
        if (auto l = entry.find("lang"); l != entry.end() && l->is_string()) {
            spec.lang = l->get<std::string>();
        }
        if (auto f = entry.find("fallback"); f != entry.end() && f->is_string()) {
            spec.fallback = f->get<std::string>();
        }
        // An entry without usable families is kept all the same; face then chooses by its language
        // alone.
        specs[name] = std::move(spec);
    }
    std::string def;
    if (auto d = j.find("default"); d != j.end() && d->is_string()) def = d->get<std::string>();
    if (specs.empty() || !specs.count(def)) {
        log("font table: the default font is not in the table; using the built-in table");
        return false;
    }
    for (auto& [name, spec] : specs) {
        // Clearing fallbacks that name the font itself or an absent entry lets fallbackChain look
        // up each next name with at() without throwing.
        if (spec.fallback == name || !specs.count(spec.fallback)) spec.fallback.clear();
    }
    specs_ = std::move(specs);
    default_ = def;
    // Remembered faces were chosen from the old specs, so they must go with them. Opened fonts can
    // stay because their keys depend on the file, not on the table.
    faces_.clear();
    warnedNames_.clear();
    return true;
}

std::string FontLibrary::resolveName(std::string_view fontName) {
    std::string name = stripFolder(fontName);
    if (name.empty()) return default_;
    if (specs_.count(name)) return name;
    if (!warnedNames_.count(name)) {
        warnedNames_[name] = true;
        log("font Font/" + name + " is not in the font table; using Font/" + default_);
    }
    return default_;
}

std::optional<FontFace> FontLibrary::match(const std::string& family, const std::string& lang,
                                           bool bold, bool requireFamily) {
    if (std::string why; !sdl::load(sdl::Library::Fontconfig, &why)) {
        log("text: no font can be matched: " + why);
        return std::nullopt;
    }
    if (!FcInit()) return std::nullopt;
    FcPattern* pat = FcPatternCreate();
    if (!pat) return std::nullopt;
    if (!family.empty()) {
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    }
    if (!lang.empty()) {
        FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>(lang.c_str()));
    }
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
    // Fontconfig expects both substitutions before a match: the first applies the user's
    // configuration rules, the second fills in whatever the pattern leaves unset.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    if (!found) return std::nullopt;

    std::optional<FontFace> out;
    FcChar8* file = nullptr;
    if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file) {
        FontFace face;
        face.file = reinterpret_cast<const char*>(file);
        int index = 0;
        if (FcPatternGetInteger(found, FC_INDEX, 0, &index) == FcResultMatch) face.index = index;
        // FcFontMatch returns the nearest font even when the requested family is absent, so the
        // names it reports must be checked.
        bool familyFound = family.empty();
        FcChar8* fam = nullptr;
        // A font can carry several family names, for example one per language. If any equals the
        // request, the requested spelling is stored, so that face can compare it with the first
        // listed family.
        for (int i = 0; FcPatternGetString(found, FC_FAMILY, i, &fam) == FcResultMatch; ++i) {
            if (i == 0) face.family = reinterpret_cast<const char*>(fam);
            if (!family.empty() && sameFamily(reinterpret_cast<const char*>(fam), family)) {
                familyFound = true;
                face.family = family;
            }
        }
        int weight = FC_WEIGHT_REGULAR;
        FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
        // A regular face answering a bold request falls below the demibold mark and is emboldened
        // when opened; a demibold or heavier one is used as it is.
        face.syntheticBold = bold && weight < FC_WEIGHT_DEMIBOLD;
        // Only scalable fonts that SDL_ttf can open.
        const std::string& f = face.file;
        auto endsWith = [&f](std::string_view ext) {
            return f.size() >= ext.size() &&
                   std::equal(ext.rbegin(), ext.rend(), f.rbegin(), [](char a, char b) {
                       return std::tolower(static_cast<unsigned char>(a)) == b;
                   });
        };
        const bool usable =
            endsWith(".ttf") || endsWith(".ttc") || endsWith(".otf") || endsWith(".otc");
        if (usable && (familyFound || !requireFamily)) out = std::move(face);
    }
    // The file and family strings belong to this pattern, so they were copied into the face before
    // it is destroyed.
    FcPatternDestroy(found);
    return out;
}

const FontFace* FontLibrary::face(std::string_view fontName, bool bold) {
    const std::string name = resolveName(fontName);
    const std::string key = name + (bold ? "|b" : "|r");
    if (auto it = faces_.find(key); it != faces_.end()) {
        // An empty optional is a remembered failure and returns null without another search.
        return it->second ? &*it->second : nullptr;
    }
    const FontSpec& spec = specs_.at(name);
    std::optional<FontFace> face;
    for (const std::string& family : spec.families) {
        face = match(family, spec.lang, bold, true);
        if (face) break;
    }
    // One log line per font name, whichever weight asked first.
    const std::string warnKey = "|face|" + name;
    const bool warn = !warnedNames_.count(warnKey);
    const std::string wanted = spec.families.empty() ? "(none listed)" : spec.families[0];
    if (!face) {
        // First any font suited to the language, then any font at all; neither search insists on a
        // family.
        face = match("", spec.lang, bold, false);
        if (!face) face = match("", "", bold, false);
        if (warn && face) {
            log("font Font/" + name + ": " + wanted + " is not installed; using " + face->family +
                " (" + face->file + ")");
        } else if (warn) {
            log("font Font/" + name + ": no installed font found; text is not drawn");
        }
        warnedNames_[warnKey] = true;
    } else if (!spec.families.empty() && !sameFamily(face->family, wanted)) {
        if (warn)
            log("font Font/" + name + ": " + wanted + " is not installed; using " + face->family);
        warnedNames_[warnKey] = true;
    }
    auto [it, inserted] = faces_.emplace(key, std::move(face));
    (void)inserted;
    // The pointer leads into a map node, so adding other faces later does not move it.
    return it->second ? &*it->second : nullptr;
}

std::vector<std::string> FontLibrary::fallbackChain(std::string_view fontName) {
    const std::string self = resolveName(fontName);
    std::vector<std::string> chain;
    for (std::string next = specs_.at(self).fallback; !next.empty() && next != self;
         next = specs_.at(next).fallback) {
        // Stops on a ring that does not pass through the starting font: A to B to C to B gives B,
        // C.
        if (std::find(chain.begin(), chain.end(), next) != chain.end()) break;
        chain.push_back(next);
    }
    return chain;
}

TTF_Font* FontLibrary::open(const FontFace& face, int pixelSize) {
    // Sizes outside the range share an entry with the nearest limit, so 600 opens the same font as
    // 512.
    pixelSize = std::clamp(pixelSize, 1, 512);
    if (!ttfStarted_) {
        if (std::string why; !sdl::load(sdl::Library::Ttf, &why)) {
            log("text: SDL_ttf could not start: " + why);
            return nullptr;
        }
        // Started once by us, stopped by closeAll; SDL_ttf counts starts and stops.
        if (TTF_Init() != 0) {
            log(std::string("text: SDL_ttf could not start: ") + TTF_GetError());
            return nullptr;
        }
        ttfStarted_ = true;
    }
    // The bold suffix is needed because the style is set on the TTF_Font itself; one file used
    // both plain and emboldened needs two.
    const std::string key = face.file + "|" + std::to_string(face.index) + "|" +
                            std::to_string(pixelSize) + (face.syntheticBold ? "|b" : "");
    if (auto it = open_.find(key); it != open_.end()) return it->second;
    TTF_Font* font = TTF_OpenFontIndex(face.file.c_str(), pixelSize, face.index);
    if (!font) {
        log("text: cannot open " + face.file + ": " + TTF_GetError());
    } else {
        if (face.syntheticBold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    }
    // A failed open is stored as null too, so it is logged once and not tried again until
    // closeAll.
    open_.emplace(key, font);
    return font;
}

// Fonts must be closed before TTF_Quit. Clearing the flag lets a later open start SDL_ttf again.
void FontLibrary::closeAll() {
    for (auto& [key, font] : open_) {
        if (font) TTF_CloseFont(font);
    }
    open_.clear();
    if (ttfStarted_) {
        TTF_Quit();
        ttfStarted_ = false;
    }
}

}  // namespace engine::render
