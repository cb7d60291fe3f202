// The scene "PvP" and the opponent robot's bar "Prefabs/enemyhp".
//
// Layout (paths from the UI root):
//   Camera/HUD/...        names, the count-in, item buttons, auto toggle, pause, skill slots
//   Camera/Effects/...    the red flash, the bomb pilot and the cut-in name
//   Camera/Game_Over      the result popup: "Child/des/text", the lobby and OK buttons
//   GameChild/bg          the animated background
//   GameChild/Game/RobotLayer, Other_RobotLayer, ArrowLayer, DamageLayer

#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/templates.h"
#include "engine/physics/collider.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/camera.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"
#include "game/battle/battle_scene_parts.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/scenes/scene_parts.h"
#include "game/core/widgets/cooling_btn.h"
#include "game/core/widgets/health_bar.h"
#include "game/core/widgets/skeleton_ani_done.h"
#include "game/core/widgets/toggle_btn.h"
#include "game/pvp/pvp_paths.h"
#include "game/pvp/pvp_scene.h"
#include "game/pvp/pvp_scene_template.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec3;
namespace parts = scene_parts;
namespace paths = pvp_paths;

using battle_parts::pic;
using battle_parts::text;

// The opponent robot's own bar: hidden until its first change of health, without a number.
void buildEnemyHp(GameObject& root) {
    engine::UISprite& bg = parts::sprite(root, "bg", "bar_bg", 84, 12, 1, {0, 12, 0});
    GameObject& obj = bg.gameObject();
    engine::UISprite& middle = parts::sprite(obj, "middle", "bar_middle", 80, 8, 2);
    middle.setType(engine::UISprite::Type::Filled);
    middle.setFillDirection(engine::UISprite::FillDirection::Horizontal);
    engine::UISprite& fore = parts::sprite(obj, "fore", "bar_fore", 80, 8, 3);
    fore.setType(engine::UISprite::Type::Filled);
    fore.setFillDirection(engine::UISprite::FillDirection::Horizontal);
    auto& bar = root.addComponent<HealthBar>();
    bar.Fore = &fore;
    bar.Middle = &middle;
}

// The HUD: both players' names, the count-in, pause, the items, auto and the skill bar.
void buildPvpHud(GameObject& hud, GameObject& fx, GameObject& controllerObj, PvpScene& scene) {
    pic(hud, paths::kUserBar, "Battle", "hud_bar", 360, 56, 1, {-420, 318, 0});
    pic(hud, paths::kOtherBar, "Battle", "hud_bar", 360, 56, 1, {360, 318, 0});
    engine::UILabel& userName = text(hud, paths::kUserName, "", 30, 3, {-420, 318, 0});
    userName.setColor(Color{0.55f, 0.85f, 1.0f, 1.0f});
    text(hud, paths::kVs, "VS", 40, 3, {-30, 318, 0});
    engine::UILabel& otherName = text(hud, paths::kOtherName, "", 30, 3, {360, 318, 0});
    otherName.setColor(Color{1.0f, 0.6f, 0.5f, 1.0f});
    scene.ReadyCount = &text(hud, paths::kReadyCount, "", 96, 5, {0, 80, 0});
    // The names show from the count-in on.
    userName.gameObject().setActive(false);
    otherName.gameObject().setActive(false);
    scene.UserName = &userName;
    scene.OtherName = &otherName;
    battle_parts::pauseButton(hud, controllerObj);

    battle_parts::setItemHud(scene, battle_parts::itemHud(hud, fx, controllerObj, -300));
}

// The result "Game_Over": only its buttons leave it.
GameObject& buildResultPanel(GameObject& camera, GameObject& controllerObj) {
    GameObject& over = parts::popup(camera, paths::kGameOver, 60);
    GameObject& child = GameObject::create(paths::kChild, &over);
    pic(child, paths::kBg, "Battle", "game_over", 760, 420, 1);
    text(child, paths::kTitle, "PVP", 60, 2, {0, 130, 0});
    GameObject& des = GameObject::create(paths::kDes, &child);
    des.transform().setLocalPosition({0, 20, 0});
    engine::UILabel& resultText = text(des, paths::kText, "", 32, 3);
    resultText.setOverflow(engine::UILabel::Overflow::ResizeHeight);
    resultText.setWidth(660);
    resultText.setAlignment(engine::UILabel::Alignment::Center);
    GameObject& lobbyBtn = parts::button(child, paths::kLobbyButton, "btn_gray", 240, 80, 3,
                                         {-150, -120, 0}, controllerObj, "robyBtnClick");
    text(lobbyBtn, paths::kText, "로비", 28, 4, {}, true);
    GameObject& okBtn = parts::button(child, paths::kOkButton, "btn_green", 240, 80, 3,
                                      {150, -120, 0}, controllerObj, "Game_End");
    text(okBtn, paths::kText, "확인", 28, 4, {}, true);
    return over;
}

void buildPvpScene() {
    // The battlefield, zoomed by the dark effect; the player's robots in the first layer.
    const auto b = battle_parts::teamBattle<PvpScene>(paths::kPvpScene, "battle_bg5", true, false);
    PvpScene& scene = *b.scene;
    buildPvpHud(*b.layers.hud, *b.layers.effects.fx, *b.controller, scene);
    scene.Game_Over = &buildResultPanel(*b.camera, *b.controller);
    scene.ripple = &parts::ripple(*b.camera);
}

}  // namespace

void registerPvpScene() {
    engine::Templates::add(paths::kEnemyHpTemplate, buildEnemyHp);
    engine::Scenes::registerScene(kPvpSceneName, buildPvpScene);
}
