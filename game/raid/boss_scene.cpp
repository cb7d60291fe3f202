/*
 * Runs a boss raid from loading to the way back to the lobby. start begins the time limit and
 * either adds the leader at once or asks for the friends' records first; when the last answer is
 * in, the leader joins and BossStart is booked. BossStart reads the boss's row, joins the boss
 * hidden and runs the count-in, after which countFight releases the robots. The timed steps run by
 * name through the handlers set in awake. game_over, leaderBuilt_ and leaving_ are shared flags
 * that guard the result, the set-up and the departure.
 */
#include "game/raid/boss_scene.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "engine/core/templates.h"
#include "engine/core/tween.h"
#include "engine/skeleton/mesh_renderer.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/text/format.h"
#include "engine/ui/camera.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/sprite.h"
#include "game/battle/battle_scene_flow.h"
#include "game/battle/boss_table.h"
#include "game/battle/game_scene.h"
#include "game/battle/wave_plan.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/data/record_json.h"
#include "game/core/manager/game_manager.h"
#include "game/core/manager/scene_changer.h"
#include "game/core/widgets/cooling_btn.h"
#include "game/core/widgets/health_bar.h"
#include "game/core/widgets/toggle_btn.h"
#include "game/raid/boss_enemy.h"
#include "game/raid/boss_user.h"
#include "game/raid/raid_paths.h"
#include "game/raid/raid_rules.h"

namespace {

constexpr const char* kMissingFriendsText =
    "친구들 데이터 정보를 가져오지 못하였습니다. 재접속 바랍니다.";
constexpr const char* kPauseText = "보스 레이드를 종료 하시겠습니까?";

// Set in awake and cleared in onDestroy, where a scene that has already been replaced leaves its
// successor's entry alone.
engine::Ref<BossScene> g_current;

// Without a manager the Korean text itself is shown, since it doubles as the lookup key.
std::string tr(const char* ko) {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->getString(ko) : std::string(ko);
}

using battle_scene::setLabel;

}  // namespace

// ---- the units' field
// ----------------------------------------------------------------------------

bool BossField::gameDecided() const {
    // True from the moment gameOver decides the raid, which is 0.3 seconds before the result popup
    // appears.
    return scene_.game_over;
}
std::size_t BossField::targetCount() const {
    return scene_.enemyList.size();
}
engine::GameObject* BossField::targetAt(std::size_t index) const {
    // There is no bounds check here: the index has to be below targetCount().
    return scene_.enemyList[index].get();
}
void BossField::endDarkZoom() {
    scene_.DeleteBGBlackEffect({});
}
engine::GameObject* BossField::bossLayer() const {
    return scene_.Other_RobotLayer.get();
}
void BossField::BossDie(engine::GameObject& boss) {
    scene_.BossDie(boss);
}

// ---- the scene
// -----------------------------------------------------------------------------------

BossScene* BossScene::current() {
    return g_current.get();
}

void BossScene::awake() {
    g_current = this;
    // These names must match the strings given to invoke, invokeRepeating and cancelInvoke, or the
    // timed step has no handler to run.
    handle("BossStart", [this] { BossStart(); });
    handle("createEnemy", [this] { createEnemy(); });
    handle("timeStep", [this] { timeStep(); });
    handle("watchStep", [this] { watchStep(); });
    handle("countGo", [this] { countGo(); });
    handle("countFight", [this] { countFight(); });
    // The timer carries no argument, so gameOver leaves the outcome in pendingWin_ for this
    // handler to pass on.
    handle("resultStep", [this] { resultStep(pendingWin_); });
    handle("pauseClick", [this](const engine::Value& v) { pauseClick(v.object()); });
    handle("AutoClick", [this](const engine::Value& v) { AutoClick(v.object()); });
    handle("BoosterBtnClick", [this](const engine::Value& v) { BoosterBtnClick(v.object()); });
    handle("ShieldBtnClick", [this](const engine::Value& v) { ShieldBtnClick(v.object()); });
    handle("BombClick", [this](const engine::Value& v) { BombClick(v.object()); });
    handle("robyBtnClick", [this](const engine::Value& v) { robyBtnClick(v.object()); });
    handle("Game_End", [this](const engine::Value& v) { Game_End(v.object()); });
    // The back key asks the same question as the pause button, but only while no popup is open.
    backKey_.onNoPopup = [this] { pauseClick(nullptr); };
}

