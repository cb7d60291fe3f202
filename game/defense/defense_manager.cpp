/*
 * Drives the waves of attackers. Init loads the enemy table, and nextdayStart then turns the wave
 * number into a plan, builds its attackers hidden and arms the "createEnemy" timer, which shows
 * them one by one and re-arms itself. Deaths come back through checkAliveEnemy, which refreshes
 * the counter and, with nobody left, calls nextDay. Whether an object in enemyList is active is
 * the mark that tells waiting from released, and the scene's passing flag keeps a clear from
 * starting twice.
 */
#include "game/defense/defense_manager.h"

#include <algorithm>
#include <string>

#include "engine/core/random.h"
#include "engine/core/templates.h"
#include "engine/core/tween.h"
#include "engine/text/format.h"
#include "engine/ui/label.h"
#include "game/battle/enemy_templates.h"
#include "game/battle/robot_unit.h"
#include "game/battle/wave_plan.h"
#include "game/core/data/rules_tables.h"
#include "game/core/manager/game_manager.h"
#include "game/core/widgets/skeleton_ani_done.h"
#include "game/defense/defense_scene.h"
#include "game/defense/defense_units.h"
#include "game/defense/defense_waves.h"

namespace {}  // namespace

void DefenseManager::awake() {
    handle("createEnemy", &DefenseManager::createEnemy);
}

// Callers divide by this value, so a missing scene or a speed of 0 or less yields 1.
float DefenseManager::playSpeed() const {
    DefenseScene* s = gameScene.get();
    return s && s->playSpeed > 0 ? s->playSpeed : 1.0f;
}

// A missing game manager or a stored wave below 1 counts as wave 1, so a record holding 0 still
// gets the plan and strength of the first wave.
std::int64_t DefenseManager::currentWave() const {
    GameManager* gm = GameManager::Instance();
    return gm && gm->userData.wave >= 1 ? gm->userData.wave : 1;
}

bool DefenseManager::Init() {
    if (!readEnemyInfo()) return false;
    nextDay(3.2f / playSpeed(), true);
    return true;
}

bool DefenseManager::readEnemyInfo() {
    // Read afresh: rows of an earlier reading would count as repeated types.
    enemyInfoList.clear();
    std::string alert;
    // The reader's alert is kept instead of shown, so that setupFailed can show one dialog that
    // also leads out; the file's standard text stands in when the reader gave none.
    const bool ok = RulesTables::readEnemies(
        "XmlData/enemy", "eneny.xml", enemyInfoList, [&](const std::string& a) { alert = a; },
        true);
    if (!ok) setupFailed(alert.empty() ? RulesTables::alertText("eneny.xml") : alert, true);
    return ok;
}

void DefenseManager::readDayInfo() {
    defense_waves::readDayInfo(currentWave(), currentdayInfo);
}

void DefenseManager::nextdayStart(float delay) {
    // A release still pending from the previous wave must go first, or it could fire on the new
    // list before the new delay is over.
    cancelInvoke("createEnemy");
    readDayInfo();
    totalEnemyNum = static_cast<std::int32_t>(wave_plan::planSize(currentdayInfo));
    if (engine::UILabel* label = enemyNum.get())
        label->setText(engine::format("{0}/{1}", 0, totalEnemyNum));
    if (!addEnemies()) {
        setupFailed(RulesTables::alertText("eneny.xml"), false);
        return;
    }
    invoke("createEnemy", delay / playSpeed());
}

bool DefenseManager::addEnemies() {
    return wave_plan::joinInReleaseOrder(
        currentdayInfo,
        [this](std::int32_t type, std::int32_t bossType) { return enemyJoin(type, bossType); },
        enemyList);
}

// Table row, stats and template are checked before anything is instantiated, so a failed lookup
// leaves no stray object behind.
engine::GameObject* DefenseManager::enemyJoin(std::int32_t enemytype, std::int32_t _bossType) {
    DefenseScene* scene = gameScene.get();
    if (!scene || !scene->EnemyLayer) return nullptr;
    auto row = enemyInfoList.find(enemytype);
    if (row == enemyInfoList.end()) return nullptr;
    wave_plan::EnemyStats stats;
    if (!defense_waves::joinStats(row->second, currentWave(), stats)) return nullptr;
    const std::int32_t n = wave_plan::templateNumber(enemytype, _bossType);
    const std::string path = enemy_templates::path(n);
    if (!engine::Templates::has(path)) return nullptr;
    engine::GameObject* obj = engine::instantiate(path, scene->EnemyLayer.get());
    if (!obj) return nullptr;
    obj->setName("enemy" + std::to_string(n));
    obj->transform().setLocalScale(scene->scaleSize);
    defense_units::addAttacker(*obj, *scene, stats, _bossType, enemytype);
    obj->setActive(false);
    return obj;
}

