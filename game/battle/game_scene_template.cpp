// The scene "Game" and the templates of the campaign screen: the clear panel, the no-fuel
// popup, the flying pickup, the skill slot, the weather effects and the backgrounds.
//
// Layout (paths from the UI root):
//   Camera/HUD/...                the HUD: counters, item buttons, toggles, the skill slots
//   Camera/Effects/...            the red flash, the skill cut-in, the bomb pilot, the boss
//                                 warning and the wind
//   Camera/DarkEffect/DarkImage   the dark cover and the stage title card
//   Camera/Game_Over, RewardDialog, TutorialPopup
//   GameChild/bg                  the animated background
//   GameChild/Game/EnemyLayer, RobotLayer, ArrowLayer, DamageLayer

#include "game/battle/game_scene_template.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/templates.h"
#include "engine/core/tween.h"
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
#include "game/battle/campaign_paths.h"
#include "game/battle/game_scene.h"
#include "game/battle/scene_units.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/scenes/scene_parts.h"
#include "game/core/widgets/cooling_btn.h"
#include "game/core/widgets/health_bar.h"
#include "game/core/widgets/local_text.h"
#include "game/core/widgets/skeleton_ani_done.h"
#include "game/core/widgets/toggle_btn.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec3;
namespace parts = scene_parts;
namespace paths = campaign_paths;

constexpr int kWidth = engine::UIRoot::kDesignWidth;
constexpr int kHeight = engine::UIRoot::kDesignHeight;

using battle_parts::captioned;
using battle_parts::healthBar;
using battle_parts::pic;
using battle_parts::popupButton;
using battle_parts::text;

// ---- templates ------------------------------------------------------------------------

// One robot's slot in the skill bar: its portrait as the skill button, its health bar and
// its pilot's buff icon. The button's message reaches the robot ("SkillClick").
void buildSkillSlot(GameObject& root) {
    pic(root, paths::kFrame, "Battle", "skill_slot", 128, 150, 20);
    engine::UISprite& bg = pic(root, paths::kBg, "Icons", "robot1", 96, 96, 21, {0, 12, 0});
    bg.setColor(Color{0.35f, 0.35f, 0.35f, 1.0f});
    engine::UISprite& fill = pic(root, paths::kSkillBtn, "Icons", "robot1", 96, 96, 22, {0, 12, 0});
    fill.setType(engine::UISprite::Type::Filled);
    GameObject& btnObj = fill.gameObject();
    engine::UISprite& cover = pic(btnObj, paths::kCover, "Battle", "btn_ring", 100, 100, 23);
    engine::UILabel& secs = text(btnObj, paths::kTime, "", 26, 25);
    secs.setOutline({0.05f, 0.05f, 0.1f, 0.9f});
    btnObj.addComponent<engine::BoxCollider2D>(engine::Vec2{96.0f, 96.0f});
    auto& btn = btnObj.addComponent<CoolingBtn>();
    btn.progress = &fill;
    btn.cover = &cover;
    btn.cooltimeLabel = &secs;
    btn.message = "SkillClick";
    btn.soundfile = "skill";
    btn.ChangeProgressColor = false;
    healthBar(root, paths::kHp, 112, 18, 24, {0, -58, 0}, "bar_green");
    pic(root, paths::kBuff, "Icons", "ui_buff_hp", 36, 36, 26, {44, 54, 0})
        .gameObject()
        .setActive(false);
}

// The mark a skill or magic hit leaves on the unit it struck: a short burst that removes
// itself when it ends.
class SkillHitEffect : public engine::Behaviour {
  public:
    void start() override {
        if (auto* done = gameObject().getComponent<SkeletonAniDone>())
            done->SkeletonAniDoneSetAnimation("explosion", false, 1.0f, 1.0f);
    }
};

void buildSkillHit(GameObject& root) {
    auto& sk = root.addComponent<engine::SkeletonAnimation>("effect");
    sk.startingAnimation = "explosion";
    sk.loop = false;
    if (engine::MeshRenderer* m = sk.meshRenderer()) m->setSortingOrder(50);
    auto& done = root.addComponent<SkeletonAniDone>();
    done.skeleton = &sk;
    done.skeleton_destroy = true;
    root.addComponent<SkillHitEffect>();
}

