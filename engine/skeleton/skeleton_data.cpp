/*
 * Turns JSON text into shared, read-only skeleton data and remembers the outcome under a base
 * name. A load cleans the name, asks the cache, reads the resource and parses it; failures are
 * cached as well as successes. The lenient lookup wraps that path and, when it yields no data,
 * parses a built-in text and keeps the result in a second map. That map is consulted first, so a
 * name that once got the built-in data keeps it until both maps are cleared.
 */
#include "engine/skeleton/skeleton_data.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace engine {

namespace {

// Loaded data by name; a failed name keeps its error so it is told once.
std::map<std::string, SkeletonDataLoad, std::less<>>& cache() {
    static std::map<std::string, SkeletonDataLoad, std::less<>> c;
    return c;
}

// "Skeletons/robot1.json" -> "robot1".
std::string baseName(std::string_view name) {
    // Prefix and extension are cut independently, so "robot1", "Skeletons/robot1" and
    // "robot1.json" become one key and share one cache entry.
    constexpr std::string_view kFolder = "Skeletons/";
    if (name.substr(0, kFolder.size()) == kFolder) name.remove_prefix(kFolder.size());
    constexpr std::string_view kExt = ".json";
    if (name.size() > kExt.size() && name.substr(name.size() - kExt.size()) == kExt) {
        name.remove_suffix(kExt.size());
    }
    return std::string(name);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A missing key and a value of another type both give the fallback, so a scale written as the text
// "2" reads as the default.
float number(const nlohmann::json& j, const char* key, float fallback) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return fallback;
    return it->get<float>();
}

}  // namespace

std::optional<Color> parseHexColor(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return std::nullopt;
    // Alpha starts at 255 because six digits fill just the first three slots: "#7fa8ff" gives 127,
    // 168, 255 and stays opaque.
    int v[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < text.size() / 2; ++i) {
        const int hi = hexDigit(text[2 * i]);
        const int lo = hexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        v[i] = hi * 16 + lo;
    }
    return Color(v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f);
}

namespace {

// A look's fields other than its colour and shape, "key=value;..." in key order (the JSON
// object keeps its keys sorted); values that are neither text nor whole numbers are left out.
std::string lookStyle(const nlohmann::json& look) {
    std::string style;
    for (auto it = look.begin(); it != look.end(); ++it) {
        if (it.key() == "color" || it.key() == "shape") continue;
        std::string value;
        if (it->is_string()) {
            value = it->get<std::string>();
        } else if (it->is_number_integer()) {
            value = std::to_string(it->get<long long>());
        } else {
            continue;
        }
        // The result has no escaping, so a key or value holding a separator is dropped; kept, it
        // would look like extra fields. A look with build "tank" and head 2 gives
        // "build=tank;head=2".
        if (value.find_first_of(";=") != std::string::npos ||
            it.key().find_first_of(";=") != std::string::npos)
            continue;
        if (!style.empty()) style += ';';
        style += it.key() + "=" + value;
    }
    return style;
}

}  // namespace

// Returns filled data with an empty error, or null with an error at the first fatal fault.
// Optional parts of the wrong type (scale, bounds, look, listed events) fall back to defaults; a
// bad animation list, a nameless animation or event, or a repeated animation name fails the whole
// load.
SkeletonDataLoad SkeletonData::parse(std::string_view name, std::string_view text,
                                     std::string_view fileName) {
    const std::string file(fileName);
    // The last argument turns exceptions off: malformed text comes back as a discarded value,
    // tested next.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return {nullptr, "skeleton data " + file + " is not valid JSON"};
    if (!j.is_object()) return {nullptr, "skeleton data " + file + " is not a JSON object"};

    auto data = std::make_shared<SkeletonData>();
    data->name_ = std::string(name);
    data->scale_ = number(j, "scale", 1.0f);
    if (auto b = j.find("bounds"); b != j.end() && b->is_object()) {
        data->bounds_ = {number(*b, "x", 0), number(*b, "y", 0), number(*b, "width", 0),
                         number(*b, "height", 0)};
    }
    if (auto look = j.find("look"); look != j.end() && look->is_object()) {
        if (auto c = look->find("color"); c != look->end() && c->is_string()) {
            if (auto color = parseHexColor(c->get<std::string>())) data->color_ = *color;
        }
        if (auto s = look->find("shape"); s != look->end() && s->is_string()) {
            data->shape_ = s->get<std::string>();
        }
        data->style_ = lookStyle(*look);
    }

    // The first definition of a name wins, so the listed events must be added before those the
    // animations use.
    auto addEvent = [&](const SkeletonEventData& e) {
        if (!data->findEvent(e.name)) data->events_.push_back(e);
    };
    if (auto ev = j.find("events"); ev != j.end() && ev->is_array()) {
        for (const auto& e : *ev) {
            if (e.is_string()) addEvent({e.get<std::string>(), 0, 0.0f, {}});
        }
    }

    auto anims = j.find("animations");
    if (anims != j.end() && !anims->is_array()) {
        return {nullptr, "skeleton data " + file + ": \"animations\" is not a list"};
    }
    if (anims != j.end()) {
        for (const auto& a : *anims) {
            if (!a.is_object() || !a.contains("name") || !a["name"].is_string()) {
                return {nullptr, "skeleton data " + file + ": an animation has no name"};
            }
            SkeletonAnimationData anim;
            anim.name = a["name"].get<std::string>();
            anim.duration = std::max(0.0f, number(a, "duration", 0.0f));
            // A number too large for a float, such as 1e300, would arrive as infinity; 0 gives the
            // clamp of event times below a finite upper bound.
            if (!std::isfinite(anim.duration)) anim.duration = 0.0f;
            if (auto ev = a.find("events"); ev != a.end() && ev->is_array()) {
                for (const auto& e : *ev) {
                    if (!e.is_object() || !e.contains("name") || !e["name"].is_string()) {
                        return {nullptr, "skeleton data " + file + ": an event of \"" + anim.name +
                                             "\" has no name"};
                    }
                    SkeletonEventKey key;
                    // An event past the end moves to the end: time 0.9 in an animation of 0.6
                    // seconds becomes 0.6.
                    key.time = std::clamp(number(e, "time", 0.0f), 0.0f, anim.duration);
                    key.data.name = e["name"].get<std::string>();
                    if (auto v = e.find("int"); v != e.end() && v->is_number()) {
                        key.data.intValue = v->get<int>();
                    }
                    key.data.floatValue = number(e, "float", 0.0f);
                    if (auto v = e.find("string"); v != e.end() && v->is_string()) {
                        key.data.stringValue = v->get<std::string>();
                    }
                    // The definition carries the name with zero values; the numbers and text of
                    // this occurrence stay in its key.
                    addEvent({key.data.name, 0, 0.0f, {}});
                    anim.events.push_back(std::move(key));
                }
            }
            // Stable, so events sharing a time keep the order of the file.
            std::stable_sort(anim.events.begin(), anim.events.end(),
                             [](const auto& x, const auto& y) { return x.time < y.time; });
            // findAnimation returns the first match, so a second animation of the same name could
            // not be reached.
            if (data->findAnimation(anim.name)) {
                return {nullptr,
                        "skeleton data " + file + ": animation \"" + anim.name + "\" twice"};
            }
            data->animations_.push_back(std::move(anim));
        }
    }
    return {data, {}};
}

