/*
 * Runs a duel from the opponent search to the way back to the lobby. Two paths race from start():
 * the leaderboard and record requests, and a timed wait that brings a copy of the player's own
 * team. Whichever fills the opponent layer first gets through buildTeams(), which then adds the
 * player's robots and schedules the count-in that sets them fighting. One-way flags (AiStart,
 * teamsBuilt_, pvpAlreadyStart, game_over, leaving_) guard the stages, so late answers and
 * repeated calls drop out. DuelSide shows this one scene to each side's robots with the two layers
 * swapped.
 */
#include "game/pvp/pvp_scene.h"

#include <algorithm>

#include "backend/client.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/templates.h"
#include "engine/core/tween.h"
#include "engine/skeleton/mesh_renderer.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/text/utf16.h"
#include "engine/ui/camera.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"
#include "game/battle/battle_scene_flow.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/data/record_json.h"
#include "game/core/data/stored_records.h"
#include "game/core/manager/game_manager.h"
#include "game/core/manager/scene_changer.h"
#include "game/core/widgets/cooling_btn.h"
#include "game/core/widgets/health_bar.h"
#include "game/core/widgets/skeleton_ani_done.h"
#include "game/core/widgets/toggle_btn.h"
#include "game/pvp/pvp_other.h"
#include "game/pvp/pvp_paths.h"
#include "game/pvp/pvp_user.h"

namespace {

// This text and the two results go through tr(), so the Korean wording is also the lookup key for
// getString; editing it here changes the key.
constexpr const char* kPauseText = "Pvp를 종료 하시겠습니까?";
// The text names 5 points, the amount showResult() hands to setScore() for a win; change the two
// together.
constexpr const char* kWinText = "PVP에서 승리하여 점수 5점을 얻었습니다.";
constexpr const char* kLoseText = "PVP에서 패배하여 점수를 얻지 못했습니다.";
// Set on the label directly, without tr(), so it reads the same in every language.
constexpr const char* kFallbackName = "AI Robot";
// Behind every robot (robots take about -80 to -180).
constexpr int kBackgroundOrder = -10000;

engine::Ref<PvpScene> g_current;

// Without a GameManager the Korean key itself is shown.
std::string tr(const char* ko) {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->getString(ko) : std::string(ko);
}

void setText(const engine::Ref<engine::UILabel>& label, const std::string& text) {
    if (label) label->setText(text);
}

void setActive(engine::GameObject* obj, bool on) {
    if (obj) obj->setActive(on);
}

using battle_scene::setLabel;

}  // namespace

// ---- DuelSide --------------------------------------------------------------------------------

bool DuelSide::gameDecided() const {
    // Both sides read the same flag, so the first decided result holds for the robots of both
    // layers.
    return scene_.game_over;
}
engine::GameObject* DuelSide::robotLayer() const {
    return user_ ? scene_.RobotLayer.get() : scene_.Other_RobotLayer.get();
}
// The mirror of robotLayer(): the player's side aims at Other_RobotLayer and the opponent's side
// at RobotLayer.
engine::GameObject* DuelSide::otherLayer() const {
    return user_ ? scene_.Other_RobotLayer.get() : scene_.RobotLayer.get();
}
engine::GameObject* DuelSide::gameChild() const {
    return scene_.GameChild.get();
}
// Targets are the direct children of the other layer, read afresh on each call. The count drops as
// PlayerDie() and OtherDie() destroy robots, so an index kept from earlier may name another robot
// or none.
std::size_t DuelSide::targetCount() const {
    engine::GameObject* layer = otherLayer();
    return layer ? layer->children().size() : 0;
}
engine::GameObject* DuelSide::targetAt(std::size_t index) const {
    engine::GameObject* layer = otherLayer();
    // A missing layer or an index past the end gives null, so a caller must test the result even
    // after asking targetCount().
    if (!layer || index >= layer->children().size()) return nullptr;
    return layer->children()[index];
}
// Null for the opponent, as with the other buttons, the item labels, the bomb pilot and the red
// flash, so robot code shared by both sides has to accept null from these getters.
CoolingBtn* DuelSide::boosterBtn() const {
    return user_ ? scene_.BoosterBtn.get() : nullptr;
}
CoolingBtn* DuelSide::shieldBtn() const {
    return user_ ? scene_.ShieldBtn.get() : nullptr;
}
CoolingBtn* DuelSide::bombBtn() const {
    return user_ ? scene_.BombBtn.get() : nullptr;
}
engine::UILabel* DuelSide::boosterNum() const {
    return user_ ? scene_.boosterNum.get() : nullptr;
}
engine::UILabel* DuelSide::shieldNum() const {
    return user_ ? scene_.shieldNum.get() : nullptr;
}
engine::UILabel* DuelSide::bombNum() const {
    return user_ ? scene_.bombNum.get() : nullptr;
}
SkeletonAniDone* DuelSide::bombPilot() const {
    return user_ ? scene_.BombPilot.get() : nullptr;
}
// Unlike the HUD getters around it, this one gives both sides the same object.
engine::SkeletonAnimation* DuelSide::skeletonPlane() const {
    return scene_.skeletonPlane.get();
}
engine::UISprite* DuelSide::redEffect() const {
    return user_ ? scene_.RedEffect.get() : nullptr;
}
UserData* DuelSide::fieldUserData() {
    // The opponent's items are free: it spends nobody's counts.
    return user_ ? BattleField::fieldUserData() : nullptr;
}
// Sends the death to the handler of the robot's own side; mixing the two up would turn a loss into
// a win.
void DuelSide::PlayerDie(engine::GameObject& robot) {
    if (user_)
        scene_.PlayerDie(robot);
    else
        scene_.OtherDie(robot);
}
void DuelSide::BG_blackEffect(engine::Vec3 worldPos) {
    scene_.BG_blackEffect(worldPos);
}

