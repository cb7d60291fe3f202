#pragma once
// Building blocks shared by the hub screens: translated texts, labels, pictures, press buttons
// that call a handler by name, popups with a dim and a close button, scrolling lists, and small
// readers of the labels a screen keeps its amounts in.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/label.h"
#include "game/core/scenes/scene_parts.h"

namespace engine {
class UISprite;
class UIGrid;
class UITable;
class UIScrollView;
}  // namespace engine
class BrelkoBtn;

namespace screen_parts {

// The text shown for a Korean text in the player's language (the text itself without a manager).
std::string getString(std::string_view ko);

// The UI camera's object, where popups live; null without one.
engine::GameObject* uiCamera();

// Makes `root` a popup: its own panel at `depth`, a dim that takes the touches behind it, a body
// "Child" with a background of the given size and a close button "Child/CloseBtn", and a UIPopup
// that removes the popup once closed. Answers the body.
engine::GameObject& popupBody(engine::GameObject& root, int depth, int width, int height);

using scene_parts::picture;
engine::UISprite& frame(engine::GameObject& parent, const std::string& name, int width, int height,
                        int depth, engine::Vec3 at = {}, std::string_view spriteName = "frame");

// A one-line label (width 0: sized to its text).
engine::UILabel& text(engine::GameObject& parent, const std::string& name, const std::string& shown,
                      int fontSize, int depth, engine::Vec3 at = {}, int width = 0,
                      engine::UILabel::Alignment align = engine::UILabel::Alignment::Center);

// A press button (BrelkoBtn) with an optional caption child "text": a click calls `message` on
// `target` with the button's object.
BrelkoBtn& button(engine::GameObject& parent, const std::string& name, std::string_view spriteName,
                  int width, int height, int depth, engine::Vec3 at, engine::GameObject* target,
                  const std::string& message, const std::string& caption = "");

// A clipped vertical list at `at` of the given window size: the object carries the panel and
// the scroll view; its child "grid" (a grid of one column of cells of `cellHeight`, or a table
// when cellHeight is 0) holds the rows.
engine::GameObject& scrollList(engine::GameObject& parent, const std::string& name, int width,
                               int height, int depth, engine::Vec3 at, int cellWidth,
                               int cellHeight, int perLine = 1);

// Label texts by path below `root`.
void setText(engine::GameObject& root, std::string_view path, const std::string& shown);
std::string textOf(const engine::GameObject& root, std::string_view path);
// The whole number a label shows (0 when it shows none).
std::int64_t numberOf(const engine::GameObject& root, std::string_view path);
// Shows or hides the object at `path` below `root`.
void show(engine::GameObject& root, std::string_view path, bool shown);

// "{0:00}:{1:00}:{2:00}" of a span of seconds, hours counting whole days as 24 hours.
std::string clockText(std::int64_t seconds);

}  // namespace screen_parts

namespace screen_parts {
// The day of the month (1..31, UTC) of the manager's server time.
int serverDay();
// The calendar date "yyyy-MM-dd" of whole seconds on the tick scale.
std::string dateOfTickSeconds(std::int64_t seconds);
}  // namespace screen_parts

class ToggleBtn;
namespace screen_parts {
// A two-state toggle (state 0 `offSprite`, 1 `onSprite`) whose click calls `message` on
// `target`, with an optional caption child "text".
ToggleBtn& toggle(engine::GameObject& parent, const std::string& name, int width, int height,
                  int depth, engine::Vec3 at, engine::GameObject* target,
                  const std::string& message, const std::string& caption = "",
                  std::string_view offSprite = "tab_off", std::string_view onSprite = "tab_on");
}  // namespace screen_parts
