#pragma once
// The templates of the draw screen and the artefact screen, and the parts they share.

#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class SkeletonAnimation;
class UILabel;
}  // namespace engine
class UIPopup;

namespace summon_layout {

engine::GameObject& node(engine::GameObject& parent, const std::string& name, engine::Vec3 at = {});
// A popup's own panel, the dim backdrop that takes the touches behind it and the body "Child"
// with its background.
engine::GameObject& popupRoot(engine::GameObject& root, int depth, int width, int height);
// The popup of `root` with a close button "CloseBtn" under `closeParent`.
UIPopup& closable(engine::GameObject& root, engine::GameObject& closeParent, engine::Vec3 closeAt,
                  bool destroy);
// A hidden panel of a screen, closed (hidden) by its own close button.
engine::GameObject& subPopup(engine::GameObject& parent, const std::string& name, int depth,
                             int width, int height);
// A skeleton drawn among the widgets, looping "idle".
engine::SkeletonAnimation& model(engine::GameObject& parent, const std::string& name,
                                 const std::string& data, engine::Vec3 at, float scale, int depth);
engine::UILabel& leftText(engine::GameObject& parent, const std::string& name, int size, int depth,
                          engine::Vec3 at, int width);

}  // namespace summon_layout

void buildDrawScreen(engine::GameObject& root);
void buildArtefactScreen(engine::GameObject& root);