// ---- the scene -------------------------------------------------------------------------------

PvpScene* PvpScene::current() {
    return g_current.get();
}

// The length is counted in UTF-16 units, not bytes: two Hangul syllables and a dot take 7 bytes in
// UTF-8 but count as 3. "AB." becomes "AB", while "ABC." counts 4 and stays. The dot is a single
// byte, so cutting one byte removes exactly that character.
std::string PvpScene::shownName(const std::string& name) {
    if (engine::utf16Length(name) == 3 && !name.empty() && name.back() == '.')
        return name.substr(0, name.size() - 1);
    return name;
}

void PvpScene::awake() {
    g_current = this;
    // Handlers are found by name: these strings must match the names given to invoke() and
    // invokeRepeating() below and to the buttons in the scene template, or the call finds no
    // handler.
    handle("PvPStart", [this] { PvPStart(); });
    handle("waitStep", [this] { waitStep(); });
    handle("pauseClick", [this](const engine::Value& v) { pauseClick(v.object()); });
    handle("AutoClick", [this](const engine::Value& v) { AutoClick(v.object()); });
    handle("BoosterBtnClick", [this](const engine::Value& v) { BoosterBtnClick(v.object()); });
    handle("ShieldBtnClick", [this](const engine::Value& v) { ShieldBtnClick(v.object()); });
    handle("BombClick", [this](const engine::Value& v) { BombClick(v.object()); });
    handle("robyBtnClick", [this](const engine::Value& v) { robyBtnClick(v.object()); });
    handle("Game_End", [this](const engine::Value& v) { Game_End(v.object()); });
    // The back key with no popup open acts like the pause button.
    backKey_.onNoPopup = [this] { pauseClick(nullptr); };
}

void PvpScene::start() {
    // The scene builder assigns ripple after the controller has been created, so it is read here
    // and not in awake().
    backKey_.ripple = ripple;
    // The background draws behind every robot.
    if (bgSkeleton) {
        bgSkeleton->initialize(true);
        if (engine::MeshRenderer* m = bgSkeleton->meshRenderer())
            m->setSortingOrder(kBackgroundOrder);
    }
    // Tweens and engine time have separate scales; a value left over on either would stretch or
    // shorten the delays timed by it, so both go back to normal.
    engine::tweens().setTimeScale(1.0f);
    engine::Time::setTimeScale(1.0f);
    // 1. An empty count-in label (shown: the wait runs while it is).
    setText(ReadyCount, "");
    if (ReadyCount) ReadyCount->gameObject().setActive(true);
    setActive(UserName ? &UserName->gameObject() : nullptr, false);
    setActive(OtherName ? &OtherName->gameObject() : nullptr, false);
    // 2. Music.
    GameManager* gm = GameManager::Instance();
    if (gm) gm->Bg_sound("Sounds/bgm_dawnofwar");
    // 3. The wait: 16 steps a second apart, the first 1.5 s after the start.
    waitCount_ = 16;
    invokeRepeating("waitStep", 1.5f, 1.0f);
    // 4. The opponent search.
    getOtherPvPData();
    // 5. The item counts.
    if (gm) {
        setText(boosterNum, std::to_string(gm->userData.booster));
        setText(shieldNum, std::to_string(gm->userData.shield));
        setText(bombNum, std::to_string(gm->userData.bomb));
    }
    if (Game_Over)
        if (auto* popup = Game_Over->getComponent<UIPopup>())
            popup->checkBeforeCloseCallback = [] { return true; };
}

