#pragma once
// The wave manager of the base defense (one per scene "Defense"). It reads the enemy table when
// the scene starts and, at every wave start, makes the wave's plan from the wave number
// (defense_waves.h); it builds every attacker of the wave at once, hidden, and releases them
// one at a time on a timer that speeds up with the wave. Normal attackers come in random
// order, then the three small bosses, then the boss, which waits while more than four
// attackers are left. It keeps the kill counter; on the last kill it advances the wave (unless
// the hub asked to repeat it), records the best wave, posts the "wave" statistic, stops the
// robots, shows the clear banner, takes one fuel and starts the next wave. The waves never
// end: the run ends only when the robots or the tower fall.
//
// Calls by name: "createEnemy".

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
class DefenseScene;
class SkeletonAniDone;

class DefenseManager : public engine::Behaviour {
  public:
    // ---- fields, in declaration order ---------------------------------------------------
    engine::Ref<DefenseScene> gameScene;
    // The attackers of the current wave in release order: waiting while hidden, on the field
    // while shown. An attacker leaves when its death animation ends; the clear empties it.
    std::vector<engine::Ref<engine::GameObject>> enemyList;

  private:
    DayInfo currentdayInfo;
    OrderedMap<std::int32_t, EnemyExcel> enemyInfoList;

  public:
    // The boss warning effect.
    engine::Ref<SkeletonAniDone> BossWarning;
    // The kill counter "{0}/{1}": killed attackers of the wave and their total.
    engine::Ref<engine::UILabel> enemyNum;

  private:
    std::int32_t totalEnemyNum = 0;

  public:
    // ---- operations -----------------------------------------------------------------------
    // The scene's start: reads the enemy table, then starts the first wave of the visit
    // (nextDay(3.2 ÷ play speed, true)); false when the table failed (after its alert).
    bool Init();
    // Starts a wave: its plan, the counter, every attacker built hidden, the first release
    // `delay` ÷ play speed seconds later.
    void nextdayStart(float delay);
    // The first waiting attacker, or null.
    engine::GameObject* getInActiveEnemy() const;
    // Attackers not dead, waiting ones included.
    std::int32_t LeftEmemy() const;
    // Some attacker of the wave is on the field.
    bool AliveEnemyExist() const;
    // An attacker died: counts it, hurries the next release when the field is empty and
    // starts the clear when none is left.
    void checkAliveEnemy();
    // An attacker whose death animation ended leaves the list.
    void removeEnemy(engine::GameObject& enemy);
    // Every robot under the scene's robot layer, hidden ones included, is dead.
    bool allPlayerDead() const;
    // `start`: the first wave of the visit; else a cleared wave.
    void nextDay(float delay, bool start);
    // The clear screen (after the clear delay).
    void WaveClear();
    // The next wave, for one fuel; `g` the pressed button or null.
    void nextBtnClick(engine::GameObject* g);

    // Read by tests.
    const DayInfo& dayInfo() const { return currentdayInfo; }
    const OrderedMap<std::int32_t, EnemyExcel>& enemyTable() const { return enemyInfoList; }
    std::int32_t totalEnemies() const { return totalEnemyNum; }

    void awake() override;

  private:
    // Fills enemyInfoList from "XmlData/enemy"; false (after the alert) when it fails.
    bool readEnemyInfo();
    // Fills currentdayInfo for UserData::wave.
    void readDayInfo();
    // Builds every attacker of the plan, hidden, into enemyList in release order; false when
    // one cannot be built (no table row or template for its type).
    bool addEnemies();
    // One waiting attacker of a type and boss kind (0 normal, 1 small boss, 2 boss), or null.
    engine::GameObject* enemyJoin(std::int32_t enemytype, std::int32_t _bossType);
    // Releases the next waiting attacker and re-arms itself.
    void createEnemy();
    // A wave that cannot be set up: its attackers go and the alert's button leads back to
    // the hub.
    void setupFailed(const std::string& alert, bool refundFuel);
    float playSpeed() const;
    std::int64_t currentWave() const;
};
