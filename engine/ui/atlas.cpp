/*
 * Turns JSON sprite lists into shared Atlas objects and keeps them in one cache for the whole
 * process. A load strips the folder prefix, asks the cache, and only on a miss reads and parses
 * the file, storing the outcome even when it failed. Parsing rejects a text only for its outer
 * structure; a sprite without a name is skipped, and unusable optional fields do not drop the
 * sprite. Lookups go from name to an index into the sprite list.
 */
#include "engine/ui/atlas.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/skeleton/skeleton_data.h"

namespace engine {

namespace {

// Built on first use. The transparent comparator lets load search with a string_view without
// making a string.
std::map<std::string, AtlasRef, std::less<>>& cache() {
    static std::map<std::string, AtlasRef, std::less<>> c;
    return c;
}

int intOf(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return 0;
    const double v = it->get<double>();
    // Written as a negation so that NaN fails too. The range test must precede the cast, which is
    // undefined for doubles outside int; 12.7 becomes 12.
    if (!(v >= 0) || v > 100000) return 0;
    return static_cast<int>(v);
}

}  // namespace

AtlasRef Atlas::parse(std::string_view name, std::string_view text, std::string* error) {
    // With exceptions turned off, malformed JSON comes back as a discarded value, tested next.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("sprites") || !j["sprites"].is_array()) {
        // Worded as the end of a sentence, because load puts the file path in front.
        if (error) *error = "is not an atlas (JSON object with a \"sprites\" list)";
        return nullptr;
    }
    auto atlas = std::make_shared<Atlas>();
    atlas->name_ = std::string(name);
    for (const auto& s : j["sprites"]) {
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) continue;
        SpriteInfo info;
        info.name = s["name"].get<std::string>();
        info.width = intOf(s, "width");
        info.height = intOf(s, "height");
        if (auto c = s.find("color"); c != s.end() && c->is_string()) {
            // An unreadable colour leaves the default in place, whereas `rim` below takes the
            // parser's result even when it is empty.
            if (auto color = parseHexColor(c->get<std::string>())) info.color = *color;
        }
        if (auto sh = s.find("shape"); sh != s.end() && sh->is_string()) {
            info.shape = sh->get<std::string>();
        }
        for (auto [key, field] :
             {std::pair{"glyph", &info.glyph}, std::pair{"symbol", &info.symbol},
              std::pair{"figure", &info.figure}}) {
            if (auto g = s.find(key); g != s.end() && g->is_string())
                *field = g->get<std::string>();
        }
        if (auto r = s.find("rim"); r != s.end() && r->is_string()) {
            info.rim = parseHexColor(r->get<std::string>());
        }
        // Only JSON integers count: 9 is clamped to 7, while 2.0 is ignored.
        if (auto st = s.find("stars"); st != s.end() && st->is_number_integer()) {
            info.stars = std::clamp(st->get<int>(), 0, 7);
        }
        // The order is left, bottom, right, top, so [4, 2, 5, 6] puts 2 at the bottom and 6 at the
        // top. A non-numeric entry stays 0.
        if (auto b = s.find("border"); b != s.end() && b->is_array() && b->size() == 4) {
            int v[4] = {0, 0, 0, 0};
            for (std::size_t i = 0; i < 4; ++i) {
                if ((*b)[i].is_number()) v[i] = (*b)[i].get<int>();
            }
            info.borderLeft = v[0];
            info.borderBottom = v[1];
            info.borderRight = v[2];
            info.borderTop = v[3];
        }
        // The first sprite of a name is the one kept.
        const auto place = static_cast<std::uint32_t>(atlas->sprites_.size());
        if (atlas->byName_.emplace(info.name, place).second)
            atlas->sprites_.push_back(std::move(info));
    }
    return atlas;
}

AtlasRef Atlas::load(std::string_view name) {
    constexpr std::string_view kFolder = "Atlases/";
    // "Atlases/ui" and "ui" thus share one cache entry.
    if (name.substr(0, kFolder.size()) == kFolder) name.remove_prefix(kFolder.size());
    auto& c = cache();
    if (auto it = c.find(name); it != c.end()) return it->second;
    const std::string path = "Atlases/" + std::string(name);
    AtlasRef atlas;
    if (auto text = Resources::readText(path, ".json")) {
        std::string error;
        atlas = parse(name, *text, &error);
        if (!atlas) log("atlas " + Resources::filePath(path, ".json") + " " + error);
    } else {
        log("atlas " + Resources::filePath(path, ".json") + " not found");
    }
    // A null result is stored as well, so a missing or broken file is read and logged once, until
    // clearCache.
    c.emplace(std::string(name), atlas);
    return atlas;
}

// Atlases still held by callers live on through their shared references; later loads read the
// files again.
void Atlas::clearCache() {
    cache().clear();
}

// The pointer leads into this atlas's own list, so the caller must keep the atlas alive while
// using it. Unknown names give null.
const SpriteInfo* Atlas::find(std::string_view spriteName) const {
    const auto it = byName_.find(spriteName);
    return it == byName_.end() ? nullptr : &sprites_[it->second];
}

}  // namespace engine