void BossScene::start() {
    GameManager* gm = GameManager::Instance();
    backKey_.ripple = ripple;
    // The background draws behind every unit.
    if (bgSkeleton) {
        bgSkeleton->initialize(true);
        if (engine::MeshRenderer* m = bgSkeleton->meshRenderer())
            m->setSortingOrder(GameScene::kBackgroundOrder);
    }
    // Tweens and game time return to normal speed, whatever rate was in force before this scene.
    engine::tweens().setTimeScale(1.0f);
    engine::Time::setTimeScale(1.0f);

    // 1. Count-in text, boss bar, music.
    if (ReadyCount) ReadyCount->setText("");
    if (BossHealthBar) BossHealthBar->gameObject().setActive(false);
    if (gm) gm->Bg_sound("Sounds/bgm_dawnofwar");

    // 2. The time limit runs from the start of the scene.
    secondsLeft_ = timeout;
    showTime();
    invokeRepeating("timeStep", raid_rules::kFirstTimeStep, 1.0f);

    // 3./4. The friends' robots first, or the leader at once.
    const std::size_t friends = gm ? std::min(gm->Friends.size(), raid_rules::kMaxFriends) : 0;
    if (friends == 0) {
        // Set even when the team is empty and no robot is added: it means that the set-up is
        // complete, and it also closes the way to a refund.
        leaderBuilt_ = true;
        if (gm && !gm->userData.teamlist.empty()) AddCharTeam(gm->userData.teamlist[0]);
        invoke("BossStart", 1.0f);
    } else {
        // The countdown is set before the requests go out and covers the whole wait, not each
        // request on its own.
        watchCount_ = raid_rules::kWatchSteps;
        invokeRepeating("watchStep", raid_rules::kFirstWatchStep, 1.0f);
        getOtherUserData();
    }

    // 5. The item counts.
    if (gm) {
        if (boosterNum) boosterNum->setText(std::to_string(gm->userData.booster));
        if (shieldNum) shieldNum->setText(std::to_string(gm->userData.shield));
        if (bombNum) bombNum->setText(std::to_string(gm->userData.bomb));
    }
}

void BossScene::update() {
    backKey_.update();
}

void BossScene::onApplicationPause(bool paused) {
    if (!paused) return;
    // Once a result popup is up, going to the background must not lay the leave question over it.
    if ((Game_Over && Game_Over->activeSelf()) || (Game_clear && Game_clear->activeSelf())) return;
    pauseClick(nullptr);
}

void BossScene::onDestroy() {
    if (g_current.get() == this) g_current = nullptr;
}

// ---- the clocks
// ----------------------------------------------------------------------------------

void BossScene::showTime() {
    if (!TimerHP) return;
    // The bar shows the share of time left: 30 of 120 seconds fills a quarter. A timeout of 0
    // gives an empty bar and avoids dividing by zero.
    TimerHP->fillAmount(timeout > 0 ? static_cast<float>(secondsLeft_) / timeout : 0.0f);
    TimerHP->setText(raid_rules::timerText(secondsLeft_, timeout));
}

void BossScene::timeStep() {
    // With 1 second left, this step shows 0 and loses the raid in the same call. If the result is
    // already decided, gameOver keeps the first one.
    if (secondsLeft_ > 0) secondsLeft_ -= 1;
    showTime();
    if (secondsLeft_ <= 0) {
        cancelInvoke("timeStep");
        gameOver(false);
    }
}

