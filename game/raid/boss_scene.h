#pragma once
// The controller of the boss raid, scene "Boss". The hub sets GameManager::boss_stage, takes
// the raid ticket and loads the scene. The scene reads the records of each raid friend (at
// most five), builds a raid robot (BossUser) for each friend's leading robot in the order they
// arrive and then one for the player's own leader, reads the stage's row of "XmlData/boss",
// makes the boss (BossEnemy) from it and counts in with READY and GO. A raid lasts at most
// 60 s: won when the boss's death ends, lost when the last robot's death ends or the time runs
// out. When the friends' records have not all come 16.5 s after the start an alert says so;
// its OK gives the raid ticket back once and returns to the hub. The result is decided once
// (boss_result.cpp): a win credits the loot, unlocks the next stage and saves "userData".
//
// Calls by name: "BossStart", "createEnemy", "timeStep", "watchStep", "countGo", "countFight",
// "resultStep".

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "game/battle/battle_hud.h"
#include "game/battle/scene_field.h"
#include "game/core/data/excel_rows.h"
#include "game/core/data/ordered_map.h"
#include "game/core/data/stored_records.h"
#include "game/core/manager/ui_popup.h"
#include "game/raid/raid_field.h"

namespace engine {
class SkeletonAnimation;
class UILabel;
class UISprite;
class UIGrid;
}  // namespace engine
class BossScene;
class BossUser;
class CoolingBtn;
class HealthBar;
class SkeletonAniDone;
class ToggleBtn;

// The battle field the raid's units play on (one per scene, owned by it).
class BossField : public HudSceneField<BossScene, RaidField> {
  public:
    using HudSceneField::HudSceneField;

    bool gameDecided() const override;
    std::size_t targetCount() const override;
    engine::GameObject* targetAt(std::size_t index) const override;
    void endDarkZoom() override;
    engine::GameObject* bossLayer() const override;
    void BossDie(engine::GameObject& boss) override;
};

class BossScene : public engine::Behaviour {
  public:
    // ---- fields, in declaration order (scene references are set by the scene template) ---
    engine::Ref<engine::GameObject> GameChild;
    // The defeat popup (UIPopup; label "Child/des/text") and the victory popup (UIPopup; loot
    // grid "Child/list/scroll/grid" beside its row template "item").
    engine::Ref<engine::GameObject> Game_Over;
    engine::Ref<engine::GameObject> Game_clear;
    engine::Ref<engine::GameObject> ripple;
    // The atlas of robot portraits "robot{0}", buff icons "ui_buff_{0}" and loot icons.
    std::string Images = "Icons";
    // Parent of the raid robots: the friends' in arrival order, then the player's.
    engine::Ref<engine::GameObject> RobotLayer;
    // Parent of the boss.
    engine::Ref<engine::GameObject> Other_RobotLayer;
    engine::Ref<engine::GameObject> ArrowLayer;
    engine::Ref<engine::GameObject> DamageLayer;
    engine::Ref<CoolingBtn> BombBtn;
    engine::Ref<CoolingBtn> BoosterBtn;
    engine::Ref<CoolingBtn> ShieldBtn;
    engine::Ref<HealthBar> BossHealthBar;
    // Time left: fill = seconds left / timeout, text "{left}/{timeout}".
    engine::Ref<HealthBar> TimerHP;
    engine::Ref<ToggleBtn> autoToggleBtn;
    engine::Ref<engine::SkeletonAnimation> skeletonPlane;
    engine::Ref<SkeletonAniDone> BombPilot;
    engine::Ref<engine::UISprite> RedEffect;
    engine::Ref<BossUser> mainPlayer;
    // The stage's boss row by enemy number.
    OrderedMap<std::int32_t, EnemyExcel> enemyInfoList;
    // The joined enemies (hidden until summoned): the robots' targets.
    std::vector<engine::Ref<engine::GameObject>> enemyList;
    // The result is decided (set once).
    bool game_over = false;
    // The count-in text; its text and its being shown mark the raid's start.
    engine::Ref<engine::UILabel> ReadyCount;
    engine::Ref<engine::UILabel> bombNum;
    engine::Ref<engine::UILabel> boosterNum;
    engine::Ref<engine::UILabel> shieldNum;
    engine::Ref<engine::UILabel> skillRobotName;
    // The boss row's reward split at ":".
    std::vector<std::string> rewards;
    engine::Ref<engine::UIGrid> skillGrid;
    engine::Ref<engine::SkeletonAnimation> bgSkeleton;
    std::int32_t timeout = 60;
    // The loot of a won raid, in the order first credited.
    OrderedMap<std::string, std::int32_t> rootList;
    float playSpeed = 1.2f;

