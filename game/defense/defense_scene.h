#pragma once
// The controller of the base defense, scene "Defense". Every robot the player owns stands on
// one of three lanes in front of the tower and holds off an endless run of waves. The scene
// reads the tower table, sets the play speed, the music, the tower and the robots up, starts
// the waves through its DefenseManager, runs the stage clock and the counters, flies the bolts
// of dying attackers to their counter, offers the pause dialog and a rewarded video for the top
// speed, ends the run when the last robot or the tower falls, offers a retry for one fuel and
// returns to "Lobby". The hub takes the entry fuel and sets UserData::wave (and
// GameManager::repeatBattle) before it loads the scene.
//
// The units read the scene through its battle field (DefenseSceneField, defense_scene_field.h):
// lanes, unit scale, play speed, layers, the tower and the wave's attackers.
//
// Calls by name: "getRobosInfo", "playerUpdate", "TowerExplode", "gameOver" and the button
// handlers "pauseClick", "TimeClick", "videoClick", "reChagllengeEpisode", "robyBtnClick",
// "TowerClick".

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "game/battle/battle_hud.h"
#include "game/battle/battle_scene_flow.h"
#include "game/core/data/excel_rows.h"
#include "game/core/data/ordered_map.h"
#include "game/core/manager/ui_popup.h"

namespace engine {
class SkeletonAnimation;
class UILabel;
class UIPanel;
class UISprite;
}  // namespace engine
class BattleField;
class DefenseManager;
class DefenseSceneField;
class RobotUnit;
class ToggleBtn;
class Tower;

class DefenseScene : public engine::Behaviour {
  public:
    DefenseScene();
    ~DefenseScene() override;

    // ---- fields, in declaration order (scene references are set by the scene template) ---
    engine::Ref<DefenseManager> waveManager;
    // Parent of every attacker; emptied at each wave clear.
    engine::Ref<engine::GameObject> EnemyLayer;
    // Parent of projectiles and of the flying pickups.
    engine::Ref<engine::GameObject> ArrowLayer;
    // Parent of every robot.
    engine::Ref<engine::GameObject> RobotLayer;
    // Holds the reusable floating labels named "damageNum" of the units and the tower.
    engine::Ref<engine::GameObject> DamageLayer;
    // The wave banner, with the label "text"; it slides across at each wave start.
    engine::Ref<engine::GameObject> DarkImage;
    engine::Ref<engine::GameObject> Game_Over;
    engine::Ref<engine::GameObject> ripple;
    // The offer of a rewarded video for the top speed (carries a UIPopup).
    engine::Ref<engine::GameObject> RewardDialog;
    // The tower; none once its explosion has ended.
    engine::Ref<Tower> tower;
    engine::Ref<ToggleBtn> gameSpeedBtn;
    // Dims the field while the wave banner is shown.
    engine::Ref<engine::UIPanel> DarkEffect;
    // The red flash of a hit on the tower.
    engine::Ref<engine::UISprite> RedEffect;
    engine::Ref<engine::UILabel> RubyNum;
    engine::Ref<engine::UILabel> boltNum;
    engine::Ref<engine::UILabel> fuelNum;
    engine::Ref<engine::UILabel> dayNum;
    engine::Ref<engine::UILabel> playTime;
    // Rows of the tower table by tower key, read afresh at every start.
    OrderedMap<std::string, TowerExcel> TowerExcels;
    // A wave clear is under way: deaths reported meanwhile are ignored.
    bool passing = false;
    float playSpeed = 1.2f;
    // The stage clock in game seconds, reset at each wave start; shown only.
    float lapsecs = 0.0f;
    // Local height of lanes 1, 2 and 3.
    std::array<float, 3> posYs = {106.0f, -94.0f, -294.0f};
    // Uniform scale of every robot and attacker.
    float scaleSize = 0.5f;
    // The lane given to the last attacker.
    std::int32_t oldfloor = 0;
    static constexpr float updateSec = 0.1f;