void BossScene::watchStep() {
    watchCount_ -= 1;
    // countFight hides the count-in text, so a hidden text means that the fight has begun and the
    // watchdog is no longer needed.
    if (!ReadyCount || !ReadyCount->gameObject().activeSelf()) {
        cancelInvoke("watchStep");
        return;
    }
    if (watchCount_ > 0) return;
    cancelInvoke("watchStep");
    // The alert appears only when answers are still short at the end of the countdown, for example
    // 2 arrivals for 3 friends asked.
    if (arrivals_ >= friendsAsked_) return;
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // The alert can outlast the scene, so its callback holds a Ref and does nothing once the scene
    // is gone.
    engine::Ref<BossScene> self(this);
    gm->AlertDialog(gm->getString(kMissingFriendsText), [self] {
        if (BossScene* s = self.get()) s->refundAndLeave();
    });
}

void BossScene::refundAndLeave() {
    // The ticket comes back once, and only for a raid that never began: records that came in
    // after the alert started the raid, which then runs to its own result.
    if (leaderBuilt_ || refunded_ || leaving_) return;
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    refunded_ = true;
    gm->client().addVirtualCurrency("BO", 1);
    // Nothing is saved on this way out, as no raid took place.
    leaveToLobby(false);
}

// ---- the friends
// ---------------------------------------------------------------------------------

void BossScene::getOtherUserData() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    arrivals_ = 0;
    const std::size_t n = std::min(gm->Friends.size(), raid_rules::kMaxFriends);
    // The target is fixed before the first request goes out, because onFriendRecords compares
    // arrivals_ with it to tell when the last friend is in.
    friendsAsked_ = n;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string id = gm->Friends[i].friendPlayerId;
        backend::GetUserDataRequest req;
        req.playerId = id;
        for (std::string_view k : OtherUserData::Keys) req.keys.emplace_back(k);
        // The answer may come after the scene has closed, hence the Ref. The id is captured by
        // value, so the answer can be matched to its friend later.
        engine::Ref<BossScene> self(this);
        // A failed request is not reported: the watchdog's alert follows.
        gm->client().getUserData(
            req,
            [self, id](const backend::UserDataResult& r) {
                BossScene* s = self.get();
                if (!s) return;
                // Only the text of each record is kept, because decode works on a plain map from
                // key to value.
                std::map<std::string, std::string> answer;
                for (const auto& [k, rec] : r.data) answer.emplace(k, rec.value);
                s->onFriendRecords(id, answer);
            },
            [](const backend::Error&) {});
    }
}

engine::GameObject* BossScene::newRobotObject(const std::string& key) {
    if (!RobotLayer) return nullptr;
    return battle_scene::robotObject(*RobotLayer, key);
}

engine::GameObject* BossScene::addSkillSlot(const std::string& key, engine::GameObject& robot,
                                            CoolingBtn*& button, HealthBar*& bar) {
    // Both outputs are cleared first, so that without a grid the callers hand the unit null
    // pointers and not stray ones.
    button = nullptr;
    bar = nullptr;
    if (!skillGrid) return nullptr;
    const battle_scene::SkillSlot slot = battle_scene::addSkillSlot(*skillGrid, key, robot, Images);
    button = slot.button;
    bar = slot.bar;
    return slot.slot;
}

