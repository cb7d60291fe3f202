/*
 * Takes a stage's enemies from the tables to the last death. Init reads the enemy rows and hands
 * on to nextDay; nextdayStart plans the stage and builds its enemies inactive into enemyList.
 * createEnemy then wakes one per call and re-arms its own timer, while checkAliveEnemy counts the
 * dead, hurries the next release or passes the stage. Setup failures end in setupFailed, which
 * empties the list and leads back to the hub. Delays are divided by playSpeed, so they shrink as
 * the battle runs faster.
 */
#include "game/battle/wave_manager.h"

#include <algorithm>
#include <string>

#include "engine/core/random.h"
#include "engine/core/templates.h"
#include "engine/text/format.h"
#include "engine/ui/label.h"
#include "game/battle/battle_field.h"
#include "game/battle/enemy.h"
#include "game/battle/enemy_templates.h"
#include "game/battle/unit_services.h"
#include "game/battle/wave_field.h"
#include "game/battle/wave_plan.h"
#include "game/core/data/rules_tables.h"
#include "game/core/manager/game_manager.h"
#include "game/core/widgets/health_bar.h"
#include "game/core/widgets/skeleton_ani_done.h"

namespace {

EnemyUnit* unitOf(const engine::Ref<engine::GameObject>& r) {
    return EnemyUnit::of(r.get());
}

}  // namespace

void WaveManager::awake() {
    // invoke and cancelInvoke name the method by this string, so it has to match the one they use.
    handle("createEnemy", &WaveManager::createEnemy);
}

float WaveManager::playSpeed() const {
    BattleField* f = field ? field->unitField() : nullptr;
    return f ? f->fieldPlaySpeed() : 1.0f;
}

std::int64_t WaveManager::currentStage() const {
    if (field)
        if (UserData* u = field->battleRecords().userData) return u->stage;
    // Without a field or user data the stage counts as 1.
    return 1;
}

void WaveManager::Init() {
    if (!readEnemyInfo()) return;
    nextDay(0.01f / playSpeed(), true);
}

bool WaveManager::readEnemyInfo() {
    // Read afresh: rows of an earlier reading would count as repeated types.
    enemyInfoList.clear();
    std::string alert;
    const bool ok = RulesTables::readEnemies(
        "XmlData/enemy", "eneny.xml", enemyInfoList, [&](const std::string& a) { alert = a; },
        true);
    // The reader's own alert wins; the general text for the table stands in when it left none.
    if (!ok) setupFailed(alert.empty() ? RulesTables::alertText("eneny.xml") : alert);
    return ok;
}

bool WaveManager::readDayInfo() {
    const std::int64_t stage = currentStage();
    if (stage > wave_plan::kLastTableStage) {
        // Stages past the table are generated, so they need no stage file and cannot fail here.
        wave_plan::generatePlan(stage, currentdayInfo);
        return true;
    }
    const auto text = RulesTables::loadResource("XmlData/stage");
    wave_plan::StageRead read;
    if (text) {
        read = wave_plan::readStagePlan(*text, stage, currentdayInfo);
    } else {
        // Clears the plan so that an earlier stage's enemies don't linger in it.
        currentdayInfo = DayInfo{};
        read.status = wave_plan::StageRead::Status::Failed;
    }
    switch (read.status) {
        case wave_plan::StageRead::Status::Ok:
            if (wave_plan::planSize(currentdayInfo) > 0) return true;
            [[fallthrough]];
        case wave_plan::StageRead::Status::NoRow:
            // A stage without enemies would never end.
            setupFailed(wave_plan::stageAlertText(static_cast<std::int32_t>(stage)));
            return false;
        case wave_plan::StageRead::Status::Failed:
            setupFailed(wave_plan::stageAlertText(read.failedDay));
            return false;
    }
    return false;
}

void WaveManager::nextdayStart(float delay) {
    // A release still pending from before must not fire while the list is being rebuilt.
    cancelInvoke("createEnemy");
    if (!readDayInfo()) return;
    // The total comes from the plan and stays fixed; checkAliveEnemy derives the dead by
    // subtracting from it.
    totalEnemyNum = static_cast<std::int32_t>(wave_plan::planSize(currentdayInfo));
    if (engine::UILabel* label = enemyNum.get())
        label->setText(engine::format("{0}/{1}", 0, totalEnemyNum));
    if (!addEnemies()) {
        setupFailed(RulesTables::alertText("eneny.xml"));
        return;
    }
    invoke("createEnemy", delay / playSpeed());
}

bool WaveManager::addEnemies() {
    return wave_plan::joinInReleaseOrder(
        currentdayInfo,
        [this](std::int32_t type, std::int32_t bossType) { return enemyJoin(type, bossType); },
        enemyList);
}

