/*
 * Loads one language's column of the localization table and answers lookups from Korean text to
 * that language. Keys and translations sit in two parallel vectors, and the index maps each key to
 * its position in both. Loading and lookup cut the text in the same way, so a long text finds its
 * row. An init call has to come before getString can translate anything; until then texts come
 * back unchanged.
 */
#include "game/core/data/translation.h"

#include "engine/core/resources.h"
#include "engine/text/utf16.h"
#include "game/core/data/data_log.h"
#include "game/core/data/rules_tables.h"

std::string_view Translation::languageName(int code) {
    switch (code) {
        case English:
            return "English";
        case Japanese:
            return "Japanese";
        case Korean:
            return "Korean";
        case Spanish:
            return "Spanish";
        case ChineseSimplified:
            return "ChineseSimplified";
        case ChineseTraditional:
            return "ChineseTraditional";
        default:
            return {};
    }
}

void Translation::clear() {
    keys_.clear();
    translations_.clear();
    index_.clear();
}

bool Translation::lanuageInit(int launguage) {
    // Emptied before the table is fetched, so a missing table leaves Korean texts rather than
    // those of the previous language.
    clear();
    language_ = launguage;
    if (launguage == Korean) return true;
    auto text = engine::Resources::readText("XmlData/localization", ".xml");
    if (!text) {
        data_log::debug("missing table resource XmlData/localization");
        return false;
    }
    return lanuageInitFromText(launguage, *text);
}

bool Translation::lanuageInitFromText(int launguage, std::string_view xml) {
    clear();
    language_ = launguage;
    if (launguage == Korean) return true;
    std::string_view column = languageName(launguage);
    if (column.empty()) return true;  // no column for this language: every text stays Korean
    TableStatus status = forEachElement(xml, [&](const TableRow& e) {
        auto translated = e.attribute(column);
        if (!translated) return true;
        auto korean = e.attribute("Korean");
        if (!korean) {
            data_log::debug("throw");
            return false;
        }
        // Texts that share their first 100 UTF-16 units get the same key, so only the first of
        // them is stored.
        std::string key = engine::utf16Cut(*korean, maxlanguageLength);
        if (index_.find(key) != index_.end()) {
            data_log::debug(*korean);
            return true;
        }
        // The position is taken before the push, so the first row gets 0, and the key is copied
        // here before the next line moves it away.
        index_.emplace(key, keys_.size());
        keys_.push_back(std::move(key));
        translations_.emplace_back(*translated);
        return true;
    });
    return status == TableStatus::Ok;
}

std::string Translation::getString(std::string_view ko) const {
    // The byte count is only a quick test: 34 Hangul syllables take 102 bytes and go through the
    // cut, which leaves their 34 units whole.
    if (ko.empty() || language_ == Korean) return std::string(ko);
    // Up to 100 bytes can never be more than 100 UTF-16 characters: no cut needed.
    auto it = ko.size() <= static_cast<std::size_t>(maxlanguageLength)
                  ? index_.find(ko)
                  : index_.find(engine::utf16Cut(ko, maxlanguageLength));
    if (it == index_.end()) return std::string(ko);
    return translations_[it->second];
}
