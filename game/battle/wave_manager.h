#pragma once
// The campaign's wave manager (one per scene "Game"). It reads the enemy table when the
// battle begins and, at every stage start, the stage's plan (from the stage table up to stage
// 100, generated beyond); it creates all the stage's enemies at once, hidden, and releases
// them one at a time on a timer whose period shrinks with the stage. Normal enemies come in
// random order, then small bosses, then bosses; a boss waits until at most two enemies are
// left and enters with a siren and the warning effect. It keeps the kill counter and starts
// the stage clear when the last enemy has died.
//
// The stage clear, its rewards and the move to the next stage are the scene's part of this
// class (wave_manager_clear.cpp, declared in the marked section below).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "game/core/data/excel_rows.h"
#include "game/core/data/ordered_map.h"

namespace engine {
class UILabel;
}  // namespace engine
class GameScene;
class HealthBar;
class SkeletonAniDone;
class WaveField;

class WaveManager : public engine::Behaviour {
  public:
    // ---- fields, in declaration order ---------------------------------------------------
    // The campaign scene controller (set in the scene).
    engine::Ref<GameScene> gameScene;
    // The enemy objects of the current stage in release order: waiting while hidden, on the
    // field while shown. An enemy removes itself when its death animation ends; the clear
    // panel empties the list.
    std::vector<engine::Ref<engine::GameObject>> enemyList;

  private:
    DayInfo currentdayInfo;
    // Enemy table rows by type number.
    OrderedMap<std::int32_t, EnemyExcel> enemyInfoList;

  public:
    // The one-shot warning effect shown when a boss enters (set in the scene).
    engine::Ref<SkeletonAniDone> BossWarning;
    // The kill counter "{0}/{1}": dead enemies and the stage's total (set in the scene).
    engine::Ref<engine::UILabel> enemyNum;

  private:
    std::int32_t totalEnemyNum = 0;

  public:
    // What the waves and their enemies ask of the scene: the campaign's GameScene, or a test
    // field. Set with gameScene (the scene sets both to itself).
    WaveField* field = nullptr;

    // ---- operations -----------------------------------------------------------------------
    // Called once when the battle begins: reads the enemy table and starts the current stage
    // (nextDay(0.01 ÷ play speed, true)).
    void Init();
    // Builds the current stage and arms the first release `delay` ÷ play speed seconds later.
    void nextdayStart(float delay);
    // Fills enemyInfoList from "XmlData/enemy" (Init does); false (after the alert) when it
    // fails.
    bool readEnemyInfo();
    // Enemies not dead, waiting ones included.
    std::int32_t LeftEmemy() const;
    // Called by an enemy when it dies and again when its death animation ends: updates the
    // counter, hurries the next release and starts the clear when none is left.
    void checkAliveEnemy();

    // Read by tests and the balance check.
    const DayInfo& dayInfo() const { return currentdayInfo; }
    const OrderedMap<std::int32_t, EnemyExcel>& enemyTable() const { return enemyInfoList; }
    std::int32_t totalEnemies() const { return totalEnemyNum; }

    void awake() override;

    // ---- stage clear, rewards and the next stage (wave_manager_clear.cpp) -----------------
    // Starts a stage (start) or clears the one that ended.
    void nextDay(float delay, bool start);
    // Moves on to the next stage; `g` is the pressed button, or null for the automatic
    // continue.
    void nextBtnClick(engine::GameObject* g);
    // Every robot under the robot layer is dead (also when there is none).
    bool allPlayerDead() const;
    // Opens the clear panel.
    void WaveClear();
    // Episode of the stage being moved to and the background chosen for it.
    std::int32_t currentEpisode = 1;
    std::int32_t bgidx = 0;
    // The stage just played (the clear's par time is that stage's).
    std::int64_t playedStage = 1;
    // ---- end of the stage clear section -----------------------------------------------------

  private:
    // Fills currentdayInfo with the current stage's plan; false (after the alert) when the
    // stage table fails or has no row for the stage.
    bool readDayInfo();
    // Creates every enemy of the plan, hidden, into enemyList in release order; false when an
    // enemy cannot be created (no template or no table row for its type).
    bool addEnemies();
    // One waiting enemy of a type and boss kind (0 normal, 1 small boss, 2 boss), or null.
    engine::GameObject* enemyJoin(std::int32_t enemytype, std::int32_t _bossType);
    // Releases the next waiting enemy and re-arms itself (the named call "createEnemy").
    void createEnemy();
    // The first waiting enemy, or null.
    engine::GameObject* getInActiveEnemy() const;
    // Enemies on the field.
    std::int32_t AliveEnemyNum() const;
    // A stage that cannot be set up: its enemies go, the stage's fuel comes back and the
    // player returns to the hub once the alert is closed.
    void setupFailed(const std::string& alert);
    float playSpeed() const;
    // UserData::stage (1 without records).
    std::int64_t currentStage() const;
};