void PvpScene::update() {
    backKey_.update();
}

// Going to the background opens the pause dialog, unless the result is already on screen; coming
// back does nothing.
void PvpScene::onApplicationPause(bool paused) {
    if (!paused) return;
    if (Game_Over && Game_Over->activeSelf()) return;
    pauseClick(nullptr);
}

void PvpScene::onDestroy() {
    // Cleared only while it still points here, because the awake() of a newer duel scene may
    // already have taken it over.
    if (g_current.get() == this) g_current = nullptr;
}

// The first step comes at 1.5 s and the count falls from 16 to 0, so the sixteenth step, at about
// 16.5 s, brings the fallback. A hidden count-in label ends the repeat early; countInFight() hides
// it when the fight begins.
void PvpScene::waitStep() {
    --waitCount_;
    if (!ReadyCount || !ReadyCount->gameObject().activeSelf()) {
        cancelInvoke("waitStep");
        return;
    }
    if (waitCount_ > 0) return;
    cancelInvoke("waitStep");
    if (!pvpAlreadyStart) pvpAiStart();
}

// ---- the opponent ------------------------------------------------------------------------------

void PvpScene::getOtherPvPData() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    backend::LeaderboardAroundPlayerRequest req;
    req.statisticName = std::string(RankBoard::RANK_STAT);
    req.maxResultsCount = 30;
    engine::Ref<PvpScene> self(this);
    // A failure is not reported: the wait's last step brings the fallback.
    gm->client().getLeaderboardAroundPlayer(
        req,
        [self](const backend::LeaderboardResult& r) {
            PvpScene* s = self.get();
            GameManager* m = GameManager::Instance();
            // The answer may arrive after the fallback has started or the scene has gone; it is
            // then dropped. An empty list also just returns and leaves the opponent to the wait.
            if (!s || !m || s->pvpAlreadyStart || s->AiStart || r.entries.empty()) return;
            // These pointers lead into the answer r, so they must not outlive this callback; the
            // id and name of the pick are copied out before the second request is sent.
            std::vector<const backend::LeaderboardEntry*> others;
            for (const auto& e : r.entries)
                if (e.playerId != m->BackendId) others.push_back(&e);
            if (others.empty()) return;
            // The result is used directly as an index, so this relies on range() leaving out its
            // upper bound: with 29 others, 0 to 28.
            const int at = engine::Random::range(0, static_cast<int>(others.size()));
            const backend::LeaderboardEntry& pick = *others[static_cast<std::size_t>(at)];
            backend::GetUserDataRequest data;
            data.playerId = pick.playerId;
            for (std::string_view k : OtherUserData::Keys) data.keys.emplace_back(k);
            // A player without a display name gets an empty label.
            const std::string name = pick.displayName.value_or(std::string());
            m->client().getUserData(
                data,
                [self, name](const backend::UserDataResult& d) {
                    PvpScene* s2 = self.get();
                    if (!s2) return;
                    std::map<std::string, std::string> answer;
                    for (const auto& [k, rec] : d.data) answer.emplace(k, rec.value);
                    s2->onOtherRecords(answer, name);
                },
                [](const backend::Error&) {});
        },
        [](const backend::Error&) {});
}

