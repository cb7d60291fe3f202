#pragma once
// Building blocks the battle scenes' layouts share (the campaign, the duel, the raid and the
// defense): the HUD's item buttons, toggles and pause button, health bars, the shot and damage
// layers, the effects over the field (red flash, skill cut-in, bomb pilot, boss warning), the
// skill grid, the dark cover with its title card, the game-over panel and the video offer.
// Each builder makes the same objects, names, sizes and depths wherever it is called; a scene
// places them and wires what they return.

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/ui/sprite.h"
#include "game/battle/battle_paths.h"

namespace engine {
class SkeletonAnimation;
class UIEventListener;
class UIGrid;
class UILabel;
class UIPanel;
}  // namespace engine
class CoolingBtn;
class HealthBar;
class SkeletonAniDone;
class ToggleBtn;

namespace battle_parts {

// A picture of any atlas.
engine::UISprite& pic(engine::GameObject& parent, const std::string& name, const std::string& atlas,
                      const std::string& sprite, int w, int h, int depth, engine::Vec3 at = {});

// A label; `translate` shows `korean` in the player's language.
engine::UILabel& text(engine::GameObject& parent, const std::string& name,
                      const std::string& korean, int size, int depth, engine::Vec3 at = {},
                      bool translate = false);

// A button whose click reaches the handler `handler` of `target`, with a translated caption.
engine::GameObject& captioned(engine::GameObject& parent, const std::string& name,
                              const std::string& sprite, int w, int h, int depth, engine::Vec3 at,
                              engine::GameObject& target, const std::string& handler,
                              const std::string& caption);

// A plain event-listener button (for a UIPopup's yes, no and close); no caption when empty.
engine::UIEventListener& popupButton(engine::GameObject& parent, const std::string& name,
                                     const std::string& sprite, int w, int h, int depth,
                                     engine::Vec3 at, const std::string& caption);

// A cooldown button of the HUD: the dimmed icon, the icon filling in radially as the cooldown
// runs, a ring that is bright while the button is ready, the seconds and the item count (set
// into `count`); a click reaches `handler` on `scene`.
CoolingBtn& itemButton(engine::GameObject& hud, const std::string& name, const std::string& icon,
                       engine::Vec3 at, engine::GameObject& scene, const std::string& handler,
                       engine::Ref<engine::UILabel>& count);

// The shield, booster and bomb buttons along the bottom right of the HUD.
struct ItemButtons {
    CoolingBtn* shield = nullptr;
    CoolingBtn* booster = nullptr;
    CoolingBtn* bomb = nullptr;
    engine::Ref<engine::UILabel> shieldNum, boosterNum, bombNum;
};
ItemButtons itemButtons(engine::GameObject& hud, engine::GameObject& scene);

// A toggle of the HUD showing `images[i]` in its state i, `size` pixels square, with a caption.
ToggleBtn& toggle(engine::GameObject& hud, const std::string& name,
                  std::vector<engine::SpriteImage> images, engine::Vec3 at,
                  engine::GameObject& scene, const std::string& handler, const std::string& caption,
                  int size = 96, int captionSize = 24);

// The auto toggle at the bottom left of the HUD ("AutoClick").
ToggleBtn& autoToggle(engine::GameObject& hud, engine::GameObject& scene);

// The round pause button at the top right of the HUD ("pauseClick").
void pauseButton(engine::GameObject& hud, engine::GameObject& scene);

// A health bar: a background, the trailing and front layers and the number.
HealthBar& healthBar(engine::GameObject& parent, const std::string& name, int w, int h, int depth,
                     engine::Vec3 at, const char* foreSprite);

// The field's animated background "bg" under `parent`.
engine::SkeletonAnimation& background(engine::GameObject& parent, const std::string& skeleton);

// The shot layer "ArrowLayer" and the damage layer "DamageLayer" with `labels` hidden numbers
// of `fontSize`, under the field's "Game".
struct ShotLayers {
    engine::GameObject* arrows = nullptr;
    engine::GameObject* damage = nullptr;
};
ShotLayers shotLayers(engine::GameObject& game, int labels, int fontSize);

// The bomber "plane" above the screen: its run is told by its falling bombs.
engine::SkeletonAnimation& bomberPlane(engine::GameObject& game);

// The leader's HUD of the raid and the duel: the item buttons, the auto toggle, the skill bar
// at x `gridX`, and over the field the skill cut-in and the bomb run's pilot. setItemHud hands
// them to a scene that keeps them under the common names.
struct ItemHud {
    ItemButtons items;
    ToggleBtn* autoBtn = nullptr;
    engine::UIGrid* grid = nullptr;
    engine::UILabel* skillName = nullptr;
    SkeletonAniDone* bombPilot = nullptr;
};
ItemHud itemHud(engine::GameObject& hud, engine::GameObject& fx, engine::GameObject& scene,
                float gridX);
template <class Scene>
void setItemHud(Scene& scene, const ItemHud& h) {
    scene.autoToggleBtn = h.autoBtn;
    scene.skillGrid = h.grid;
    scene.skillRobotName = h.skillName;
    scene.BombPilot = h.bombPilot;
    scene.BombBtn = h.items.bomb;
    scene.BoosterBtn = h.items.booster;
    scene.ShieldBtn = h.items.shield;
    scene.bombNum = h.items.bombNum;
    scene.boosterNum = h.items.boosterNum;
    scene.shieldNum = h.items.shieldNum;
}

// The battlefield "GameChild" under the UI root, which the dark effects zoom: its background
// (below every unit when `bgBehindUnits`), "Game" 120 below the middle holding the two unit
// layers named `firstLayer` and `secondLayer` (in that order), the shot layers with 24 damage
// numbers of size 28, and the bomber plane.
struct Battlefield {
    engine::GameObject* gameChild = nullptr;
    engine::SkeletonAnimation* bg = nullptr;
    engine::GameObject* firstLayer = nullptr;
    engine::GameObject* secondLayer = nullptr;
    ShotLayers shots;
    engine::SkeletonAnimation* plane = nullptr;
};
Battlefield battlefield(engine::GameObject& uiRoot, const std::string& bgSkeleton,
                        const std::string& firstLayer, const std::string& secondLayer,
                        bool bgBehindUnits);

// Hands a scene the battlefield's parts every battle scene keeps under the same names (its
// unit layers are the caller's to hand over: which is whose differs).
template <class Scene>
void setBattlefield(Scene& scene, const Battlefield& f) {
    scene.GameChild = f.gameChild;
    scene.ArrowLayer = f.shots.arrows;
    scene.DamageLayer = f.shots.damage;
    scene.skeletonPlane = f.plane;
    scene.bgSkeleton = f.bg;
}

// The effects panel "Effects" over the field with its red flash "RedEffect" (transparent).
struct EffectsLayer {
    engine::GameObject* fx = nullptr;
    engine::UISprite* red = nullptr;
};
EffectsLayer effectsLayer(engine::GameObject& camera);

// The HUD panel "HUD" under the camera, then the effects over the field: the parent of every
// battle scene's buttons and counters, and of its cut-ins.
struct HudLayers {
    engine::GameObject* hud = nullptr;
    EffectsLayer effects;
};
HudLayers hudLayers(engine::GameObject& camera);

// The speed toggle "timeBtn" of four levels ("TimeClick"), `size` pixels square.
ToggleBtn& speedToggle(engine::GameObject& hud, engine::GameObject& scene, engine::Vec3 at,
                       int size = 96, int captionSize = 24);

// A team battle's scene (the duel, the raid): a UI root whose camera holds the controller
// `Scene` on its object `name`, the battlefield with its background `bgSkeleton` and the
// layers "RobotLayer" (the player's robots, first when `robotsFirst`) and "Other_RobotLayer"
// handed to the scene, the HUD and the effects with the red flash handed to it too.
template <class Scene>
struct TeamBattle {
    engine::GameObject* camera = nullptr;
    engine::GameObject* controller = nullptr;
    Scene* scene = nullptr;
    HudLayers layers;
};
engine::GameObject& newUiRootCamera();
template <class Scene>
TeamBattle<Scene> teamBattle(const std::string& name, const std::string& bgSkeleton,
                             bool robotsFirst, bool bgBehindUnits) {
    engine::GameObject& camera = newUiRootCamera();
    const std::string robots = battle_paths::kRobotLayer;
    const std::string others = battle_paths::kOtherRobotLayer;
    const Battlefield field =
        battlefield(*camera.parent(), bgSkeleton, robotsFirst ? robots : others,
                    robotsFirst ? others : robots, bgBehindUnits);
    engine::GameObject& controller = engine::GameObject::create(name, &camera);
    auto& scene = controller.addComponent<Scene>();
    setBattlefield(scene, field);
    scene.RobotLayer = robotsFirst ? field.firstLayer : field.secondLayer;
    scene.Other_RobotLayer = robotsFirst ? field.secondLayer : field.firstLayer;
    const HudLayers layers = hudLayers(camera);
    scene.RedEffect = layers.effects.red;
    return {&camera, &controller, &scene, layers};
}

// The skill cut-in "SkillName" (hidden): a dark tip and the skill's name, which it returns.
engine::UILabel& skillCutIn(engine::GameObject& fx);

// The bomb run's pilot cut-in "BombPilot" (hidden).
SkeletonAniDone& bombPilot(engine::GameObject& fx);

// The boss warning "BossWarning" (hidden).
SkeletonAniDone& bossWarning(engine::GameObject& fx);

// The robots' skill bar "SkillLayer" at x of the bottom row, with the hidden slot "Skill" the
// scene copies for each robot.
engine::UIGrid& skillGrid(engine::GameObject& hud, float x);

// The dark cover "DarkEffect" with its title card "DarkImage" and the card's "text" at `textY`.
struct DarkCover {
    engine::UIPanel* panel = nullptr;
    engine::GameObject* card = nullptr;
};
DarkCover darkCover(engine::GameObject& camera, float textY);

// The game-over panel "Game_Over" (hidden): retry ("reChagllengeEpisode") and lobby
// ("robyBtnClick").
engine::GameObject& gameOverPanel(engine::GameObject& camera, engine::GameObject& scene);

// The video offer "RewardDialog" for the top speed ("videoClick").
engine::GameObject& rewardDialog(engine::GameObject& camera, engine::GameObject& scene);

}  // namespace battle_parts