// Relies on removeEnemy: a dead attacker that stayed in the list and was then hidden would be
// taken for a waiting one.
engine::GameObject* DefenseManager::getInActiveEnemy() const {
    for (const auto& r : enemyList)
        if (engine::GameObject* o = r.get(); o && !o->activeSelf()) return o;
    return nullptr;
}

std::int32_t DefenseManager::LeftEmemy() const {
    std::int32_t n = 0;
    for (const auto& r : enemyList)
        if (engine::GameObject* o = r.get(); o && !defense_units::attackerDead(*o)) ++n;
    return n;
}

bool DefenseManager::AliveEnemyExist() const {
    for (const auto& r : enemyList)
        if (engine::GameObject* o = r.get(); o && o->activeSelf()) return true;
    return false;
}

void DefenseManager::createEnemy() {
    // The periodic timer and checkAliveEnemy's hurried call can both be pending; whichever fires
    // first cancels the other, so one chain of releases remains.
    cancelInvoke("createEnemy");
    engine::GameObject* obj = getInActiveEnemy();
    if (!obj) return;
    const bool boss = defense_units::attackerBossType(*obj) == wave_plan::kBoss;
    // A boss that has to wait is passed over for this tick, but the timer is armed again below, so
    // the test repeats every period. LeftEmemy counts the waiting boss itself too.
    if (!boss || !defense_waves::bossWaits(LeftEmemy())) {
        obj->setActive(true);
        defense_units::summon(*obj);
        if (boss) {
            if (GameManager* gm = GameManager::Instance()) gm->Effect_sound("Sounds/siren");
            if (SkeletonAniDone* warning = BossWarning.get()) {
                warning->gameObject().setActive(true);
                warning->SkeletonAniDoneSetAnimation("bosswarning", false, 0, playSpeed());
            }
        }
    }
    invoke("createEnemy", defense_waves::releasePeriod(currentWave()) / playSpeed());
}

void DefenseManager::checkAliveEnemy() {
    DefenseScene* scene = gameScene.get();
    if (scene && scene->passing) return;
    // Nothing to count once the wave's list was emptied by its clear.
    if (enemyList.empty()) return;
    const std::int32_t left = LeftEmemy();
    // With 20 attackers planned and 13 not dead, the label reads "7/20". Dead attackers leaving
    // the list do not shift this, since the total stays fixed for the wave.
    if (engine::UILabel* label = enemyNum.get())
        label->setText(engine::format("{0}/{1}", totalEnemyNum - left, totalEnemyNum));
    if (left > 0) {
        if (!AliveEnemyExist()) invoke("createEnemy", 0.01f / playSpeed());
        return;
    }
    if (scene) scene->passing = true;
    nextDay(0.01f / playSpeed(), false);
}

void DefenseManager::removeEnemy(engine::GameObject& enemy) {
    enemyList.erase(
        std::remove_if(enemyList.begin(), enemyList.end(),
                       [&](const engine::Ref<engine::GameObject>& r) { return r.get() == &enemy; }),
        enemyList.end());
}

bool DefenseManager::allPlayerDead() const {
    DefenseScene* scene = gameScene.get();
    if (!scene) return true;
    for (RobotUnit* r : scene->robots())
        if (!r->dead) return false;
    return true;
}

void DefenseManager::setupFailed(const std::string& alert, bool refundFuel) {
    cancelInvoke("createEnemy");
    for (auto& r : enemyList)
        if (engine::GameObject* o = r.get()) engine::destroy(*o);
    enemyList.clear();
    totalEnemyNum = 0;
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // The visit's fuel was taken by the hub; its first wave never ran.
    if (refundFuel) gm->userData.fuel += 1;
    // The dialog can outlive this object, so its button goes through a Ref and does nothing once
    // the manager is gone.
    engine::Ref<DefenseManager> self(this);
    gm->AlertDialog(alert, [self] {
        if (DefenseManager* w = self.get())
            if (DefenseScene* s = w->gameScene.get()) s->robyBtnClick(nullptr);
    });
}