void BossScene::onFriendRecords(const std::string& playerId,
                                const std::map<std::string, std::string>& answer) {
    GameManager* gm = GameManager::Instance();
    // Answers that come after the leader was built or the scene began to close are dropped, so no
    // friend joins a raid already set up.
    if (!gm || leaving_ || leaderBuilt_) return;
    if (arrivals_ > raid_rules::kMaxFriends) return;
    arrivals_ += 1;

    // The friend's records, read into this result alone. A friend without a team counts as
    // arrived and fields no robot.
    OtherUserData other = OtherUserData::decode(answer);
    const std::vector<std::string>& team = other.userData.teamlist;
    if (!team.empty() && gm->RobotExcels.contains(team[0])) {
        const std::string key = team[0];
        // If the friend's list lacks the team's first robot, the unit is still fielded, with a
        // default RobotData.
        const RobotData* found = other.robotList.get(key);
        const RobotData robo = found ? *found : RobotData{};
        if (engine::GameObject* robot = newRobotObject(key)) {
            BossUser& unit = robot->addComponent<BossUser>();
            unit.gameScene = &field_;
            // The name tag, shown by the unit once it is set up.
            if (engine::Templates::has(raid_paths::kUserNameTemplate))
                if (engine::GameObject* tag =
                        engine::instantiate(raid_paths::kUserNameTemplate, robot)) {
                    tag->setName(raid_paths::kUserName);
                    tag->transform().setLocalScale(1.0f);
                    tag->transform().setLocalPosition({});
                    std::string name;
                    // The name is looked up by player id. It stays empty when the friend has no
                    // display name, and shownName then decides what the tag says.
                    for (const auto& f : gm->Friends)
                        if (f.friendPlayerId == playerId)
                            name = f.titleDisplayName ? *f.titleDisplayName : std::string();
                    if (auto* l = tag->getComponentInChildren<engine::UILabel>(true))
                        l->setText(raid_rules::shownName(name));
                    tag->setActive(false);
                }
            CoolingBtn* btn = nullptr;
            HealthBar* bar = nullptr;
            addSkillSlot(key, *robot, btn, bar);
            unit.SkillBtn = btn;
            unit.healthBar = bar;
            // This comes after the field, the button and the bar are set, so all three are in
            // place when the unit takes its records.
            unit.SetRoboInfo(other.userData, key, robo, other.invenList, other.TreasureList,
                             other.pilotList);
        }
    }
    // The answer that completes the count brings in the leader, so the leader joins after the
    // friends. With 3 asked, the third answer does it; if one request fails, the count stays at 2
    // and watchStep takes over.
    if (arrivals_ == friendsAsked_ || arrivals_ == raid_rules::kMaxFriends) {
        leaderBuilt_ = true;
        if (!gm->userData.teamlist.empty()) AddCharTeam(gm->userData.teamlist[0]);
        invoke("BossStart", 1.0f);
    }
}

void BossScene::AddCharTeam(const std::string& key) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    const RobotData* rd = gm->robotList.get(key);
    // A team entry that the player's own robot list does not hold adds no leader, and mainPlayer
    // then stays unset.
    if (!rd) return;
    engine::GameObject* robot = newRobotObject(key);
    if (!robot) return;
    BossUser& unit = robot->addComponent<BossUser>();
    unit.gameScene = &field_;
    unit.mainRobo = true;
    // The auto toggle and the item buttons act on this robot alone.
    mainPlayer = &unit;
    // A player who never chose counts as having auto play on. The unit and the toggle are set from
    // the same value, so they start in agreement.
    const bool autoOn = engine::Prefs::getInt("autoOn", 1) > 0;
    unit.autoOn = autoOn;
    if (autoToggleBtn) autoToggleBtn->setChecked(autoOn ? 1 : 0);
    CoolingBtn* btn = nullptr;
    HealthBar* bar = nullptr;
    engine::GameObject* slot = addSkillSlot(key, *robot, btn, bar);
    unit.SkillBtn = btn;
    unit.healthBar = bar;
    unit.SetRoboInfo(gm->userData, key, *rd, gm->invenList, gm->TreasureList, gm->pilotList);
    // The pilot's buff icon.
    if (slot) battle_scene::showPilotBuff(*slot, rd->pilot, *gm, Images);
}

// ---- the count-in and the boss
// -------------------------------------------------------------------

