#pragma once
// Building blocks of the roster, summoning and parts screens' templates.

#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/core/scenes/scene_parts.h"

namespace engine {
class SkeletonAnimation;
class UILabel;
class UISprite;
class UIGrid;
}  // namespace engine
class UIPopup;

namespace screen_ui {

using scene_parts::picture;
// An empty object at `at` under `parent`.
engine::GameObject& node(engine::GameObject& parent, const std::string& name, engine::Vec3 at = {});
// A popup's own panel, the dim backdrop that takes the touches behind it and the body "Child"
// with its background.
engine::GameObject& popupRoot(engine::GameObject& root, int depth, int width, int height);
// The popup of `root` with a close button "CloseBtn" under `closeParent`; `destroy`: closing
// destroys the popup instead of hiding it.
UIPopup& closable(engine::GameObject& root, engine::GameObject& closeParent, engine::Vec3 closeAt,
                  bool destroy);
// A skeleton drawn among the widgets, looping "idle".
engine::SkeletonAnimation& model(engine::GameObject& parent, const std::string& name,
                                 const std::string& data, engine::Vec3 at, float scale, int depth);
// A label that shows its text as given (callers translate).
engine::UILabel& text(engine::GameObject& parent, const std::string& name, int fontSize, int depth,
                      engine::Vec3 at = {}, int width = 0);
// A button with a Common picture and an optional translated caption "text"; its click sends
// `handler` with the button object to `target`.
engine::GameObject& button(engine::GameObject& parent, const std::string& name,
                           const std::string& spriteName, int width, int height, int depth,
                           engine::Vec3 at, engine::GameObject& target, const std::string& handler,
                           const std::string& korean = "");
// Gives an object a hit area whose click sends `handler` with the object to `target`.
inline void clickable(engine::GameObject& obj, int width, int height, engine::GameObject& target,
                      const std::string& handler) {
    scene_parts::clickTo(obj, width, height, target, handler);
}
// Gives an object a hit area whose click sends `handler` with the object to the nearest
// ancestor (or the object itself) that handles that name: for list entries, which are built on
// their own and copied under a screen.
void clickToOwner(engine::GameObject& obj, int width, int height, const std::string& handler);
// A copy of a registered entry template under `parent`, named `name` and hidden: the entry
// template of a list, from which shown copies are made.
engine::GameObject* entryTemplate(engine::GameObject& parent, const std::string& path,
                                  const std::string& name);
// A horizontal grid "star" of `count` stars "star1".."starN".
engine::UIGrid& stars(engine::GameObject& parent, int count, int size, int depth, engine::Vec3 at);
// A clipped vertical list: an object with a panel and scroll view, holding a grid `gridName`.
engine::UIGrid& scrollList(engine::GameObject& parent, const std::string& name,
                           const std::string& gridName, engine::Vec3 at, int width, int height,
                           int depth, int cellWidth, int cellHeight, int perLine);
// Shows "star/star1".."star/star{count}" of an entry and hides the others.
void showStars(engine::GameObject& entry, int count);
// Back to the top of the list whose grid this is.
void resetList(engine::UIGrid& grid);

// A translated text through the manager (the text itself without one).
std::string tr(const std::string& ko);
// Shows or hides a child by path, when present.
void setActive(engine::GameObject& root, std::string_view path, bool on);
// Sets a child label's text, when present.
void setText(engine::GameObject& root, std::string_view path, const std::string& text);
// The same under a root that may be gone (null).
void setLabel(engine::GameObject* root, std::string_view path, const std::string& text);
// Sets a child picture, when present.
void setSprite(engine::GameObject& root, std::string_view path, const std::string& atlas,
               const std::string& sprite);

}  // namespace screen_ui