void PvpScene::onOtherRecords(const std::map<std::string, std::string>& answer,
                              const std::string& displayName) {
    // Checked again because the second request takes time too, and the fallback may have been
    // built since the pick.
    if (pvpAlreadyStart || AiStart || teamsBuilt_) return;
    // Each present key replaces the constructed record; absent keys leave it.
    OtherUserData other = OtherUserData::decode(answer);
    if (answer.count("userData")) userData = std::move(other.userData);
    if (answer.count("robotList")) robotList = std::move(other.robotList);
    if (answer.count("TreasureList")) TreasureList = std::move(other.TreasureList);
    if (answer.count("pilotList")) pilotList = std::move(other.pilotList);
    if (answer.count("invenList")) invenList = std::move(other.invenList);
    // Set before buildTeams(), which may turn to the fallback; pvpAiStart() then writes its own
    // name over this one.
    setText(OtherName, shownName(displayName));
    buildTeams();
}

void PvpScene::pvpAiStart() {
    // The opponent is chosen once: records that came in time have built the teams already.
    if (pvpAlreadyStart || AiStart || teamsBuilt_) return;
    // Set before buildTeams() runs, which reads it to tell the fallback from a real opponent;
    // without it, an empty robot list would call back here again.
    AiStart = true;
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // The player's own records, the record objects shared.
    userData = gm->userData;
    invenList = gm->invenList;
    TreasureList = gm->TreasureList;
    robotList = gm->robotList;
    pilotList = gm->pilotList;
    setText(OtherName, kFallbackName);
    buildTeams();
}

void PvpScene::buildTeams() {
    if (teamsBuilt_) return;
    // An opponent without robots is replaced by the fallback, which builds both teams.
    if (robotList.empty() && !AiStart) {
        // The fallback calls buildTeams() itself with AiStart set, so this outer call must stop
        // here or the teams would be built twice.
        pvpAiStart();
        return;
    }
    makeOtherRoboGroup();
    // An opponent whose team names no robot of its map fields nobody: the wait's last step
    // brings the fallback instead.
    if (!Other_RobotLayer || Other_RobotLayer->children().empty()) {
        if (!AiStart) return;
    }
    // Set only once the opponent is settled. The early return above leaves it false, so that
    // pvpAiStart() can still pass its guard; the fallback gets here even with an empty layer.
    teamsBuilt_ = true;
    setScore(0);
    getCharsInfo();
    // READY comes 1 s from now, GO 2 s later and the fight 0.5 s after that, so 3.5 s after the
    // teams are built.
    invoke("PvPStart", 1.0f);
}

void PvpScene::makeOtherRoboGroup() {
    for (const std::string& key : userData.teamlist) AddOtherTeam(key);
}

void PvpScene::AddOtherTeam(const std::string& key) {
    if (!Other_RobotLayer) return;
    // A team key without its robot record cannot be set up.
    const RobotData* robo = robotList.get(key);
    if (!robo) return;
    engine::GameObject* obj = battle_scene::robotObject(*Other_RobotLayer, key);
    if (!obj) return;
    PvpOther& unit = obj->addComponent<PvpOther>();
    unit.gameScene = &otherSide_;
    // The first key of the team list is the leader; the empty test protects front().
    unit.mainRobo = !userData.teamlist.empty() && userData.teamlist.front() == key;
    if (engine::Templates::has(pvp_paths::kEnemyHpTemplate))
        if (engine::GameObject* hp = engine::instantiate(pvp_paths::kEnemyHpTemplate, obj)) {
            hp->setName(pvp_paths::kHp);
            // The bar is reset to the robot's own origin at full scale; the gap above it comes
            // from the template, whose background sits 12 units up.
            hp->transform().setLocalScale(1.0f);
            hp->transform().setLocalPosition({});
            unit.healthBar = hp->getComponent<HealthBar>();
        }
    unit.SetRoboInfo(userData, key, *robo, invenList, TreasureList, pilotList);
}

void PvpScene::getCharsInfo() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // Iterates over a copy, so a change to the stored team while robots are being set up cannot
    // disturb the loop.
    const std::vector<std::string> team = gm->userData.teamlist;
    for (const std::string& key : team) AddCharTeam(key);
    // Laid out once, after all the slots have been added.
    if (skillGrid) skillGrid->reposition();
}

