/*
 * Converts between language codes, their names and locale strings such as those in LANG. A code is
 * the numeric value of a SystemLanguage and also an index into the name table, so the two orders
 * have to agree. Locale strings are lowercased, cut down to their language part and matched
 * against a prefix table, except Chinese, whose script is read from the rest of the string.
 */
#include "engine/platform/language.h"

#include <array>
#include <cctype>
#include <string>

namespace engine {

namespace {

// The position of a name is its code: index 10 is English, index 42 is Unknown. Inserting or
// moving an entry shifts the codes behind it away from SystemLanguage.
constexpr std::array<std::string_view, 43> kNames = {
    "Afrikaans",
    "Arabic",
    "Basque",
    "Belarusian",
    "Bulgarian",
    "Catalan",
    "Chinese",
    "Czech",
    "Danish",
    "Dutch",
    "English",
    "Estonian",
    "Faroese",
    "Finnish",
    "French",
    "German",
    "Greek",
    "Hebrew",
    "Hungarian",
    "Icelandic",
    "Indonesian",
    "Italian",
    "Japanese",
    "Korean",
    "Latvian",
    "Lithuanian",
    "Norwegian",
    "Polish",
    "Portuguese",
    "Romanian",
    "Russian",
    "SerboCroatian",
    "Slovak",
    "Slovenian",
    "Spanish",
    "Swedish",
    "Thai",
    "Turkish",
    "Ukrainian",
    "Vietnamese",
    "ChineseSimplified",
    "ChineseTraditional",
    "Unknown",
};

struct LocaleLanguage {
    std::string_view prefix;
    SystemLanguage language;
};

// Prefixes are compared for equality with a lowercased language part, so entries must be
// lowercase. Several may share a language (nb, nn, no); zh is absent because languageFromLocale()
// settles it before reading this table.
constexpr LocaleLanguage kLocales[] = {
    {"af", SystemLanguage::Afrikaans},     {"ar", SystemLanguage::Arabic},
    {"eu", SystemLanguage::Basque},        {"be", SystemLanguage::Belarusian},
    {"bg", SystemLanguage::Bulgarian},     {"ca", SystemLanguage::Catalan},
    {"cs", SystemLanguage::Czech},         {"da", SystemLanguage::Danish},
    {"nl", SystemLanguage::Dutch},         {"en", SystemLanguage::English},
    {"et", SystemLanguage::Estonian},      {"fo", SystemLanguage::Faroese},
    {"fi", SystemLanguage::Finnish},       {"fr", SystemLanguage::French},
    {"de", SystemLanguage::German},        {"el", SystemLanguage::Greek},
    {"he", SystemLanguage::Hebrew},        {"hu", SystemLanguage::Hungarian},
    {"is", SystemLanguage::Icelandic},     {"id", SystemLanguage::Indonesian},
    {"it", SystemLanguage::Italian},       {"ja", SystemLanguage::Japanese},
    {"ko", SystemLanguage::Korean},        {"lv", SystemLanguage::Latvian},
    {"lt", SystemLanguage::Lithuanian},    {"nb", SystemLanguage::Norwegian},
    {"nn", SystemLanguage::Norwegian},     {"no", SystemLanguage::Norwegian},
    {"pl", SystemLanguage::Polish},        {"pt", SystemLanguage::Portuguese},
    {"ro", SystemLanguage::Romanian},      {"ru", SystemLanguage::Russian},
    {"sh", SystemLanguage::SerboCroatian}, {"hr", SystemLanguage::SerboCroatian},
    {"sr", SystemLanguage::SerboCroatian}, {"sk", SystemLanguage::Slovak},
    {"sl", SystemLanguage::Slovenian},     {"es", SystemLanguage::Spanish},
    {"sv", SystemLanguage::Swedish},       {"th", SystemLanguage::Thai},
    {"tr", SystemLanguage::Turkish},       {"uk", SystemLanguage::Ukrainian},
    {"vi", SystemLanguage::Vietnamese},
};

}  // namespace

std::string_view languageName(int code) {
    if (code < 0 || code >= static_cast<int>(kNames.size())) return "Unknown";
    return kNames[static_cast<std::size_t>(code)];
}

// The match is exact and case-sensitive: "english" finds nothing, while "Unknown" is an ordinary
// entry and yields its code.
std::optional<int> languageCode(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) return static_cast<int>(i);
    }
    return std::nullopt;
}

int languageFromLocale(std::string_view locale) {
    std::string lower;
    for (char c : locale)
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (lower.empty() || lower == "c" || lower == "posix")
        return static_cast<int>(SystemLanguage::English);
    // "pt_BR.UTF-8" is cut at the underscore and leaves "pt". Without a separator find_first_of
    // gives npos and substr keeps the whole string.
    const std::string lang = lower.substr(0, lower.find_first_of("_-.@"));
    if (lang == "zh") {
        // The whole string is searched because region and script follow the language part:
        // "zh_TW.UTF-8" and "zh-Hant" give Traditional, "zh" and "zh_CN" Simplified.
        const bool traditional =
            lower.find("tw") != std::string::npos || lower.find("hk") != std::string::npos ||
            lower.find("mo") != std::string::npos || lower.find("hant") != std::string::npos;
        return static_cast<int>(traditional ? SystemLanguage::ChineseTraditional
                                            : SystemLanguage::ChineseSimplified);
    }
    for (const auto& l : kLocales) {
        if (l.prefix == lang) return static_cast<int>(l.language);
    }
    return static_cast<int>(SystemLanguage::Unknown);
}

}  // namespace engine