// The clear panel: grade, clock and the items gathered; "next" moves on, "lobby" goes back.
void buildDayClear(GameObject& root) {
    root.addComponent<engine::UIPanel>().setDepth(55);
    GameObject& child = GameObject::create(paths::kChild, &root);
    parts::sprite(child, paths::kBg, "popup_bg", 760, 520, 1);
    text(child, paths::kTitle, "STAGE CLEAR", 44, 2, {0, 215, 0});
    GameObject& score = GameObject::create(paths::kScore, &child);
    score.transform().setLocalPosition({0, 110, 0});
    text(score, paths::kComment, "", 52, 4, {-120, 0, 0}).gameObject().setActive(false);
    GameObject& stampObj =
        pic(score, paths::kStampBg, "Battle", "stamp", 130, 130, 3, {200, 0, 0}).gameObject();
    (void)stampObj;
    text(score, paths::kStamp, "", 72, 5, {200, 0, 0}).gameObject().setActive(false);
    text(score, paths::kPlaytime, "", 30, 4, {-120, -60, 0});

    GameObject& list = GameObject::create(paths::kList, &child);
    list.transform().setLocalPosition({0, -60, 0});
    parts::sprite(list, paths::kFrame, "frame", 680, 130, 2);
    GameObject& scroll = GameObject::create(paths::kScroll, &list);
    auto& panel = scroll.addComponent<engine::UIPanel>();
    panel.setDepth(56);
    panel.setClipping(engine::UIPanel::Clipping::SoftClip);
    panel.setBaseClipRegion({0, 0}, {660, 120});
    auto& sv = scroll.addComponent<engine::UIScrollView>();
    sv.movement = engine::UIScrollView::Movement::Horizontal;
    engine::addDragArea(sv, list, paths::kScrollDrag, {660, 120}, 3);
    GameObject& gridObj = GameObject::create(paths::kGrid, &scroll);
    gridObj.transform().setLocalPosition({-260, 0, 0});
    auto& grid = gridObj.addComponent<engine::UIGrid>();
    grid.arrangement = engine::UIGrid::Arrangement::Horizontal;
    grid.cellWidth = 130;
    grid.cellHeight = 120;
    // The row copied for each item; it sits hidden beside the grid.
    if (GameObject* item = engine::instantiate(paths::kClearItemTemplate, &scroll)) {
        item->setName(paths::kItem);
        item->setActive(false);
    }

    auto& popup = root.addComponent<UIPopup>();
    popup.yesButton = &popupButton(child, paths::kNextButton, "btn_green", 240, 80, 3,
                                   {150, -200, 0}, "다음 스테이지");
    popup.noButton =
        &popupButton(child, paths::kLobbyButton, "btn_gray", 240, 80, 3, {-150, -200, 0}, "로비");
}

// One row of the clear panel's item list: the item's picture and its count.
void buildClearItem(GameObject& root) {
    pic(root, paths::kImage, "Icons", "i_gold", 64, 64, 3, {0, 12, 0});
    text(root, paths::kNum, "", 26, 4, {0, -44, 0});
}

// The no-fuel popup of the hub and the battles: the fuel icon, the text, a yes button whose
// action the opener sets (the battles: back to the hub), the shop button (a by-name
// "gotoShopClick" that the hub answers; the battles hide it) and the close button.
void buildNoFuelPopup(GameObject& root) {
    root.addComponent<engine::UIPanel>().setDepth(85);
    GameObject& dim = parts::sprite(root, paths::kDim, "dim", kWidth, kHeight, 0).gameObject();
    dim.addComponent<engine::BoxCollider2D>(
        engine::Vec2{static_cast<float>(kWidth), static_cast<float>(kHeight)});
    GameObject& child = GameObject::create(paths::kChild, &root);
    parts::sprite(child, paths::kBg, "popup_bg", 640, 360, 1);
    pic(child, paths::kItem, "Icons", "i_fuel", 96, 96, 2, {0, 90, 0});
    text(child, paths::kText, "연료가 부족합니다.", 28, 2, {0, -10, 0}, true);
    auto& popup = root.addComponent<UIPopup>();
    popup.yesButton =
        &popupButton(child, paths::kYesButton, "btn_blue", 220, 72, 3, {-130, -120, 0}, "확인");
    engine::UIEventListener& shop =
        popupButton(child, paths::kFuel, "btn_green", 220, 72, 3, {130, -120, 0}, "상점");
    shop.onClicked = [](GameObject& b) { BrelkoUtils::BroadcastAll("gotoShopClick", &b); };
    popup.closeButton =
        &popupButton(child, paths::kCloseBtn, "btn_close", 64, 64, 3, {290, 150, 0}, "");
    popup.objectdestoy = true;
}

void buildAddItem(GameObject& root) {
    pic(root, paths::kImage, "Icons", "i_bolt", 64, 64, 30);
}

