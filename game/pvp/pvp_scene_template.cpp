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
#include "game/battle/game_scene_template.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/scenes/scene_parts.h"
#include "game/core/widgets/cooling_btn.h"
#include "game/core/widgets/health_bar.h"
#include "game/core/widgets/skeleton_ani_done.h"
#include "game/core/widgets/toggle_btn.h"
#include "game/pvp/pvp_scene.h"
#include "game/pvp/pvp_scene_template.h"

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

// A cooldown button of the HUD: the dimmed icon, the icon filling in radially as the cooldown
// runs, a ring, the seconds and the item count; a click reaches `handler` on the controller.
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
    engine::UILabel& num = text(obj, "num", "", 22, 15, {40, 44, 0});
    count = &num;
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

void buildPvpScene() {
    GameObject& uiRoot = engine::UIRoot::create();
    GameObject& camera = *uiRoot.find("Camera");

    // The battlefield, zoomed by the dark effect.
    GameObject& gameChild = GameObject::create("GameChild", &uiRoot);
    auto& bgObj = GameObject::create("bg", &gameChild);
    auto& bg = bgObj.addComponent<engine::SkeletonAnimation>("battle_bg5");
    bg.startingAnimation = "animation";
    bg.loop = true;
    GameObject& game = GameObject::create("Game", &gameChild);
    game.transform().setLocalPosition({0, -120, 0});
    GameObject& robotLayer = GameObject::create("RobotLayer", &game);
    GameObject& otherLayer = GameObject::create("Other_RobotLayer", &game);
    GameObject& arrowLayer = GameObject::create("ArrowLayer", &game);
    arrowLayer.addComponent<engine::UIPanel>().setDepth(30);
    GameObject& damageLayer = GameObject::create("DamageLayer", &game);
    damageLayer.addComponent<engine::UIPanel>().setDepth(40);
    for (int i = 0; i < kDamageLabels; ++i) {
        engine::UILabel& l = text(damageLayer, "damageNum", "", 28, 10);
        l.gameObject().setActive(false);
    }
    auto& planeObj = GameObject::create("plane", &game);
    // Above the screen: the bomber's run is told by its falling bombs.
    planeObj.transform().setLocalPosition({0, 900, 0});
    auto& plane = planeObj.addComponent<engine::SkeletonAnimation>("effect");

    GameObject& controllerObj = GameObject::create("PvpScene", &camera);
    auto& scene = controllerObj.addComponent<PvpScene>();

    // ---- HUD
    GameObject& hud = GameObject::create("HUD", &camera);
    hud.addComponent<engine::UIPanel>().setDepth(10);
    GameObject& fx = GameObject::create("Effects", &camera);
    fx.addComponent<engine::UIPanel>().setDepth(12);
    engine::UISprite& red = pic(fx, "RedEffect", "Battle", "red_flash", kWidth, kHeight, 0);
    red.setAlpha(0.0f);

    pic(hud, "userBar", "Battle", "hud_bar", 360, 56, 1, {-420, 318, 0});
    pic(hud, "otherBar", "Battle", "hud_bar", 360, 56, 1, {360, 318, 0});
    engine::UILabel& userName = text(hud, "UserName", "", 30, 3, {-420, 318, 0});
    userName.setColor(Color{0.55f, 0.85f, 1.0f, 1.0f});
    text(hud, "vs", "VS", 40, 3, {-30, 318, 0});
    engine::UILabel& otherName = text(hud, "OtherName", "", 30, 3, {360, 318, 0});
    otherName.setColor(Color{1.0f, 0.6f, 0.5f, 1.0f});
    engine::UILabel& ready = text(hud, "ReadyCount", "", 96, 5, {0, 80, 0});
    // The names show from the count-in on.
    userName.gameObject().setActive(false);
    otherName.gameObject().setActive(false);
    parts::button(hud, "pauseBtn", "btn_round", 64, 64, 3, {600, 318, 0}, controllerObj,
                  "pauseClick");
    text(*hud.find("pauseBtn"), "text", "II", 28, 4);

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
    skillLayer.transform().setLocalPosition({-300, -275, 0});
    auto& grid = skillLayer.addComponent<engine::UIGrid>();
    grid.arrangement = engine::UIGrid::Arrangement::Horizontal;
    grid.cellWidth = 136;
    grid.cellHeight = 150;
    if (engine::Templates::has(kSkillSlotTemplate))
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

    // ---- the result: only its buttons leave it
    GameObject& over = parts::popup(camera, "Game_Over", 60);
    GameObject& child = GameObject::create("Child", &over);
    pic(child, "bg", "Battle", "game_over", 760, 420, 1);
    text(child, "title", "PVP", 60, 2, {0, 130, 0});
    GameObject& des = GameObject::create("des", &child);
    des.transform().setLocalPosition({0, 20, 0});
    engine::UILabel& resultText = text(des, "text", "", 32, 3);
    resultText.setOverflow(engine::UILabel::Overflow::ResizeHeight);
    resultText.setWidth(660);
    resultText.setAlignment(engine::UILabel::Alignment::Center);
    GameObject& lobbyBtn = parts::button(child, "lobbyButton", "btn_gray", 240, 80, 3,
                                         {-150, -120, 0}, controllerObj, "robyBtnClick");
    text(lobbyBtn, "text", "로비", 28, 4, {}, true);
    GameObject& okBtn = parts::button(child, "okButton", "btn_green", 240, 80, 3, {150, -120, 0},
                                      controllerObj, "Game_End");
    text(okBtn, "text", "확인", 28, 4, {}, true);

    GameObject& ripple = parts::ripple(camera);

    scene.GameChild = &gameChild;
    scene.Game_Over = &over;
    scene.ripple = &ripple;
    scene.RobotLayer = &robotLayer;
    scene.Other_RobotLayer = &otherLayer;
    scene.ArrowLayer = &arrowLayer;
    scene.DamageLayer = &damageLayer;
    scene.BombBtn = &bomb;
    scene.BoosterBtn = &booster;
    scene.ShieldBtn = &shield;
    scene.autoToggleBtn = &autoBtn;
    scene.skeletonPlane = &plane;
    scene.BombPilot = &bombPilot;
    scene.RedEffect = &red;
    scene.ReadyCount = &ready;
    scene.UserName = &userName;
    scene.OtherName = &otherName;
    scene.bombNum = bombNum;
    scene.boosterNum = boosterNum;
    scene.shieldNum = shieldNum;
    scene.skillRobotName = &skillName;
    scene.skillGrid = &grid;
    scene.bgSkeleton = &bg;
}

}  // namespace

void registerPvpScene() {
    engine::Templates::add("Prefabs/enemyhp", buildEnemyHp);
    engine::Scenes::registerScene(kPvpSceneName, buildPvpScene);
}
