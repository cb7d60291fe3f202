#pragma once
// Translation of the game's Korean texts through the localization table.
//
// The Korean text is the key, cut to its first `maxlanguageLength` (100) UTF-16 characters.
// The table ("XmlData/localization") is read element by element whatever the element's name:
// an element without the current language's attribute is skipped, one with it takes its
// "Korean" attribute as the key, and the first element for a key wins. An element with the
// language's attribute but no "Korean" attribute breaks the table: reading stops there with
// a failure (what was read before stays).

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/string_hash.h"

class Translation {
  public:
    // Language codes, as the platform numbers system languages and the preference
    // "Launguage" stores them.
    static constexpr int English = 10;
    static constexpr int Japanese = 22;
    static constexpr int Korean = 23;
    static constexpr int Spanish = 34;
    static constexpr int ChineseSimplified = 40;
    static constexpr int ChineseTraditional = 41;

    static constexpr int maxlanguageLength = 100;

    // The table's attribute name of a game language ("English" for 10, "Korean" for 23), or
    // empty for a language the table has no column for.
    static std::string_view languageName(int code);

    // Empties the table, takes `launguage` as the current language and, unless it is Korean,
    // fills the table from "XmlData/localization". False when the table is missing or broken.
    bool lanuageInit(int launguage);
    // The same from the text of a table.
    bool lanuageInitFromText(int launguage, std::string_view xml);

    // The text to show for a Korean text in the current language: the text itself when it is
    // empty, when the language is Korean or when the table has no row for its key.
    std::string getString(std::string_view ko) const;

    int language() const { return language_; }
    // The keys in table order, and the translation at each key's position.
    const std::vector<std::string>& launguageList() const { return keys_; }
    const std::vector<std::string>& launguage() const { return translations_; }
    std::size_t size() const { return keys_.size(); }

  private:
    void clear();

    int language_ = 0;
    std::vector<std::string> keys_;
    std::vector<std::string> translations_;
    std::unordered_map<std::string, std::size_t, engine::StringHash, std::equal_to<>> index_;
};