// Drops or motes drifting down over the background, for as long as the scene lasts.
class WeatherDrift : public engine::Behaviour {
  public:
    explicit WeatherDrift(float fall) : fall_(fall) {}
    void update() override {
        for (GameObject* c : gameObject().children()) {
            Vec3 p = c->transform().localPosition();
            p.y -= fall_ * engine::Time::deltaTime();
            p.x -= fall_ * 0.15f * engine::Time::deltaTime();
            if (p.y < -380.0f) p.y += 760.0f;
            c->transform().setLocalPosition(p);
        }
    }

  private:
    float fall_;
};

void buildWeather(GameObject& root, const char* sprite, int count, float fall, int w, int h) {
    root.addComponent<engine::UIPanel>().setDepth(2);
    for (int i = 0; i < count; ++i) {
        const float x = static_cast<float>((i * 397) % kWidth - kWidth / 2);
        const float y = static_cast<float>((i * 211) % 760 - 380);
        pic(root, "p", "Battle", sprite, w, h, 1, {x, y, 0});
    }
    root.addComponent<WeatherDrift>(fall);
}

// ---- the scene --------------------------------------------------------------------------

// The HUD's top row: stage, time and enemy counts, bolts and fuel, pause, the boss bar.
// Returns the enemy count the wave manager writes.
engine::UILabel& buildHudCounters(GameObject& hud, GameObject& controllerObj, GameScene& scene) {
    pic(hud, paths::kStageBar, "Battle", "hud_bar", 300, 56, 1, {-480, 318, 0});
    pic(hud, paths::kCounterBar, "Battle", "hud_bar", 330, 56, 1, {400, 318, 0});
    engine::UILabel& dayNum = text(hud, paths::kDayNum, "", 30, 3, {-540, 318, 0});
    engine::UILabel& playTime = text(hud, paths::kPlayTime, "0.0", 30, 3, {-420, 318, 0});
    engine::UILabel& enemyNum = text(hud, paths::kEnemyNum, "0/0", 30, 3, {0, 318, 0});

    // Counters of bolts and fuel: the label sits on its icon, which a pickup flies to.
    engine::UISprite& boltIcon =
        pic(hud, paths::kBolt, "Icons", "i_bolt", 48, 48, 3, {330, 318, 0});
    scene.boltNum = &text(boltIcon.gameObject(), paths::kNum, "0", 28, 4, {60, 0, 0});
    engine::UISprite& fuelIcon =
        pic(hud, paths::kFuel, "Icons", "i_fuel", 48, 48, 3, {470, 318, 0});
    scene.fuelNum = &text(fuelIcon.gameObject(), paths::kNum, "0", 28, 4, {60, 0, 0});
    battle_parts::pauseButton(hud, controllerObj);

    scene.BossHealthBar =
        &healthBar(hud, paths::kBossHealthBar, 520, 28, 4, {0, 270, 0}, "bar_fore");
    scene.dayNum = &dayNum;
    scene.playTime = &playTime;
    return enemyNum;
}

// The HUD's buttons: the items, auto and speed toggles and the skill bar.
void buildHudControls(GameObject& hud, GameObject& controllerObj, GameScene& scene) {
    battle_parts::ItemButtons items = battle_parts::itemButtons(hud, controllerObj);
    ToggleBtn& autoBtn = battle_parts::autoToggle(hud, controllerObj);
    ToggleBtn& timeBtn = battle_parts::speedToggle(hud, controllerObj, {-440, -290, 0});
    scene.skillGrid = &battle_parts::skillGrid(hud, -240);
    scene.gameSpeedBtn = &timeBtn;
    scene.boosterNum = items.boosterNum;
    scene.shieldNum = items.shieldNum;
    scene.bombNum = items.bombNum;
    scene.BombBtn = items.bomb;
    scene.BoosterBtn = items.booster;
    scene.ShieldBtn = items.shield;
    scene.autoToggleBtn = &autoBtn;
}

// The cut-ins over the field: the skill's name and pilot, the bomb run's pilot, the boss
// warning (returned, the wave manager plays it) and the wind.
SkeletonAniDone& buildCutIns(GameObject& fx, GameScene& scene) {
    scene.skillRobotName = &battle_parts::skillCutIn(fx);
    auto& pilotCutObj = GameObject::create(paths::kSkillPilot, &fx);
    pilotCutObj.transform().setLocalPosition({-420, 60, 0});
    scene.skillpilotSkeleton = &pilotCutObj.addComponent<engine::SkeletonAnimation>("pilot");
    pilotCutObj.setActive(false);

    scene.BombPilot = &battle_parts::bombPilot(fx);
    SkeletonAniDone& warning = battle_parts::bossWarning(fx);

    engine::UISprite& windSprite =
        pic(fx, paths::kWind, "Battle", "wind", kWidth, 16, 2, {0, 40, 0});
    windSprite.gameObject().setActive(false);
    scene.wind = &windSprite.gameObject();
    return warning;
}

