#pragma once
// What a battle scene offers its units. The campaign's GameScene (and later the duel, raid and
// defense scenes) implement it; tests implement a small one, so a unit runs without a whole
// scene. The units read the playing speed, the layers, the targets and the scene's state
// through it and report deaths and effects back; nothing here looks anything up by itself.
//
// Every battle unit ticks every BattleField::updateSec (GameScene::updateSec).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/battle/target_units.h"

namespace engine {
class Behaviour;
class GameObject;
class SkeletonAnimation;
class UILabel;
class UISprite;
}  // namespace engine
class CoolingBtn;
class HealthBar;
class SkeletonAniDone;
struct StatTables;
struct UserData;
class UnitTarget;

class BattleField {
  public:
    // The tick of every battle unit's "playerUpdate" and of the stage clocks (0.1 s).
    static constexpr float updateSec = 0.1f;

    virtual ~BattleField() = default;

    // The scene's own behaviour: units keep a weak reference to it, so a unit outliving its
    // scene finds no field instead of a dangling one.
    virtual engine::Behaviour& fieldBehaviour() = 0;

    // ---- state the units read --------------------------------------------------------------
    // The playing speed (1.2 + 0.4 × level in the campaign).
    virtual float fieldPlaySpeed() const = 0;
    // The game-over panel is shown.
    virtual bool gameOverShown() const { return false; }
    // The battle's result is decided (it may show its panel a moment later).
    virtual bool gameDecided() const { return gameOverShown(); }
    // The dark cover of the title card is shown.
    virtual bool darkEffectShown() const { return false; }
    // No robot of the robot team is alive.
    virtual bool allPlayerDead() const;

    // ---- layers ----------------------------------------------------------------------------
    // Parent of the robots of the own side.
    virtual engine::GameObject* robotLayer() const = 0;
    // Parent of projectiles, pickups and hit effects.
    virtual engine::GameObject* arrowLayer() const = 0;
    // Holds the reusable floating labels named "damageNum".
    virtual engine::GameObject* damageLayer() const { return nullptr; }
    // Root of the battlefield that the dark effects zoom (null: none).
    virtual engine::GameObject* gameChild() const { return nullptr; }

    // ---- the robots' targets (the campaign: the wave manager's enemy list, in order) -------
    virtual std::size_t targetCount() const = 0;
    // The target object at `index`, or null when it was destroyed.
    virtual engine::GameObject* targetAt(std::size_t index) const = 0;
    // The field's own list of targets where it keeps one (targetCount() is its size and
    // targetAt(i) its entry i), so a search over every target reads it without a call per
    // target; null where the field keeps none.
    virtual const std::vector<engine::Ref<engine::GameObject>>* targetList() const {
        return nullptr;
    }
    // The unit on the target at `index` (null when there is none). The field keeps each
    // target's unit beside its list (TargetUnits): the units ask many times a tick, and a
    // lookup on the object is a dynamic cast per component.
    UnitTarget* targetUnitAt(std::size_t index) const {
        return targetUnitOf(index, targetAt(index));
    }
    // The same for a caller that holds `target`, the object targetAt(index) answered.
    virtual UnitTarget* targetUnitOf(std::size_t index, engine::GameObject* target) const;

    // ---- lanes and unit scale (the base defense; the other fields have no lanes) -------------
    // Number of lanes, numbered from 1 (0: the field has none).
    virtual int laneCount() const { return 0; }
    // Local height of lane `floor` (1 to laneCount()) in the robot and enemy layers.
    virtual float laneY(int floor) const {
        (void)floor;
        return 0.0f;
    }
    // Uniform scale the field draws its units at. A family with scaled geometry multiplies its
    // reaches, skill area, shot geometry, contact radius and damage numbers by it.
    virtual float unitScale() const { return 1.0f; }
    // The keys of the player's robot map in the map's own order (the defense stands every owned
    // robot in lane columns by it). Default: the game manager's robot map.
    virtual std::vector<std::string> fieldRobotKeys() const;

    // ---- the leader's HUD (null where the scene has none) -----------------------------------
    virtual CoolingBtn* boosterBtn() const { return nullptr; }
    virtual CoolingBtn* shieldBtn() const { return nullptr; }
    virtual CoolingBtn* bombBtn() const { return nullptr; }
    virtual engine::UILabel* boosterNum() const { return nullptr; }
    virtual engine::UILabel* shieldNum() const { return nullptr; }
    virtual engine::UILabel* bombNum() const { return nullptr; }
    // The bomb pilot cut-in and the bomber plane.
    virtual SkeletonAniDone* bombPilot() const { return nullptr; }
    virtual engine::SkeletonAnimation* skeletonPlane() const { return nullptr; }
    // The red full-screen flash of a hit leader.
    virtual engine::UISprite* redEffect() const { return nullptr; }
    // The boss bar at the top of the screen.
    virtual HealthBar* bossHealthBar() const { return nullptr; }

    // ---- records and tables ----------------------------------------------------------------
    // The player's counters the units change (item counts) and read (tutorial state). Default:
    // the game manager's, or null without a manager.
    virtual UserData* fieldUserData();
    // The rules tables of the stat build. Default: the game manager's.
    virtual StatTables fieldTables();
    // The stored preference "autoOn" (default 1). Default: the stored preferences.
    virtual int storedAutoOn() const;
    // The player's display name as shown (the leader's name tag). Default: the game manager's.
    virtual std::string leaderName() const;

    // ---- what the units report -------------------------------------------------------------
    // A robot's "death" animation completed (its transform's object).
    virtual void PlayerDie(engine::GameObject& robot) { (void)robot; }
    // The last robot or the last enemy died at this world position.
    virtual void BG_blackEffect(engine::Vec3 worldPos) { (void)worldPos; }
    // Ends a dark zoom of the field at once (the bomb run needs the whole field): the
    // campaign's GameScene::DeleteBGBlackEffect over every skeleton under the UI root.
    virtual void endDarkZoom() {}
    // The battle tutorial's next step.
    virtual void ShowTutorial(float y, float delay) {
        (void)y;
        (void)delay;
    }
    // A run-in starts: the stage's pickup tally is emptied.
    virtual void clearRootList() {}
    // An item an enemy dropped flies to its counter (the campaign's GameScene::getItem).
    virtual void dropItem(std::string_view item, int num, engine::Vec3 localPos) {
        (void)item;
        (void)num;
        (void)localPos;
    }

  private:
    mutable TargetUnits targetUnits_;
};