void BossScene::BossStart() {
    cancelInvoke("BossStart");
    // A text that already says READY means the count-in is running, so a second call must not join
    // another boss.
    if (ReadyCount && ReadyCount->text().find("READY") != std::string::npos) return;
    if (skillGrid) skillGrid->reposition();
    // A malformed table stops the count-in here and the robots are not released. A stage without a
    // row still counts in.
    if (!getBossInfo()) return;
    if (skillGrid) skillGrid->reposition();
    if (ReadyCount) ReadyCount->setText("READY");
    if (BossHealthBar) BossHealthBar->gameObject().setActive(true);
    if (GameManager* gm = GameManager::Instance()) gm->Effect_sound("Sounds/voice_ready");
    // GO follows READY after 2 seconds, and the fight starts half a second after GO.
    invoke("countGo", 2.0f);
    invoke("countFight", 2.5f);
}

void BossScene::countGo() {
    if (ReadyCount) ReadyCount->setText("GO");
    if (GameManager* gm = GameManager::Instance()) gm->Effect_sound("Sounds/voice_go");
}

void BossScene::countFight() {
    if (ReadyCount) ReadyCount->gameObject().setActive(false);
    if (!RobotLayer) return;
    // The robots are collected as Refs before the first FightStart, so a change to the layer
    // during the loop does no harm, and a robot gone by its turn is skipped.
    std::vector<engine::Ref<BossUser>> robots;
    for (engine::GameObject* c : RobotLayer->children())
        if (BossUser* u = c->getComponent<BossUser>()) robots.emplace_back(u);
    for (auto& r : robots)
        if (r) r->FightStart();
}

bool BossScene::getBossInfo() {
    GameManager* gm = GameManager::Instance();
    // Without a manager the raid falls back to stage 1.
    const std::int64_t stage = gm ? gm->boss_stage : 1;
    const BossRowLookup found = findBossRow(stage, BossRowFields::Full);
    if (found.status == BossRowLookup::Status::Malformed) {
        if (gm) gm->AlertDialog("Error : boss.xml");
        return false;
    }
    // No row for the stage: no boss; the time limit ends the raid.
    if (found.status == BossRowLookup::Status::NoRow) return true;
    // The row has to be stored before enemyJoin, which looks the enemy up in enemyInfoList by its
    // number.
    enemyInfoList.insert_or_assign(found.row.enemy, found.row.stats);
    // The rewards are only split here. They wait in the scene until resultStep credits a win.
    rewards = raid_rules::splitReward(found.row.reward);
    enemyJoin(found.row.enemy, wave_plan::kBoss);
    // The boss is summoned a tenth of a second later, so it walks in while the count-in is still
    // running.
    invoke("createEnemy", 0.1f);
    return true;
}

void BossScene::enemyJoin(std::int32_t enemy, std::int32_t bossType) {
    const EnemyExcel* row = enemyInfoList.get(enemy);
    const std::string path = engine::format("Prefabs/enemy/enemy{0}", enemy);
    // Everything that can be missing is checked before the object is made, so a failed join leaves
    // nothing half built in the layer.
    if (!row || !Other_RobotLayer || !engine::Templates::has(path)) return;
    engine::GameObject* obj = engine::instantiate(path, Other_RobotLayer.get());
    if (!obj) return;
    std::string name = obj->name();
    // The seven characters of "(Clone)" are cut, so "enemy12(Clone)" becomes "enemy12", the form
    // from which summon reads the type number.
    if (const auto at = name.find("(Clone)"); at != std::string::npos) name.erase(at, 7);
    obj->setName(name);
    BossEnemy& boss = obj->addComponent<BossEnemy>();
    boss.gameScene = &field_;
    // The row's values as they stand (no growth by stage).
    wave_plan::EnemyStats s;
    // Only range_power, attack_types and ranges are taken from s. Health, attack and the other
    // values are copied straight from the row.
    wave_plan::joinStats(*row, 1, s);
    boss.MaxHealth = row->hp;
    boss.atk = row->atk;
    boss.def = row->def;
    boss.pierce = row->pierce;
    boss.aspd = row->aspd;
    boss.mspd = row->mspd;
    boss.range_power = s.range_power;
    boss.attack_types = s.attack_types;
    boss.ranges = s.ranges;
    boss.bossType = bossType;
    obj->transform().setLocalScale(1.0f);
    // The object waits hidden in enemyList, and being inactive is what lets getInActiveEnemy find
    // it. BossEnemy::summon does the rest of the set-up once it is shown.
    obj->setActive(false);
    enemyList.emplace_back(obj);
}