// The battle tutorial's overlay: a tip, its text, the finger and the skip button.
void buildTutorialOverlay(GameObject& camera, GameObject& controllerObj, GameScene& scene) {
    GameObject& tut = parts::popup(camera, paths::kTutorialPopup, 80);
    pic(tut, paths::kTip, "Battle", "tip_dark", 900, 120, 2);
    engine::UILabel& tutText = text(tut, paths::kText, "", 28, 3, {}, false);
    tutText.setOverflow(engine::UILabel::Overflow::ResizeHeight);
    tutText.setWidth(860);
    tutText.setAlignment(engine::UILabel::Alignment::Center);
    pic(tut, paths::kFinger, "Battle", "finger", 64, 80, 6).gameObject().setActive(false);
    captioned(tut, paths::kSkip, "btn_gray", 160, 60, 5, {560, 230, 0}, controllerObj,
              "TutorialSkip", "SKIP");
    scene.tutorialPopup = &tut;
}

void buildGameScene() {
    GameObject& uiRoot = engine::UIRoot::create();
    GameObject& camera = *uiRoot.find(paths::kCamera);
    // The battlefield, zoomed by the dark effects.
    const battle_parts::Battlefield field = battle_parts::battlefield(
        uiRoot, "battle_bg1", paths::kEnemyLayer, paths::kRobotLayer, true);

    // The controller, with the backgrounds it cycles through.
    GameObject& controllerObj = GameObject::create(paths::kGameScene, &camera);
    auto& scene = controllerObj.addComponent<GameScene>();
    for (int i = 1; i <= 9; ++i)
        scene.Bgs.push_back(engine::SkeletonData::find("battle_bg" + std::to_string(i)));
    battle_parts::setBattlefield(scene, field);
    scene.EnemyLayer = field.firstLayer;
    scene.RobotLayer = field.secondLayer;

    // ---- HUD, and the effects over the field apart from it (the dark effect hides the skill
    // bar, and with it the HUD, while a cut-in or a warning plays there).
    const battle_parts::HudLayers layers = battle_parts::hudLayers(camera);
    scene.RedEffect = layers.effects.red;
    GameObject& hud = *layers.hud;
    engine::UILabel& enemyNum = buildHudCounters(hud, controllerObj, scene);
    buildHudControls(hud, controllerObj, scene);
    SkeletonAniDone& warning = buildCutIns(*layers.effects.fx, scene);

    // ---- the dark cover with the title card (and, later, the clear panel)
    const battle_parts::DarkCover dark = battle_parts::darkCover(camera, 30);
    text(*dark.card, paths::kLocation, "", 34, 3, {0, -50, 0});
    scene.DarkImage = dark.card;
    scene.DarkEffect = dark.panel;

    scene.Game_Over = &battle_parts::gameOverPanel(camera, controllerObj);
    // The video offer for the top speed.
    scene.RewardDialog = &battle_parts::rewardDialog(camera, controllerObj);
    buildTutorialOverlay(camera, controllerObj, scene);
    scene.ripple = &parts::ripple(camera);

    // The wave manager sits beside the controller.
    GameObject& wavesObj = GameObject::create(paths::kWaveManager, &camera);
    scene_units::addWaveManager(wavesObj, scene, &enemyNum, &warning);
}

}  // namespace

void registerGameScene() {
    engine::Templates::add(kSkillSlotTemplate, buildSkillSlot);
    engine::Templates::add("Prefabs/battle/skill", buildSkillHit);
    engine::Templates::add(paths::kClearItemTemplate, buildClearItem);
    engine::Templates::add(paths::kDayClearTemplate, buildDayClear);
    engine::Templates::add(paths::kNoFuelTemplate, buildNoFuelPopup);
    engine::Templates::add("Prefabs/battle/addItem", buildAddItem);
    engine::Templates::add("Prefabs/rain",
                           [](GameObject& root) { buildWeather(root, "rain", 60, 900.0f, 4, 40); });
    engine::Templates::add(
        "Prefabs/dust", [](GameObject& root) { buildWeather(root, "dust", 30, 120.0f, 10, 10); });
    engine::Scenes::registerScene(kGameSceneName, buildGameScene);
}
