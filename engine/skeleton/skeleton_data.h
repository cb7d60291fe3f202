#pragma once
// Skeleton data: what a skeletal model can play. Read from resources/Skeletons/<name>.json:
//
//   {
//     "scale": 0.5,                                   // skeleton units to scene units
//     "bounds": {"x": -60, "y": 0, "width": 120, "height": 180},
//     "events": ["punch", "skill_end_120_40"],        // optional: event definitions, in order
//     "animations": [
//       {"name": "idle", "duration": 1.0},
//       {"name": "punch", "duration": 0.6,
//        "events": [{"time": 0.3, "name": "punch", "int": 0, "float": 0, "string": ""}]}
//     ],
//     "look": {"color": "#7fa8ff", "shape": "robot",  // how a renderer draws it without art
//              "build": "tank", "head": 2}            // optional: more about the figure
//   }
//
// Event definitions are the "events" list followed by every other event name the animations
// use, in the order they first appear. Animation events are kept sorted by time.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct SkeletonEventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

struct SkeletonEventKey {
    float time = 0.0f;
    SkeletonEventData data;
};

struct SkeletonAnimationData {
    std::string name;
    float duration = 0.0f;
    std::vector<SkeletonEventKey> events;  // by time
};

struct SkeletonBounds {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

class SkeletonData;
using SkeletonDataRef = std::shared_ptr<const SkeletonData>;

struct SkeletonDataLoad {
    SkeletonDataRef data;  // null on failure
    std::string error;     // names the file on failure
};

class SkeletonData {
  public:
    // Loads "robot1", "Skeletons/robot1" or "robot1.json" from the resource folder. Loaded data
    // is kept, so every skeleton of one name shares it. A missing or broken file fails with an
    // error that names the file (and logs one line).
    static SkeletonDataLoad load(std::string_view name);
    // The data, or null (after one log line) when it cannot be loaded.
    static SkeletonDataRef find(std::string_view name);
    // Parses data from text; `fileName` names it in errors.
    static SkeletonDataLoad parse(std::string_view name, std::string_view text,
                                  std::string_view fileName);
    // Forgets the loaded data (files are read again on the next load).
    static void clearCache();

    const std::string& name() const { return name_; }
    float scale() const { return scale_; }
    const SkeletonBounds& bounds() const { return bounds_; }
    const std::vector<SkeletonAnimationData>& animations() const { return animations_; }
    const std::vector<SkeletonEventData>& events() const { return events_; }
    const SkeletonAnimationData* findAnimation(std::string_view name) const;
    const SkeletonEventData* findEvent(std::string_view name) const;

    // The look for a renderer without art.
    const Color& color() const { return color_; }
    const std::string& shape() const { return shape_; }
    // The look's other fields ("build", "head", "weapon", "trim", "rank"...) as
    // "key=value;key=value", keys in order; empty when it has none.
    const std::string& style() const { return style_; }

  private:
    std::string name_;
    float scale_ = 1.0f;
    SkeletonBounds bounds_;
    std::vector<SkeletonAnimationData> animations_;
    std::vector<SkeletonEventData> events_;
    Color color_ = Color::white();
    std::string shape_ = "box";
    std::string style_;
};

// "#RRGGBB" or "#RRGGBBAA" (the '#' optional) to a colour; nothing when malformed.
std::optional<Color> parseHexColor(std::string_view text);

}  // namespace engine