    // ---- scene flow ----------------------------------------------------------------------
    // Asks the records of each raid friend (at most five).
    void getOtherUserData();
    // One friend's records arrived (`playerId` the friend asked for).
    void onFriendRecords(const std::string& playerId,
                         const std::map<std::string, std::string>& answer);
    // The player's leading robot.
    void AddCharTeam(const std::string& key);
    // Reads the stage's boss row and joins the boss; false when the row could not be read.
    bool getBossInfo();
    void enemyJoin(std::int32_t enemy, std::int32_t bossType);
    void createEnemy();
    engine::GameObject* getInActiveEnemy() const;
    void BossStart();

    // ---- the end (boss_result.cpp) ---------------------------------------------------------
    void PlayerDie(engine::GameObject& robot);
    void BossDie(engine::GameObject& boss);
    void gameOver(bool win);
    void addLoot(const std::string& key, std::int32_t amount);

    // ---- HUD handlers --------------------------------------------------------------------
    void pauseClick(engine::GameObject* g);
    void AutoClick(engine::GameObject* g);
    void BoosterBtnClick(engine::GameObject* g);
    void ShieldBtnClick(engine::GameObject* g);
    void BombClick(engine::GameObject* g);
    void robyBtnClick(engine::GameObject* g);
    void Game_End(engine::GameObject* g);

    // ---- effects -------------------------------------------------------------------------
    void BG_blackEffect(engine::Vec3 worldPos);
    void DeleteBGBlackEffect(const std::vector<engine::Ref<engine::SkeletonAnimation>>& all);

    // ---- state the tests and the runner read ---------------------------------------------
    std::int32_t secondsLeft() const { return secondsLeft_; }
    std::size_t friendsAsked() const { return friendsAsked_; }
    std::size_t friendsArrived() const { return arrivals_; }
    bool refunded() const { return refunded_; }
    // The pause dialog this scene opened and that is still open, or null.
    engine::GameObject* pauseDialog() const { return pause_.current(); }
    BossField& field() { return field_; }
    // The one raid scene controller, or null.
    static BossScene* current();

    void awake() override;
    void start() override;
    void update() override;
    void onApplicationPause(bool paused) override;
    void onDestroy() override;

  private:
    void timeStep();
    void watchStep();
    void countGo();
    void countFight();
    void showTime();
    void resultStep(bool win);
    void showLoot();
    void refundAndLeave();
    void leaveToLobby(bool save);
    // The skill slot of robot `key` (its button, health bar and portrait); `buff` shows the
    // pilot's buff icon.
    engine::GameObject* addSkillSlot(const std::string& key, engine::GameObject& robot,
                                     CoolingBtn*& button, HealthBar*& bar);
    engine::GameObject* newRobotObject(const std::string& key);

    BossField field_{*this};
    SceneBackKey backKey_;
    battle_scene::PauseDialog pause_;
    std::int32_t secondsLeft_ = 60;
    std::int32_t watchCount_ = 0;
    std::size_t friendsAsked_ = 0;
    std::size_t arrivals_ = 0;
    bool leaderBuilt_ = false;
    bool refunded_ = false;
    bool leaving_ = false;
    bool pendingWin_ = false;
};

// The scene's name.
inline constexpr const char* kBossSceneName = "Boss";
