// The scene "Boss" and the raid robots' name tag.
//
// Layout (paths from the UI root):
//   Camera/HUD/...                the time bar, the boss bar, the count-in, the item buttons,
//                                 the auto toggle, the pause button, the skill slots
//   Camera/Effects/...            the red flash, the skill cut-in name, the bomb pilot
//   Camera/Game_Over, Game_clear  the result popups
//   GameChild/bg                  the animated background
//   GameChild/Game/Other_RobotLayer, RobotLayer, ArrowLayer, DamageLayer

#include "game/raid/boss_scene_template.h"

#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/templates.h"
#include "engine/physics/collider.h"
#include "engine/skeleton/mesh_renderer.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/camera.h"
#include "engine/ui/events.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"
#include "game/battle/battle_scene_parts.h"
#include "game/battle/game_scene.h"
#include "game/battle/game_scene_template.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/scenes/scene_parts.h"
#include "game/core/widgets/cooling_btn.h"
#include "game/core/widgets/health_bar.h"
#include "game/core/widgets/skeleton_ani_done.h"
#include "game/core/widgets/toggle_btn.h"
#include "game/raid/boss_scene.h"
#include "game/raid/raid_paths.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec3;
namespace parts = scene_parts;
namespace paths = raid_paths;

using battle_parts::captioned;
using battle_parts::pic;
using battle_parts::text;

// A result popup: dimmed, framed, with a title, and the way back to the hub.
GameObject& resultPopup(GameObject& camera, const std::string& name, int depth,
                        const std::string& title, GameObject& scene, const std::string& handler) {
    GameObject& popup = parts::popup(camera, name, depth);
    GameObject& child = GameObject::create(paths::kChild, &popup);
    parts::sprite(child, paths::kBg, "popup_bg", 760, 460, 1);
    text(child, paths::kTitle, title, 52, 2, {0, 180, 0});
    captioned(child, paths::kLobbyButton, "btn_gray", 240, 80, 3, {0, -170, 0}, scene, handler,
              "로비");
    return popup;
}

// The name tag over a raid robot: the player's or a friend's display name.
void buildUserName(GameObject& root) {
    // No plate behind the name: the robots of a raid stand close together. It sits above the
    // health gauge over the robot's head.
    root.addComponent<engine::UIPanel>().setDepth(35);
    engine::UILabel& l = text(root, paths::kName, "", 19, 2, {0, 34, 0});
    l.setColor(Color{1.0f, 0.95f, 0.55f, 1.0f});
}

// The HUD: the timer and the boss bar, pause, the count-in, the items, auto and the skill bar.
void buildBossHud(GameObject& hud, GameObject& fx, GameObject& controllerObj, BossScene& scene) {
    pic(hud, paths::kTimeIcon, "Battle", "hud_bar", 96, 40, 1, {-560, 318, 0});
    text(hud, paths::kTimeTitle, "TIME", 24, 3, {-560, 318, 0});
    scene.TimerHP =
        &battle_parts::healthBar(hud, paths::kTimerHp, 300, 28, 4, {-340, 318, 0}, "bar_green");
    scene.BossHealthBar =
        &battle_parts::healthBar(hud, paths::kBossHealthBar, 560, 30, 4, {40, 262, 0}, "bar_fore");
    text(hud, paths::kBossTitle, "BOSS", 24, 8, {-290, 262, 0});
    battle_parts::pauseButton(hud, controllerObj);
    engine::UILabel& ready = text(hud, paths::kReadyCount, "", 96, 20, {0, 90, 0});
    ready.setColor(Color{1.0f, 0.85f, 0.2f, 1.0f});
    scene.ReadyCount = &ready;

    battle_parts::setItemHud(scene, battle_parts::itemHud(hud, fx, controllerObj, -380));
}

// The lost panel "Game_Over" with its text "des/text".
GameObject& buildLostPanel(GameObject& camera, GameObject& controllerObj) {
    GameObject& over =
        resultPopup(camera, paths::kGameOver, 60, "GAME OVER", controllerObj, "robyBtnClick");
    GameObject& overChild = *over.find(paths::kChild);
    GameObject& des = GameObject::create(paths::kDes, &overChild);
    engine::UILabel& desText = text(des, paths::kText, "", 32, 3, {0, 30, 0});
    desText.setWidth(680);
    desText.setOverflow(engine::UILabel::Overflow::ResizeHeight);
    return over;
}

// The won panel "Game_clear" with its scrolling row of loot ("list/scroll/grid", a hidden
// "item" to copy).
GameObject& buildClearPanel(GameObject& camera, GameObject& controllerObj) {
    GameObject& clear =
        resultPopup(camera, paths::kGameClear, 60, "BOSS CLEAR", controllerObj, "Game_End");
    GameObject& clearChild = *clear.find(paths::kChild);
    GameObject& list = GameObject::create(paths::kList, &clearChild);
    list.transform().setLocalPosition({0, 10, 0});
    parts::sprite(list, paths::kFrame, "frame", 680, 150, 2);
    GameObject& scroll = GameObject::create(paths::kScroll, &list);
    auto& panel = scroll.addComponent<engine::UIPanel>();
    panel.setDepth(61);
    panel.setClipping(engine::UIPanel::Clipping::SoftClip);
    panel.setBaseClipRegion({0, 0}, {660, 140});
    auto& sv = scroll.addComponent<engine::UIScrollView>();
    sv.movement = engine::UIScrollView::Movement::Horizontal;
    engine::addDragArea(sv, list, paths::kScrollDrag, {660, 140}, 3);
    GameObject& gridObj = GameObject::create(paths::kGrid, &scroll);
    gridObj.transform().setLocalPosition({-250, 0, 0});
    auto& lootGrid = gridObj.addComponent<engine::UIGrid>();
    lootGrid.arrangement = engine::UIGrid::Arrangement::Horizontal;
    lootGrid.cellWidth = 130;
    lootGrid.cellHeight = 130;
    if (GameObject* item = engine::instantiate(paths::kLootRowTemplate, &scroll)) {
        item->setName(paths::kItem);
        item->setActive(false);
    }
    return clear;
}

void buildBossScene() {
    // The battlefield, the friends' robots in the first layer, the background behind all.
    const auto b =
        battle_parts::teamBattle<BossScene>(paths::kBossScene, "battle_bg7", false, true);
    BossScene& scene = *b.scene;
    buildBossHud(*b.layers.hud, *b.layers.effects.fx, *b.controller, scene);
    // ---- the results
    scene.Game_Over = &buildLostPanel(*b.camera, *b.controller);
    scene.Game_clear = &buildClearPanel(*b.camera, *b.controller);
    scene.ripple = &parts::ripple(*b.camera);
}

}  // namespace

void registerBossScene() {
    engine::Templates::add(paths::kUserNameTemplate, buildUserName);
    engine::Scenes::registerScene(kBossSceneName, buildBossScene);
}