engine::GameObject* BossScene::getInActiveEnemy() const {
    for (const auto& e : enemyList)
        if (e && !e->activeSelf()) return e.get();
    return nullptr;
}

void BossScene::createEnemy() {
    cancelInvoke("createEnemy");
    // Each run summons one hidden enemy and books the next run 0.2 seconds later, until none is
    // left. With a single boss, the second run finds nothing and the chain ends, so hiding the
    // boss after its death does not summon it again.
    engine::GameObject* obj = getInActiveEnemy();
    if (!obj) return;
    obj->setActive(true);
    if (BossEnemy* b = BossEnemy::of(obj)) b->summon();
    invoke("createEnemy", 0.2f);
}

// ---- HUD ---------------------------------------------------------------------------------------

void BossScene::pauseClick(engine::GameObject*) {
    // A decided raid has its own buttons for leaving, so the question is not asked once a result
    // is on screen.
    if ((Game_Over && Game_Over->activeSelf()) || (Game_clear && Game_clear->activeSelf())) return;
    engine::Ref<BossScene> self(this);
    pause_.open(tr(kPauseText), [self] {
        // Items used so far stay spent; the ticket is not given back.
        if (BossScene* s = self.get()) s->leaveToLobby(true);
    });
}

void BossScene::AutoClick(engine::GameObject*) {
    // A missing toggle counts as off. The choice is kept even when the leader is already gone.
    const int state = autoToggleBtn ? autoToggleBtn->toggleIdx : 0;
    if (BossUser* p = mainPlayer.get()) battle_scene::setLeaderAuto(*p, state != 0);
    battle_scene::keepAutoChoice(state);
}

void BossScene::BoosterBtnClick(engine::GameObject*) {
    // Items work only through a living leader. The shield and bomb buttons follow the same rule,
    // and the friends' robots do not react to any of them.
    if (BossUser* p = mainPlayer.get(); p && !p->dead) p->BoosterBtnClick();
}

void BossScene::ShieldBtnClick(engine::GameObject*) {
    if (BossUser* p = mainPlayer.get(); p && !p->dead) p->ShieldBtnClick();
}

void BossScene::BombClick(engine::GameObject*) {
    if (BossUser* p = mainPlayer.get(); p && !p->dead) p->BombClick();
}

void BossScene::robyBtnClick(engine::GameObject*) {
    // No save is asked for here, as resultStep has already sent the record of a win.
    leaveToLobby(false);
}

void BossScene::Game_End(engine::GameObject*) {
    leaveToLobby(false);
}

void BossScene::leaveToLobby(bool save) {
    // While another scene change is running, the call is ignored and leaving_ stays false, so a
    // later press can still leave.
    if (leaving_ || SceneChanger::busy()) return;
    // Besides blocking a second departure, this makes late friend answers and a late refund stop
    // early.
    leaving_ = true;
    GameManager::LoadScene("Lobby", 0.1f, 0.5f);
    if (save) battle_scene::saveUserData();
}

// ---- the dark effect
// -----------------------------------------------------------------------------

void BossScene::BG_blackEffect(engine::Vec3 worldPos) {
    battle_scene::darkZoom(*this, worldPos);
}

void BossScene::DeleteBGBlackEffect(
    const std::vector<engine::Ref<engine::SkeletonAnimation>>& all) {
    // A unit that ends the effect through BossField passes an empty list.
    battle_scene::endDarkZoom(*this, all);
}
