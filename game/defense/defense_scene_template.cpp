// The scene "Defense": the field with its three lanes, the tower and the unit layers, the HUD,
// the wave banner, the game-over panel and the video offer.
//
// Layout (paths from the UI root):
//   Camera/HUD/...                the counters, the pause button and the speed toggle
//   Camera/Effects/...            the red flash of a hit tower and the boss warning
//   Camera/DarkEffect/DarkImage   the dimming and the wave banner
//   Camera/Game_Over, RewardDialog
//   Field/bg, Field/lanes         the backdrop and the three lane strips
//   Field/Game/Tower              the tower (a tap opens its upgrade screen)
//   Field/Game/EnemyLayer, RobotLayer, ArrowLayer, DamageLayer
// The tower and the layers share Field/Game's space: the units compare their local x with the
// tower's.

#include <string>

#include "engine/core/scene.h"
#include "engine/core/templates.h"
#include "engine/physics/collider.h"
#include "engine/skeleton/mesh_renderer.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/camera.h"
#include "engine/ui/events.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"
#include "game/battle/battle_scene_parts.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/scenes/scene_parts.h"
#include "game/core/widgets/health_bar.h"
#include "game/core/widgets/skeleton_ani_done.h"
#include "game/core/widgets/toggle_btn.h"
#include "game/defense/defense_manager.h"
#include "game/defense/defense_paths.h"
#include "game/defense/defense_scene.h"
#include "game/defense/defense_scene_template.h"
#include "game/defense/tower.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec3;
namespace parts = scene_parts;
namespace paths = defense_paths;

constexpr int kWidth = engine::UIRoot::kDesignWidth;
// Every owned robot and up to a hundred attackers show numbers at once.
constexpr int kDamageLabels = 48;
// The tower stands left of the robots' farthest drop (-460), on the ground below lane 3.
constexpr float kTowerX = -550.0f;
constexpr float kTowerY = -330.0f;
// Draw order of the backdrop, below every unit.
constexpr int kBackgroundOrder = -10000;

using battle_parts::healthBar;
using battle_parts::pic;
using battle_parts::text;

// A counter of the HUD: its icon, which a pickup flies to, and the number beside it.
engine::UILabel& counter(GameObject& hud, const std::string& name, const std::string& icon,
                         Vec3 at) {
    engine::UISprite& s = pic(hud, name, "Icons", icon, 44, 44, 3, at);
    // Left-aligned from just beside the icon, so a long number grows away from it.
    engine::UILabel& l = text(s.gameObject(), paths::kNum, "0", 26, 4, {32, 0, 0});
    l.setPivot(engine::Pivot::Left);
    return l;
}

// The tower: its skeleton standing on the ground, its bar above it, a trigger that meets the
// attackers' shots on every lane, and a tap that opens its upgrade screen.
Tower& buildTower(GameObject& game, GameObject& controller) {
    GameObject& obj = GameObject::create(paths::kTower, &game);
    obj.transform().setLocalPosition({kTowerX, kTowerY, 0});
    obj.addComponent<engine::UIPanel>().setDepth(4);
    obj.setLayer(engine::Layers::Units);
    auto& body = GameObject::create(paths::kSkeleton, &obj);
    // The renderer comes first: a skeleton built with the scene adds its own only when it
    // wakes, too late for the draw order set here.
    body.addComponent<engine::MeshRenderer>().setSortingOrder(-400);
    auto& skeleton = body.addComponent<engine::SkeletonAnimation>("tower");
    skeleton.startingAnimation = "idle";
    skeleton.loop = true;
    auto& box = obj.addComponent<engine::BoxCollider2D>(engine::Vec2{110.0f, 480.0f});
    box.setOffset({0.0f, 240.0f});
    box.setTrigger(true);
    box.setContactMask(engine::Layers::bit(engine::Layers::Projectiles));
    // The same box takes the tap.
    engine::Ref<GameObject> to(&controller);
    engine::UIEventListener::get(obj).onClicked = [to](GameObject& self) {
        if (GameObject* t = to.get()) engine::sendMessage(*t, "TowerClick", engine::Value(self));
    };
    HealthBar& bar = healthBar(obj, paths::kHp, 150, 22, 30, {0, 505, 0}, "bar_green");
    auto& tower = obj.addComponent<Tower>();
    tower.skeletonTower = &skeleton;
    tower.healthBar = &bar;
    return tower;
}

// The field under the UI root: the background below every unit, the three lane strips, and
// "Game" with the enemy, robot and shot layers.
struct DefenseField {
    GameObject* game = nullptr;
    GameObject* enemyLayer = nullptr;
    GameObject* robotLayer = nullptr;
    battle_parts::ShotLayers shots;
};