void PvpScene::AddCharTeam(const std::string& key) {
    GameManager* gm = GameManager::Instance();
    if (!gm || !RobotLayer) return;
    const RobotData* robo = gm->robotList.get(key);
    if (!robo) return;
    engine::GameObject* robot = battle_scene::robotObject(*RobotLayer, key);
    if (!robot) return;
    PvpUser& unit = robot->addComponent<PvpUser>();
    unit.gameScene = &userSide_;
    if (!gm->userData.teamlist.empty() && gm->userData.teamlist.front() == key) {
        unit.mainRobo = true;
        mainPlayer = &unit;
        // Without a stored choice the leader starts on auto. The toggle is set from the same
        // value, so button and robot agree from the start.
        unit.autoOn = engine::Prefs::getInt("autoOn", 1) > 0;
        if (autoToggleBtn) autoToggleBtn->setChecked(unit.autoOn ? 1 : 0);
    }
    // The skill slot: its button sends its message to the robot, its bar is the robot's.
    if (skillGrid) {
        const battle_scene::SkillSlot slot =
            battle_scene::addSkillSlot(*skillGrid, key, *robot, Images);
        if (slot.slot) {
            if (slot.button) unit.SkillBtn = slot.button;
            if (slot.bar) unit.healthBar = slot.bar;
            battle_scene::showPilotBuff(*slot.slot, robo->pilot, *gm, Images);
        }
    }
    // Comes last, after the field, leader flag, skill button and bar are in place, so the setup
    // finds them all.
    unit.SetRoboInfo(gm->userData, key, *robo, gm->invenList, gm->TreasureList, gm->pilotList);
}

// Works in two requests: read one leaderboard entry around the player, then write its value plus
// the offset. A score of 40 becomes 45 after a win, and an offset of 0 writes 40 back. With no
// entry nothing is written. The callbacks hold no reference to the scene, so the update can finish
// after the duel has been left.
void PvpScene::setScore(std::int32_t offset) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    backend::LeaderboardAroundPlayerRequest req;
    req.statisticName = std::string(RankBoard::RANK_PVP);
    req.maxResultsCount = 1;
    // Failures are not reported: the score keeps its value.
    gm->client().getLeaderboardAroundPlayer(
        req,
        [offset](const backend::LeaderboardResult& r) {
            GameManager* m = GameManager::Instance();
            if (!m || r.entries.empty()) return;
            m->client().updateStatistics(
                {{std::string(RankBoard::RANK_PVP), r.entries.front().statValue + offset}}, nullptr,
                [](const backend::Error&) {});
        },
        [](const backend::Error&) {});
}

void PvpScene::PvPStart() {
    // Drops a call still pending; the flag below then keeps the count-in from running twice.
    cancelInvoke("PvPStart");
    if (pvpAlreadyStart) return;
    pvpAlreadyStart = true;
    GameManager* gm = GameManager::Instance();
    setText(ReadyCount, "READY");
    if (gm && gm->playerName) setText(UserName, *gm->playerName);
    setActive(UserName ? &UserName->gameObject() : nullptr, true);
    setActive(OtherName ? &OtherName->gameObject() : nullptr, true);
    if (gm) gm->Effect_sound("Sounds/voice_ready");
    engine::Ref<PvpScene> self(this);
    // The callback holds a Ref and tests it, since the scene can be left during the count-in.
    engine::tweens().delay(2.0f, &gameObject()).onComplete([self] {
        if (self) self->countInGo();
    });
}

void PvpScene::countInGo() {
    setText(ReadyCount, "GO");
    if (GameManager* gm = GameManager::Instance()) gm->Effect_sound("Sounds/voice_go");
    engine::Ref<PvpScene> self(this);
    engine::tweens().delay(0.5f, &gameObject()).onComplete([self] {
        if (self) self->countInFight();
    });
}

void PvpScene::countInFight() {
    if (ReadyCount) ReadyCount->gameObject().setActive(false);
    // The player's robots first, then the opponent's, each in child order.
    for (engine::GameObject* layer : {RobotLayer.get(), Other_RobotLayer.get()}) {
        if (!layer) continue;
        // Takes a copy of the child list as Refs, so a FightStart() that changes the layer does
        // not break the loop, and a robot gone by its turn is skipped.
        std::vector<engine::Ref<engine::GameObject>> robots(layer->children().begin(),
                                                            layer->children().end());
        for (auto& c : robots)
            if (c)
                if (auto* u = c->getComponent<RobotUnit>()) u->FightStart();
    }
}

// ---- the end -----------------------------------------------------------------------------------

void PvpScene::PlayerDie(engine::GameObject& robot) {
    // The child count decides: of three robots the first two to die are destroyed, and the last is
    // only hidden before the duel is lost. The last one therefore stays in its layer as an
    // inactive child.
    if (RobotLayer && RobotLayer->children().size() > 1) {
        engine::destroy(robot);
        return;
    }
    robot.setActive(false);
    gameOver(false);
}

