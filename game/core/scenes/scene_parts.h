#pragma once
// Building blocks of the core scenes' layouts: pictures, labels, buttons that call a handler
// by name on a target object, popups with a dimmed backdrop, and the tap ripple.

#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"

namespace engine {
class UILabel;
class UISprite;
class UIPanel;
}  // namespace engine

namespace scene_parts {

// A picture of the "Common" atlas.
engine::UISprite& sprite(engine::GameObject& parent, const std::string& name,
                         const std::string& spriteName, int width, int height, int depth,
                         engine::Vec3 position = {}, engine::Color color = engine::Color::white());

// A picture of any atlas.
engine::UISprite& picture(engine::GameObject& parent, const std::string& name,
                          std::string_view atlas, std::string_view spriteName, int width,
                          int height, int depth, engine::Vec3 at = {});

// A label; `korean` is shown in the player's language (the text is a translation key).
engine::UILabel& label(engine::GameObject& parent, const std::string& name,
                       const std::string& korean, int fontSize, int depth,
                       engine::Vec3 position = {}, bool translate = true);

// A button: a picture with a hit area whose click calls the handler `handler` on every
// component of `target` with the button's object as the argument.
engine::GameObject& button(engine::GameObject& parent, const std::string& name,
                           const std::string& spriteName, int width, int height, int depth,
                           engine::Vec3 position, engine::GameObject& target,
                           const std::string& handler);

// Gives an object a hit area of the given size whose click calls `handler` on `target`.
void clickTo(engine::GameObject& obj, int width, int height, engine::GameObject& target,
             const std::string& handler);

// A popup: an object with its own panel at `depth`, a full-screen dim backdrop that takes
// the touches behind it, and a UIPopup. Starts hidden.
engine::GameObject& popup(engine::GameObject& parent, const std::string& name, int depth);

// The ripple shown where a finger touches: restarts its fade each time it is switched on.
engine::GameObject& ripple(engine::GameObject& parent);

}  // namespace scene_parts

// Fades and grows the ripple picture each time its object is switched on.
class TapRipple : public engine::Behaviour {
  public:
    void onEnable() override;
    static constexpr float kSeconds = 0.45f;
};