namespace {
// A load; a failure is remembered, and logged once unless the caller tells it otherwise.
SkeletonDataLoad loadData(std::string_view name, bool logFailure) {
    const std::string base = baseName(name);
    auto& c = cache();
    // A hit returns before the log call below, so a remembered failure hands back its error
    // silently, even if the first attempt had logFailure false.
    if (auto it = c.find(base); it != c.end()) return it->second;
    const std::string path = "Skeletons/" + base;
    const std::string file = Resources::filePath(path, ".json");
    auto text = Resources::readText(path, ".json");
    SkeletonDataLoad result;
    if (!text) {
        result.error = "skeleton data " + file + " not found";
    } else {
        result = SkeletonData::parse(base, *text, file);
    }
    if (!result.data && logFailure) log(result.error);
    c.emplace(base, result);
    return result;
}
}  // namespace

SkeletonDataLoad SkeletonData::load(std::string_view name) {
    return loadData(name, true);
}

namespace {

// What a unit plays when its data file is missing or broken: the standard animations with
// their events, so it still walks, attacks (its attack and skill events fire) and dies.
constexpr const char* kStandIn = R"({
  "scale": 0.5,
  "bounds": {"x": -60, "y": 0, "width": 120, "height": 180},
  "events": ["punch", "kick", "skill_end_120_40", "attack_end"],
  "animations": [
    {"name": "animation", "duration": 1.0},
    {"name": "idle", "duration": 1.0},
    {"name": "run", "duration": 0.6},
    {"name": "move", "duration": 0.8},
    {"name": "walk", "duration": 0.8},
    {"name": "punch", "duration": 0.5, "events": [{"time": 0.25, "name": "punch"}]},
    {"name": "kick", "duration": 0.55, "events": [{"time": 0.3, "name": "kick"}]},
    {"name": "attack_range", "duration": 0.7, "events": [{"time": 0.35, "name": "punch"}]},
    {"name": "attack1", "duration": 0.6, "events": [{"time": 0.35, "name": "attack_end"}]},
    {"name": "skill", "duration": 1.2, "events": [{"time": 0.8, "name": "skill_end_120_40"}]},
    {"name": "attacked", "duration": 0.4},
    {"name": "death", "duration": 1.0}
  ],
  "look": {"color": "#9a9a9a", "shape": "robot"}
})";

// Allocated once and not freed, so the map stays usable while other static objects are destroyed
// at exit.
std::map<std::string, SkeletonDataRef, std::less<>>& standIns() {
    static auto* s = new std::map<std::string, SkeletonDataRef, std::less<>>();
    return *s;
}

}  // namespace

SkeletonDataRef SkeletonData::find(std::string_view name) {
    const std::string base = baseName(name);
    auto& s = standIns();
    if (auto it = s.find(base); it != s.end()) return it->second;
    SkeletonDataLoad loaded = loadData(name, false);
    if (loaded.data) return loaded.data;
    SkeletonDataRef standIn = parse(base, kStandIn, "the stand-in skeleton").data;
    log(loaded.error + "; a stand-in with the standard animations is used");
    s.emplace(base, standIn);
    return standIn;
}

void SkeletonData::clearCache() {
    cache().clear();
    standIns().clear();
}

// The pointer leads into this object's list, so hold a SkeletonDataRef while using it.
const SkeletonAnimationData* SkeletonData::findAnimation(std::string_view name) const {
    for (const auto& a : animations_) {
        if (a.name == name) return &a;
    }
    return nullptr;
}

const SkeletonEventData* SkeletonData::findEvent(std::string_view name) const {
    for (const auto& e : events_) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

}  // namespace engine
