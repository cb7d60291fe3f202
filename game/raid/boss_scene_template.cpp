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
#include "game/battle/game_scene.h"
#include "game/battle/game_scene_template.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/scenes/scene_parts.h"
#include "game/core/widgets/cooling_btn.h"
#include "game/core/widgets/health_bar.h"
#include "game/core/widgets/skeleton_ani_done.h"
#include "game/core/widgets/toggle_btn.h"
#include "game/raid/boss_scene.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec3;
namespace parts = scene_parts;

constexpr int kWidth = engine::UIRoot::kDesignWidth;
constexpr int kHeight = engine::UIRoot::kDesignHeight;
constexpr int kDamageLabels = 24;

engine::UISprite& pic(GameObject& parent, const std::string& name, const std::string& atlas,
                      const std::string& sprite, int w, int h, int depth, Vec3 at = {}) {
    return parts::picture(parent, name, atlas, sprite, w, h, depth, at);
}

engine::UILabel& text(GameObject& parent, const std::string& name, const std::string& korean,
                      int size, int depth, Vec3 at = {}, bool translate = false) {
    return parts::label(parent, name, korean, size, depth, at, translate);
}

GameObject& captioned(GameObject& parent, const std::string& name, const std::string& sprite, int w,
                      int h, int depth, Vec3 at, GameObject& target, const std::string& handler,
                      const std::string& caption) {
    GameObject& b = parts::button(parent, name, sprite, w, h, depth, at, target, handler);
    text(b, "text", caption, 28, depth + 1, {}, true);
    return b;
}

// A cooldown button of the HUD whose click reaches `handler` on the scene controller.
CoolingBtn& itemButton(GameObject& hud, const std::string& name, const std::string& icon, Vec3 at,
                       GameObject& scene, const std::string& handler,
                       engine::Ref<engine::UILabel>& count) {
    engine::UISprite& base = pic(hud, name, "Icons", icon, 96, 96, 11, at);
    base.setColor(Color{0.35f, 0.35f, 0.35f, 1.0f});
    GameObject& obj = base.gameObject();
    engine::UISprite& fill = pic(obj, "fill", "Icons", icon, 96, 96, 12);
    fill.setType(engine::UISprite::Type::Filled);
    engine::UISprite& cover = pic(obj, "cover", "Battle", "btn_ring", 100, 100, 13);
    engine::UILabel& secs = text(obj, "time", "", 26, 15);
    pic(obj, "badge", "Battle", "hud_bar", 44, 30, 14, {40, 44, 0});
    count = &text(obj, "num", "", 22, 15, {40, 44, 0});
    obj.addComponent<engine::BoxCollider2D>(engine::Vec2{96.0f, 96.0f});
    auto& btn = obj.addComponent<CoolingBtn>();
    btn.target = &scene;
    btn.progress = &fill;
    btn.cover = &cover;
    btn.cooltimeLabel = &secs;
    btn.message = handler;
    btn.ChangeProgressColor = false;
    return btn;
}

HealthBar& bar(GameObject& parent, const std::string& name, int w, int h, int depth, Vec3 at,
               const char* foreSprite) {
    engine::UISprite& bg = parts::sprite(parent, name, "bar_bg", w, h, depth, at);
    GameObject& obj = bg.gameObject();
    engine::UISprite& middle = parts::sprite(obj, "middle", "bar_middle", w - 4, h - 4, depth + 1);
    middle.setType(engine::UISprite::Type::Filled);
    middle.setFillDirection(engine::UISprite::FillDirection::Horizontal);
    engine::UISprite& fore = parts::sprite(obj, "fore", foreSprite, w - 4, h - 4, depth + 2);
    fore.setType(engine::UISprite::Type::Filled);
    fore.setFillDirection(engine::UISprite::FillDirection::Horizontal);
    engine::UILabel& num = text(obj, "text", "", h > 20 ? 20 : 14, depth + 3);
    auto& hb = obj.addComponent<HealthBar>();
    hb.Fore = &fore;
    hb.Middle = &middle;
    hb.hpText = &num;
    return hb;
}

// A result popup: dimmed, framed, with a title, and the way back to the hub.
GameObject& resultPopup(GameObject& camera, const std::string& name, int depth,
                        const std::string& title, GameObject& scene, const std::string& handler) {
    GameObject& popup = parts::popup(camera, name, depth);
    GameObject& child = GameObject::create("Child", &popup);
    parts::sprite(child, "bg", "popup_bg", 760, 460, 1);
    text(child, "title", title, 52, 2, {0, 180, 0});
    captioned(child, "lobbyButton", "btn_gray", 240, 80, 3, {0, -170, 0}, scene, handler, "로비");
    return popup;
}