void PvpScene::OtherDie(engine::GameObject& robot) {
    if (Other_RobotLayer && Other_RobotLayer->children().size() > 1) {
        engine::destroy(robot);
        return;
    }
    robot.setActive(false);
    gameOver(true);
}

void PvpScene::gameOver(bool win) {
    // The first result stands: if the last robots of both sides die close together, the second
    // call changes neither the count nor the outcome.
    if (game_over) return;
    GameManager* gm = GameManager::Instance();
    // Raised before saveUserData() below, so the saved record includes this duel.
    if (gm) gm->userData.pvpnum += 1;
    game_over = true;
    if (gm) {
        gm->Effect_sound("Sounds/impact");
        battle_scene::saveUserData(*gm);
    }
    engine::Ref<PvpScene> self(this);
    // The result waits 0.3 s; win is captured by value because this call has returned by then.
    engine::tweens().delay(0.3f, &gameObject()).onComplete([self, win] {
        if (self) self->showResult(win);
    });
}

void PvpScene::showResult(bool win) {
    if (Game_Over) {
        Game_Over->setActive(true);
        setLabel(Game_Over.get(), pvp_paths::kResultText, tr(win ? kWinText : kLoseText));
    }
    // A loss also posts, with offset 0, which leaves the score as it was.
    setScore(win ? 5 : 0);
}

// Shared by both result buttons and the pause dialog. leaving_ is set only when the change really
// starts, so a press dropped because another change is fading can be repeated later.
void PvpScene::leaveToLobby() {
    // A change already fading drops this one.
    if (leaving_ || SceneChanger::busy()) return;
    leaving_ = true;
    GameManager::LoadScene("Lobby", 0.1f, 0.5f);
}

void PvpScene::robyBtnClick(engine::GameObject*) {
    leaveToLobby();
}

void PvpScene::Game_End(engine::GameObject*) {
    leaveToLobby();
}

// ---- HUD
// -----------------------------------------------------------------------------------------

void PvpScene::pauseClick(engine::GameObject*) {
    // Reached from the pause button, the back key and the app going to the background; the last
    // two pass null, so the argument is ignored.
    if (leaving_) return;
    engine::Ref<PvpScene> self(this);
    pause_.open(tr(kPauseText), [self] {
        PvpScene* s = self.get();
        // Tested again on confirming, since the scene may have gone or begun to leave while the
        // dialog was open.
        if (!s || s->leaving_) return;
        s->leaveToLobby();
        // The items used so far stay spent; the duel is not counted.
        battle_scene::saveUserData();
    });
}

void PvpScene::AutoClick(engine::GameObject* g) {
    ToggleBtn* t = g ? g->getComponent<ToggleBtn>() : nullptr;
    // A sender without a toggle falls back to the HUD's own; with neither, the state counts as 0,
    // off.
    if (!t) t = autoToggleBtn.get();
    const int state = t ? t->toggleIdx : 0;
    if (PvpUser* p = mainPlayer.get()) battle_scene::setLeaderAuto(*p, state != 0);
    // Runs even when the leader is gone, so the choice is kept regardless.
    battle_scene::keepAutoChoice(state);
}

void PvpScene::BoosterBtnClick(engine::GameObject*) {
    // Item buttons act only through the leader, so once it is dead or destroyed they do nothing,
    // even while other robots of the team fight on.
    if (PvpUser* p = mainPlayer.get(); p && !p->dead) p->BoosterBtnClick();
}

void PvpScene::ShieldBtnClick(engine::GameObject*) {
    if (PvpUser* p = mainPlayer.get(); p && !p->dead) p->ShieldBtnClick();
}

void PvpScene::BombClick(engine::GameObject*) {
    if (PvpUser* p = mainPlayer.get(); p && !p->dead) p->BombClick();
}

// ---- the dark effect
// -----------------------------------------------------------------------------

void PvpScene::BG_blackEffect(engine::Vec3 cam_pos) {
    battle_scene::darkZoom(*this, cam_pos);
}

void PvpScene::DeleteBGBlackEffect(const std::vector<engine::Ref<engine::SkeletonAnimation>>& all) {
    battle_scene::endDarkZoom(*this, all);
}