    // ---- scene flow ----------------------------------------------------------------------
    // The counters, every owned robot on the field, and the stage clock.
    void getRobosInfo();
    // Places the robot of this key (a "Prefabs/Player" copy named "char{key}").
    void AddCharTeam(const std::string& key);
    // The stage clock tick.
    void playerUpdate();
    void UpdateRuby();

    // ---- buttons -------------------------------------------------------------------------
    void pauseClick(engine::GameObject* g1);
    void TimeClick(engine::GameObject* g);
    void videoClick(engine::GameObject* obj);
    void RewardedAdCompletedHandler(const std::string& network, const std::string& location);
    void reChagllengeEpisode(engine::GameObject* g);
    void robyBtnClick(engine::GameObject* g);
    // Opens the tower upgrade screen "Prefabs/towerPopup" (nothing while the tower explodes
    // or is gone).
    void TowerClick(engine::GameObject* g);

    // ---- robots, tower, end of the run ---------------------------------------------------
    // Every robot still shown under RobotLayer is dead (also when none is shown).
    bool allPlayerDead() const;
    // A robot's "death" animation has completed.
    void PlayerDie(engine::GameObject& p);
    void TowerExplode();
    void gameOver();
    // The no-fuel popup over the field; its yes goes back to the hub.
    void openNoFuelPopup();
    // A dead attacker's `num` bolts ("i_bolt") fly from its local position `pos` to the bolt
    // counter and are credited when they arrive.
    void getItem(const std::string& item, std::int32_t num, engine::Vec3 pos);

    // ---- tower table and stats -----------------------------------------------------------
    // Reads "XmlData/tower" into TowerExcels; false (after the alert) when it fails.
    bool readTowerInfo();
    // The tower's four stats from its row and the player's levels.
    void updateTowerStat();
    // A health upgrade: the new maximum, and the tower healed to it.
    void updateTowerHP();

    // ---- what the units and tests read -----------------------------------------------------
    // The battle field the units of this scene play on.
    BattleField& field();
    DefenseSceneField& defenseField() { return *field_; }
    // The robots under RobotLayer (shown or not), in child order.
    std::vector<RobotUnit*> robots() const;
    // The pause dialog this scene opened and that is still open, or null.
    engine::GameObject* pauseDialog() const { return pause_.current(); }
    // The speed levels the toggle offers now.
    int speedLevelCount() const { return speed_.levelCount(); }
    // The run has ended (game over reached).
    bool runOver() const { return gameOverReached_; }
    // Every skeletal animation under the main camera's parent.
    static std::vector<engine::Ref<engine::SkeletonAnimation>> allSkeletons();
    // The one defense scene controller, or null.
    static DefenseScene* current();

    // The tower upgrade screen is another screen's: it installs how a new copy of its
    // template is handed the scene (TowerPopup::gameScene).
    using TowerPopupBinder = std::function<void(engine::GameObject& popup, DefenseScene& scene)>;
    static void setTowerPopupBinder(TowerPopupBinder binder);

    void awake() override;
    void start() override;
    void update() override;
    void onApplicationPause(bool paused) override;
    void onDestroy() override;

  private:
    void applySpeed(int level);
    void setAllSkeletonsTimeScale(float scale);
    void saveUserData();
    // A start that cannot go on (a bad tower table): the alert's button leads back to the hub
    // and the entry fuel comes back.
    void startFailed(const std::string& alert);
    void creditBolts(std::int32_t num);
    void creditPendingPickups();
    const TowerExcel* towerRow() const;

    battle_scene::PickupFlights pickups_{*this};
    std::unique_ptr<DefenseSceneField> field_;
    SceneBackKey backKey_;
    battle_scene::PauseDialog pause_;
    battle_scene::PlayingSpeed speed_;
    bool leaving_ = false;
    bool gameOverReached_ = false;
    bool explodeArmed_ = false;
};

// The scene's name.
inline constexpr const char* kDefenseSceneName = "Defense";