DefenseField buildField(GameObject& uiRoot) {
    GameObject& fieldRoot = GameObject::create(paths::kFieldRoot, &uiRoot);
    auto& bgObj = GameObject::create(paths::kBg, &fieldRoot);
    // Below every unit (the renderer first, as for the tower).
    bgObj.addComponent<engine::MeshRenderer>().setSortingOrder(kBackgroundOrder);
    auto& bg = bgObj.addComponent<engine::SkeletonAnimation>("battle_bg4");
    bg.startingAnimation = "animation";
    bg.loop = true;
    GameObject& lanes = GameObject::create(paths::kLanes, &fieldRoot);
    lanes.addComponent<engine::UIPanel>().setDepth(1);
    const float laneYs[3] = {106.0f, -94.0f, -294.0f};
    for (int i = 0; i < 3; ++i) {
        engine::UISprite& strip =
            parts::sprite(lanes, std::string(paths::kLanePrefix) + std::to_string(i + 1), "white",
                          kWidth, 54, 1, {0, laneYs[i] + 12.0f, 0});
        strip.setColor(Color{0.0f, 0.0f, 0.0f, 0.18f});
    }
    GameObject& game = GameObject::create(paths::kGame, &fieldRoot);
    GameObject& enemyLayer = GameObject::create(paths::kEnemyLayer, &game);
    GameObject& robotLayer = GameObject::create(paths::kRobotLayer, &game);
    const battle_parts::ShotLayers shots = battle_parts::shotLayers(game, kDamageLabels, 16);
    return {&game, &enemyLayer, &robotLayer, shots};
}

// The HUD's top bar: wave, time and enemy counts, rubies, bolts and fuel, pause and the speed
// toggle. Returns the enemy count the wave manager writes.
engine::UILabel& buildHud(GameObject& hud, GameObject& controllerObj, DefenseScene& scene) {
    pic(hud, paths::kWaveBar, "Battle", "hud_bar", 330, 56, 1, {-470, 318, 0});
    pic(hud, paths::kCounterBar, "Battle", "hud_bar", 470, 56, 1, {330, 318, 0});
    text(hud, paths::kWaveWord, "웨이브", 26, 3, {-590, 318, 0}, true);
    scene.dayNum = &text(hud, paths::kDayNum, "", 30, 3, {-525, 318, 0});
    scene.playTime = &text(hud, paths::kPlayTime, "0.0", 30, 3, {-400, 318, 0});
    engine::UILabel& enemyNum = text(hud, paths::kEnemyNum, "0/0", 30, 3, {0, 318, 0});
    scene.RubyNum = &counter(hud, paths::kRuby, "i_ruby", {140, 318, 0});
    scene.boltNum = &counter(hud, paths::kBolt, "i_bolt", {290, 318, 0});
    scene.fuelNum = &counter(hud, paths::kFuel, "i_fuel", {440, 318, 0});
    battle_parts::pauseButton(hud, controllerObj);

    // The speed toggle sits in the top bar, clear of the tower and the lanes.
    scene.gameSpeedBtn = &battle_parts::speedToggle(hud, controllerObj, {-250, 318, 0}, 64, 16);
    return enemyNum;
}

void buildDefenseScene() {
    GameObject& uiRoot = engine::UIRoot::create();
    GameObject& camera = *uiRoot.find(paths::kCamera);
    const DefenseField field = buildField(uiRoot);

    // ---- the controller and the wave manager
    GameObject& controllerObj = GameObject::create(paths::kDefenseScene, &camera);
    auto& scene = controllerObj.addComponent<DefenseScene>();
    Tower& tower = buildTower(*field.game, controllerObj);
    tower.gameScene = &scene;
    scene.tower = &tower;
    scene.EnemyLayer = field.enemyLayer;
    scene.ArrowLayer = field.shots.arrows;
    scene.RobotLayer = field.robotLayer;
    scene.DamageLayer = field.shots.damage;

    // ---- the HUD and the effects over the field
    const battle_parts::HudLayers layers = battle_parts::hudLayers(camera);
    engine::UILabel& enemyNum = buildHud(*layers.hud, controllerObj, scene);
    SkeletonAniDone& warning = battle_parts::bossWarning(*layers.effects.fx);
    scene.RedEffect = layers.effects.red;

    // ---- the dimming with the wave banner
    const battle_parts::DarkCover dark = battle_parts::darkCover(camera, 10);
    scene.DarkImage = dark.card;
    scene.DarkEffect = dark.panel;

    scene.Game_Over = &battle_parts::gameOverPanel(camera, controllerObj);
    // The video offer for the top speed.
    scene.RewardDialog = &battle_parts::rewardDialog(camera, controllerObj);
    scene.ripple = &parts::ripple(camera);

    // ---- the waves
    GameObject& wavesObj = GameObject::create(paths::kDefenseManager, &camera);
    auto& waves = wavesObj.addComponent<DefenseManager>();
    waves.gameScene = &scene;
    waves.BossWarning = &warning;
    waves.enemyNum = &enemyNum;
    scene.waveManager = &waves;
}

}  // namespace

void registerDefenseScene() {
    engine::Scenes::registerScene(kDefenseSceneName, buildDefenseScene);
}