// The name tag over a raid robot: the player's or a friend's display name.
void buildUserName(GameObject& root) {
    // No plate behind the name: the robots of a raid stand close together.
    root.addComponent<engine::UIPanel>().setDepth(35);
    engine::UILabel& l = text(root, "name", "", 19, 2, {0, 18, 0});
    l.setColor(Color{1.0f, 0.95f, 0.55f, 1.0f});
}

void buildBossScene() {
    GameObject& uiRoot = engine::UIRoot::create();
    GameObject& camera = *uiRoot.find("Camera");

    // The battlefield.
    GameObject& gameChild = GameObject::create("GameChild", &uiRoot);
    auto& bgObj = GameObject::create("bg", &gameChild);
    auto& bg = bgObj.addComponent<engine::SkeletonAnimation>("battle_bg7");
    bg.startingAnimation = "animation";
    bg.loop = true;
    if (engine::MeshRenderer* m = bg.meshRenderer())
        m->setSortingOrder(GameScene::kBackgroundOrder);
    GameObject& game = GameObject::create("Game", &gameChild);
    game.transform().setLocalPosition({0, -120, 0});
    GameObject& bossLayer = GameObject::create("Other_RobotLayer", &game);
    GameObject& robotLayer = GameObject::create("RobotLayer", &game);
    GameObject& arrowLayer = GameObject::create("ArrowLayer", &game);
    arrowLayer.addComponent<engine::UIPanel>().setDepth(30);
    GameObject& damageLayer = GameObject::create("DamageLayer", &game);
    damageLayer.addComponent<engine::UIPanel>().setDepth(40);
    for (int i = 0; i < kDamageLabels; ++i)
        text(damageLayer, "damageNum", "", 28, 10).gameObject().setActive(false);
    auto& planeObj = GameObject::create("plane", &game);
    planeObj.transform().setLocalPosition({0, 900, 0});
    auto& plane = planeObj.addComponent<engine::SkeletonAnimation>("effect");

    GameObject& controllerObj = GameObject::create("BossScene", &camera);
    auto& scene = controllerObj.addComponent<BossScene>();

    // ---- HUD
    GameObject& hud = GameObject::create("HUD", &camera);
    hud.addComponent<engine::UIPanel>().setDepth(10);
    GameObject& fx = GameObject::create("Effects", &camera);
    fx.addComponent<engine::UIPanel>().setDepth(12);
    engine::UISprite& red = pic(fx, "RedEffect", "Battle", "red_flash", kWidth, kHeight, 0);
    red.setAlpha(0.0f);

    pic(hud, "timeIcon", "Battle", "hud_bar", 96, 40, 1, {-560, 318, 0});
    text(hud, "timeTitle", "TIME", 24, 3, {-560, 318, 0});
    HealthBar& timer = bar(hud, "TimerHP", 300, 28, 4, {-340, 318, 0}, "bar_green");
    HealthBar& bossBar = bar(hud, "BossHealthBar", 560, 30, 4, {40, 262, 0}, "bar_fore");
    text(hud, "bossTitle", "BOSS", 24, 8, {-290, 262, 0});
    parts::button(hud, "pauseBtn", "btn_round", 64, 64, 3, {600, 318, 0}, controllerObj,
                  "pauseClick");
    text(*hud.find("pauseBtn"), "text", "II", 28, 4);
    engine::UILabel& ready = text(hud, "ReadyCount", "", 96, 20, {0, 90, 0});
    ready.setColor(Color{1.0f, 0.85f, 0.2f, 1.0f});

    engine::Ref<engine::UILabel> boosterNum, shieldNum, bombNum;
    CoolingBtn& shield = itemButton(hud, "shielddBtn", "i_shield", {300, -290, 0}, controllerObj,
                                    "ShieldBtnClick", shieldNum);
    CoolingBtn& booster = itemButton(hud, "boosterBtn", "i_booster", {420, -290, 0}, controllerObj,
                                     "BoosterBtnClick", boosterNum);
    CoolingBtn& bomb =
        itemButton(hud, "bombBtn", "i_bomb", {540, -290, 0}, controllerObj, "BombClick", bombNum);

    engine::UISprite& autoPic =
        pic(hud, "autoBtn", "Battle", "auto_off", 96, 96, 12, {-560, -290, 0});
    autoPic.gameObject().addComponent<engine::BoxCollider2D>(engine::Vec2{96.0f, 96.0f});
    text(autoPic.gameObject(), "text", "AUTO", 24, 14);
    auto& autoBtn = autoPic.gameObject().addComponent<ToggleBtn>();
    autoBtn.target = &controllerObj;
    autoBtn.message = "AutoClick";
    autoBtn.Images = {{"Battle", "auto_off"}, {"Battle", "auto_on"}};

    GameObject& skillLayer = GameObject::create("SkillLayer", &hud);
    skillLayer.transform().setLocalPosition({-380, -275, 0});
    auto& grid = skillLayer.addComponent<engine::UIGrid>();
    grid.arrangement = engine::UIGrid::Arrangement::Horizontal;
    grid.cellWidth = 136;
    grid.cellHeight = 150;
    if (GameObject* slot = engine::instantiate(kSkillSlotTemplate, &skillLayer)) {
        slot->setName("Skill");
        slot->setActive(false);
    }

    GameObject& cutIn = GameObject::create("SkillName", &fx);
    cutIn.transform().setLocalPosition({0, 140, 0});
    pic(cutIn, "bg", "Battle", "tip_dark", 560, 80, 20);
    engine::UILabel& skillName = text(cutIn, "name", "", 36, 21);
    cutIn.setActive(false);

    auto& bombPilotObj = GameObject::create("BombPilot", &fx);
    bombPilotObj.transform().setLocalPosition({-380, 80, 0});
    auto& bombPilotSkel = bombPilotObj.addComponent<engine::SkeletonAnimation>("effect");
    auto& bombPilot = bombPilotObj.addComponent<SkeletonAniDone>();
    bombPilot.skeleton = &bombPilotSkel;
    bombPilotObj.setActive(false);

    // ---- the results
    GameObject& over =
        resultPopup(camera, "Game_Over", 60, "GAME OVER", controllerObj, "robyBtnClick");
    GameObject& overChild = *over.find("Child");
    GameObject& des = GameObject::create("des", &overChild);
    engine::UILabel& desText = text(des, "text", "", 32, 3, {0, 30, 0});
    desText.setWidth(680);
    desText.setOverflow(engine::UILabel::Overflow::ResizeHeight);

    GameObject& clear =
        resultPopup(camera, "Game_clear", 60, "BOSS CLEAR", controllerObj, "Game_End");
    GameObject& clearChild = *clear.find("Child");
    GameObject& list = GameObject::create("list", &clearChild);
    list.transform().setLocalPosition({0, 10, 0});
    parts::sprite(list, "frame", "frame", 680, 150, 2);
    GameObject& scroll = GameObject::create("scroll", &list);
    auto& panel = scroll.addComponent<engine::UIPanel>();
    panel.setDepth(61);
    panel.setClipping(engine::UIPanel::Clipping::SoftClip);
    panel.setBaseClipRegion({0, 0}, {660, 140});
    auto& sv = scroll.addComponent<engine::UIScrollView>();
    sv.movement = engine::UIScrollView::Movement::Horizontal;
    GameObject& gridObj = GameObject::create("grid", &scroll);
    gridObj.transform().setLocalPosition({-250, 0, 0});
    auto& lootGrid = gridObj.addComponent<engine::UIGrid>();
    lootGrid.arrangement = engine::UIGrid::Arrangement::Horizontal;
    lootGrid.cellWidth = 130;
    lootGrid.cellHeight = 130;
    if (GameObject* item = engine::instantiate("Prefabs/battle/clearItem", &scroll)) {
        item->setName("item");
        item->setActive(false);
    }

    GameObject& ripple = parts::ripple(camera);

    scene.GameChild = &gameChild;
    scene.Game_Over = &over;
    scene.Game_clear = &clear;
    scene.ripple = &ripple;
    scene.RobotLayer = &robotLayer;
    scene.Other_RobotLayer = &bossLayer;
    scene.ArrowLayer = &arrowLayer;
    scene.DamageLayer = &damageLayer;
    scene.BombBtn = &bomb;
    scene.BoosterBtn = &booster;
    scene.ShieldBtn = &shield;
    scene.BossHealthBar = &bossBar;
    scene.TimerHP = &timer;
    scene.autoToggleBtn = &autoBtn;
    scene.skeletonPlane = &plane;
    scene.BombPilot = &bombPilot;
    scene.RedEffect = &red;
    scene.ReadyCount = &ready;
    scene.bombNum = bombNum;
    scene.boosterNum = boosterNum;
    scene.shieldNum = shieldNum;
    scene.skillRobotName = &skillName;
    scene.skillGrid = &grid;
    scene.bgSkeleton = &bg;
}

}  // namespace

void registerBossScene() {
    engine::Templates::add("Prefabs/UserName", buildUserName);
    engine::Scenes::registerScene(kBossSceneName, buildBossScene);
}
