#pragma once
// The templates of the draw screen and the artefact screen, and the parts they share.

#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/core/scenes/screen_ui.h"

namespace engine {
class SkeletonAnimation;
class UILabel;
}  // namespace engine
class UIPopup;

namespace summon_layout {

using screen_ui::closable;
using screen_ui::model;
using screen_ui::node;
using screen_ui::popupRoot;

// A hidden panel of a screen, closed (hidden) by its own close button.
engine::GameObject& subPopup(engine::GameObject& parent, const std::string& name, int depth,
                             int width, int height);
// The height of the draw screen's pages of draw buttons ("Child/btns") at rest: the buttons
// (84 high, 190 below the pages) end inside the screen's 700-high panel.
constexpr float kPagesY = -100.0f;

engine::UILabel& leftText(engine::GameObject& parent, const std::string& name, int size, int depth,
                          engine::Vec3 at, int width);

}  // namespace summon_layout

void buildDrawScreen(engine::GameObject& root);
void buildArtefactScreen(engine::GameObject& root);
