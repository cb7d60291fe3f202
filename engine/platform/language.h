#pragma once
// System languages by number, as the platform reports them and the stored preferences keep
// them: English 10, Japanese 22, Korean 23, Spanish 34, ChineseSimplified 40,
// ChineseTraditional 41, ... Unknown 42.

#include <optional>
#include <string_view>

namespace engine {

enum class SystemLanguage : int {
    Afrikaans = 0,
    Arabic = 1,
    Basque = 2,
    Belarusian = 3,
    Bulgarian = 4,
    Catalan = 5,
    Chinese = 6,
    Czech = 7,
    Danish = 8,
    Dutch = 9,
    English = 10,
    Estonian = 11,
    Faroese = 12,
    Finnish = 13,
    French = 14,
    German = 15,
    Greek = 16,
    Hebrew = 17,
    Hungarian = 18,
    Icelandic = 19,
    Indonesian = 20,
    Italian = 21,
    Japanese = 22,
    Korean = 23,
    Latvian = 24,
    Lithuanian = 25,
    Norwegian = 26,
    Polish = 27,
    Portuguese = 28,
    Romanian = 29,
    Russian = 30,
    SerboCroatian = 31,
    Slovak = 32,
    Slovenian = 33,
    Spanish = 34,
    Swedish = 35,
    Thai = 36,
    Turkish = 37,
    Ukrainian = 38,
    Vietnamese = 39,
    ChineseSimplified = 40,
    ChineseTraditional = 41,
    Unknown = 42,
};

// The name of a language number ("Korean" for 23); "Unknown" outside 0..42.
std::string_view languageName(int code);
// The number of a language name (exact spelling), or nothing.
std::optional<int> languageCode(std::string_view name);
// The language of a locale text such as "ko_KR.UTF-8", "ja", "zh_TW", "en-US" ("C" and ""
// give English).
int languageFromLocale(std::string_view locale);

}  // namespace engine