// Unknown types, unusable stats and missing templates return null before anything is created, so
// those failures leave no object behind.
engine::GameObject* WaveManager::enemyJoin(std::int32_t enemytype, std::int32_t _bossType) {
    if (!field) return nullptr;
    auto row = enemyInfoList.find(enemytype);
    if (row == enemyInfoList.end()) return nullptr;
    wave_plan::EnemyStats stats;
    if (!wave_plan::joinStats(row->second, currentStage(), stats)) return nullptr;
    const std::int32_t n = wave_plan::templateNumber(enemytype, _bossType);
    const std::string path = enemy_templates::path(n);
    if (!engine::Templates::has(path)) return nullptr;
    engine::GameObject* obj = engine::instantiate(path, field->enemyLayer());
    if (!obj) return nullptr;
    obj->setName("enemy" + std::to_string(n));
    auto& e = obj->addComponent<Enemy>();
    e.waveManager = this;
    e.gameScene = field->unitField();
    e.mspd = stats.mspd;
    e.def = stats.def;
    e.pierce = stats.pierce;
    e.aspd = stats.aspd;
    e.MaxHealth = stats.MaxHealth;
    e.atk = stats.atk;
    // Without a range power in the row, Enemy keeps its own initial value.
    if (stats.hasRangePower) e.range_power = stats.range_power;
    e.attack_types = stats.attack_types;
    e.ranges = stats.ranges;
    e.bossType = _bossType;
    e.tableType = enemytype;
    obj->transform().setLocalScale(1.0f);
    // Inactive marks an enemy as waiting: getInActiveEnemy picks by this flag alone.
    obj->setActive(false);
    return obj;
}

engine::GameObject* WaveManager::getInActiveEnemy() const {
    for (const auto& r : enemyList)
        if (engine::GameObject* o = r.get(); o && !o->activeSelf()) return o;
    return nullptr;
}

// Counts enemies not yet released too, since only `dead` is checked, whereas AliveEnemyNum counts
// active objects whether dead or not. With 10 planned and 3 released, one of them dead but still
// active, this gives 9 and AliveEnemyNum 3.
std::int32_t WaveManager::LeftEmemy() const {
    std::int32_t n = 0;
    for (const auto& r : enemyList)
        if (EnemyUnit* e = unitOf(r); e && !e->dead) ++n;
    return n;
}

std::int32_t WaveManager::AliveEnemyNum() const {
    std::int32_t n = 0;
    for (const auto& r : enemyList)
        if (engine::GameObject* o = r.get(); o && o->activeSelf()) ++n;
    return n;
}

void WaveManager::createEnemy() {
    // checkAliveEnemy can bring a release forward, so the regular timer is dropped here and
    // re-armed below, keeping a single chain.
    cancelInvoke("createEnemy");
    engine::GameObject* obj = getInActiveEnemy();
    // With nobody waiting the timer is not re-armed, which ends the chain.
    if (!obj) return;
    EnemyUnit* e = EnemyUnit::of(obj);
    const bool boss = e && e->bossType == wave_plan::kBoss;
    std::int32_t bossesLeft = 0;
    // The count includes the boss about to be released, as it is not dead either.
    for (const auto& r : enemyList)
        if (EnemyUnit* u = unitOf(r); u && !u->dead && u->bossType == wave_plan::kBoss)
            ++bossesLeft;
    // A boss told to wait stays inactive, so the next call finds the same one first; enemies
    // behind it in the list wait as well.
    if (!boss || !wave_plan::bossWaits(LeftEmemy(), bossesLeft)) {
        obj->setActive(true);
        if (e) e->summon();
        if (boss) {
            unitSound("Sounds/siren");
            BattleField* f = field ? field->unitField() : nullptr;
            if (HealthBar* bar = f ? f->bossHealthBar() : nullptr)
                bar->gameObject().setActive(true);
            if (SkeletonAniDone* warning = BossWarning.get()) {
                warning->gameObject().setActive(true);
                engine::GameObject* child = f ? f->gameChild() : nullptr;
                if (child && child->transform().localScale().x < 1) f->endDarkZoom();
                warning->SkeletonAniDoneSetAnimation("bosswarning", false, 0, playSpeed());
            }
        }
    }
    invoke("createEnemy", wave_plan::releasePeriod(currentStage()) / playSpeed());
}

void WaveManager::checkAliveEnemy() {
    // Once the stage is passing, further calls stop here, so the next day isn't scheduled twice.
    if (field && field->passing()) return;
    const std::int32_t left = LeftEmemy();
    // A destroyed enemy also counts as dead, because its empty reference is missing from `left`.
    // With 10 planned and 7 left, 3 are dead and the label reads "3/10".
    const std::int32_t dead = totalEnemyNum - left;
    if (engine::UILabel* label = enemyNum.get())
        label->setText(engine::format("{0}/{1}", dead, totalEnemyNum));
    if (left == 0) {
        if (field) field->setPassing(true);
        nextDay(2.0f / playSpeed(), false);
    } else if (dead >= 2 && AliveEnemyNum() <= 4) {
        // From two deaths on, a field with four or fewer active enemies gets its next one almost
        // at once instead of after the full release period.
        invoke("createEnemy", 0.01f / playSpeed());
    }
}

void WaveManager::setupFailed(const std::string& alert) {
    cancelInvoke("createEnemy");
    for (auto& r : enemyList)
        if (engine::GameObject* o = r.get()) engine::destroy(*o);
    enemyList.clear();
    totalEnemyNum = 0;
    if (!field) return;
    // The stage's fuel was taken when it was entered; the stage never ran.
    if (UserData* u = field->battleRecords().userData) u->fuel += 1;
    WaveField* f = field;
    // The alert may be closed after this manager is gone, so the callback holds a weak reference
    // and reads `field` again.
    engine::Ref<WaveManager> self(this);
    f->alert(alert, [self] {
        if (WaveManager* w = self.get(); w && w->field) w->field->backToHub();
    });
}
