/*
 * Runs the base defense screen from opening to exit. start reads the tower table, sets the play
 * speed, schedules the robots, slides the banner away and hands the waves to DefenseManager;
 * playerUpdate then advances the clock while the field is neither dimmed nor lost. The loss of the
 * last robot leads through TowerExplode toward gameOver, and both ways out, to the lobby or into a
 * retry, credit pending bolts before saving. The flags passing, explodeArmed_, gameOverReached_
 * and leaving_ guard the clear, the explosion, the end and the exit against being started twice.
 */
#include "game/defense/defense_scene.h"

#include <cmath>

#include "backend/time.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "engine/core/templates.h"
#include "engine/core/tween.h"
#include "engine/platform/platform.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/text/format.h"
#include "engine/ui/camera.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"
#include "game/battle/robot_unit.h"
#include "game/battle/stage_rules.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/data/record_json.h"
#include "game/core/data/rules_tables.h"
#include "game/core/manager/game_manager.h"
#include "game/core/manager/scene_changer.h"
#include "game/core/widgets/toggle_btn.h"
#include "game/defense/defense_manager.h"
#include "game/defense/defense_paths.h"
#include "game/defense/defense_scene_field.h"
#include "game/defense/defense_units.h"
#include "game/defense/tower.h"
#include "game/defense/tower_rules.h"

namespace {

// The Korean texts double as the keys handed to getString, so editing one here also changes which
// translation is looked up. Without a game manager, translated returns the Korean text itself.
constexpr const char* kPauseText = "전화면으로 가시겠습니까?";
constexpr const char* kWaveWord = "웨이브";
constexpr const char* kTipText =
    "로봇을 드래그하여 이동시켜주세요.\n이동된 위치에서 공격을 합니다.";
constexpr const char* kNoFuelText = "연료가 부족합니다. 로비로 이동하시겠습니까?";

engine::Ref<DefenseScene> g_current;
// The binder is a function-local static, built on first use, so it can be set even before this
// file's own globals are initialised.
DefenseScene::TowerPopupBinder& towerPopupBinder() {
    static DefenseScene::TowerPopupBinder binder;
    return binder;
}

void setText(const engine::Ref<engine::UILabel>& label, const std::string& text) {
    if (label) label->setText(text);
}

std::string translated(const char* ko) {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->getString(ko) : ko;
}

using battle_scene::mainCamera;
using battle_scene::setLabel;

}  // namespace

DefenseScene::DefenseScene() : field_(std::make_unique<DefenseSceneField>(*this)) {}

// Defined here because deleting the field object needs the complete DefenseSceneField type, which
// this file includes.
DefenseScene::~DefenseScene() = default;

DefenseScene* DefenseScene::current() {
    return g_current.get();
}

void DefenseScene::setTowerPopupBinder(TowerPopupBinder binder) {
    towerPopupBinder() = std::move(binder);
}

BattleField& DefenseScene::field() {
    return *field_;
}

std::vector<engine::Ref<engine::SkeletonAnimation>> DefenseScene::allSkeletons() {
    return battle_scene::allSkeletons();
}

// Hidden robots are included and children without a RobotUnit are skipped; a caller that wants
// only the shown ones tests activeSelf itself, as gameOver does.
std::vector<RobotUnit*> DefenseScene::robots() const {
    std::vector<RobotUnit*> out;
    if (!RobotLayer) return out;
    for (engine::GameObject* c : RobotLayer->children())
        if (RobotUnit* r = RobotUnit::of(c)) out.push_back(r);
    return out;
}

void DefenseScene::awake() {
    g_current = this;
    handle("getRobosInfo", [this] { getRobosInfo(); });
    handle("playerUpdate", [this] { playerUpdate(); });
    handle("TowerExplode", [this] { TowerExplode(); });
    handle("gameOver", [this] { gameOver(); });
    handle("pauseClick", [this](const engine::Value& v) { pauseClick(v.object()); });
    handle("TimeClick", [this](const engine::Value& v) { TimeClick(v.object()); });
    handle("videoClick", [this](const engine::Value& v) { videoClick(v.object()); });
    handle("robyBtnClick", [this](const engine::Value& v) { robyBtnClick(v.object()); });
    handle("reChagllengeEpisode",
           [this](const engine::Value& v) { reChagllengeEpisode(v.object()); });
    handle("TowerClick", [this](const engine::Value& v) { TowerClick(v.object()); });
    backKey_.onNoPopup = [this] { pauseClick(nullptr); };
}

void DefenseScene::start() {
    GameManager* gm = GameManager::Instance();
    backKey_.ripple = ripple;

    // 1. The tower table; a bad one ends the start here.
    if (!readTowerInfo()) return;

    // 2. Time runs; 3. the rewarded video for the top speed and 4. the speed levels offered by
    // the passes, and the stored level within them.
    engine::tweens().setTimeScale(1.0f);
    // The engine clock is put at 1 whatever the stored level; this file applies the play speed by
    // dividing delays and by setting the skeletons' own time scale.
    engine::Time::setTimeScale(1.0f);
    const int level = speed_.start(*this, gameSpeedBtn.get(), RewardDialog.get(),
                                   [this](int l) { applySpeed(l); });
    // Must be set before the steps below, which divide their delays by it.
    playSpeed = playSpeedOfLevel(level);
    engine::Ref<DefenseScene> self(this);

    // 5. Music.
    if (gm) gm->Bg_sound("Sounds/bgm_dawnofwar");

    // 6. The robots come after a second (six while the backend is not signed in yet).
    const bool signedIn = gm && gm->client().isSignedIn();
    invoke("getRobosInfo", (signedIn ? 1.0f : 6.0f) / playSpeed);

    // 7. The banner leaves; then the clock runs and the tip shows until it is confirmed.
    if (DarkEffect) DarkEffect->gameObject().setActive(true);
    const std::int64_t wave = gm ? gm->userData.wave : 1;
    if (DarkImage) {
        setLabel(DarkImage.get(), defense_paths::kText,
                 engine::format("{0} {1}", translated(kWaveWord), wave));
        DarkImage->setActive(true);
        // At speed 1 the banner holds for 2.6 s and slides for 1.2 s, so the dimming ends after
        // 3.8 s; at speed 2 it ends after 1.9 s.
        engine::tweens()
            .moveLocalX(DarkImage->transform(), 1280.0f, 1.2f / playSpeed)
            .setDelay(2.6f / playSpeed)
            .setEase(engine::Ease::InQuad)
            .onComplete([self] {
                DefenseScene* s = self.get();
                if (!s) return;
                if (s->DarkEffect) s->DarkEffect->gameObject().setActive(false);
                s->lapsecs = 0.0f;
                GameManager* m = GameManager::Instance();
                // The flag is written only by the dialog's button, so the tip returns on the next
                // visit if the player leaves without pressing it.
                if (m && engine::Prefs::getInt("defensetip", 0) == 0)
                    m->AlertDialog(m->getString(kTipText),
                                   [] { engine::Prefs::setInt("defensetip", 1); });
            });
    }

    // 8. The waves: the enemy table and the first wave.
    if (DefenseManager* w = waveManager.get())
        if (!w->Init()) return;  // a bad enemy table stops the start here

    // 9. The tower.
    updateTowerStat();
    if (Tower* t = tower.get()) t->Init();
}

void DefenseScene::update() {
    backKey_.update();
}

void DefenseScene::onApplicationPause(bool paused) {
    if (!paused) return;
    // While the reward dialog is open, sending the app to the background does not put the pause
    // question on top of it.
    if (RewardDialog && RewardDialog->activeSelf()) return;
    pauseClick(nullptr);
}

void DefenseScene::onDestroy() {
    creditPendingPickups();
    speed_.stop();
    // If another scene object has already registered itself in awake, as a reload may cause, the
    // check keeps this one from wiping the newer pointer.
    if (g_current.get() == this) g_current = nullptr;
}

// ---- robots on the field --------------------------------------------------------------------

void DefenseScene::getRobosInfo() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    const UserData& u = gm->userData;
    setText(RubyNum, std::to_string(gm->RB));
    setText(dayNum, engine::format("{0}", u.wave));
    setText(boltNum, std::to_string(u.bolt));
    setText(fuelNum, std::to_string(u.fuel));
    std::vector<std::string> keys;
    for (const auto& [key, robot] : gm->robotList) {
        (void)robot;
        keys.push_back(key);
    }
    for (const std::string& key : keys) AddCharTeam(key);
    invokeRepeating("playerUpdate", updateSec, updateSec);
}

void DefenseScene::AddCharTeam(const std::string& key) {
    GameManager* gm = GameManager::Instance();
    if (!gm || !RobotLayer || !gm->robotList.contains(key)) return;
    engine::GameObject* robot = battle_scene::robotObject(*RobotLayer, key, scaleSize);
    if (!robot) return;
    if (!defense_units::addRobot(*this, *robot, key)) engine::destroy(*robot);
}

void DefenseScene::playerUpdate() {
    // A wave clear dims the field until its banner has left, so the clock also rests between
    // waves.
    if (DarkEffect && DarkEffect->gameObject().activeSelf()) return;
    if (Game_Over && Game_Over->activeSelf()) return;
    // A lost run stays stopped when the no-fuel popup has replaced the game-over panel.
    if (gameOverReached_) return;
    lapsecs += stageClockStep(updateSec, playSpeed);
    setText(playTime, engine::formatNumber(lapsecs, "F1"));
}

void DefenseScene::UpdateRuby() {
    if (GameManager* gm = GameManager::Instance()) setText(RubyNum, std::to_string(gm->RB));
}

// ---- buttons ----------------------------------------------------------------------------------

void DefenseScene::pauseClick(engine::GameObject*) {
    // The popup may still call back after the scene is gone, so the answer goes through a Ref
    // rather than `this`.
    engine::Ref<DefenseScene> self(this);
    pause_.open(translated(kPauseText), [self] {
        if (self) self->robyBtnClick(nullptr);
    });
}

void DefenseScene::applySpeed(int level) {
    // Set before the broadcast, so that a receiver reading playSpeed already gets the new value.
    playSpeed = playSpeedOfLevel(level);
    BrelkoUtils::BroadcastAll("updateTimeBuf");
    setAllSkeletonsTimeScale(playSpeed);
}

void DefenseScene::setAllSkeletonsTimeScale(float scale) {
    for (auto& s : allSkeletons())
        if (s && s->gameObject().activeInHierarchy()) s->timeScale = scale;
}

void DefenseScene::TimeClick(engine::GameObject*) {
    speed_.click();
}

void DefenseScene::videoClick(engine::GameObject*) {
    battle_scene::PlayingSpeed::videoClick();
}

void DefenseScene::RewardedAdCompletedHandler(const std::string&, const std::string&) {
    speed_.videoWatched();
}

void DefenseScene::saveUserData() {
    battle_scene::saveUserData();
}

void DefenseScene::robyBtnClick(engine::GameObject*) {
    // A change already fading drops this one; the records are saved by the first.
    if (SceneChanger::busy() || leaving_) return;
    // Pending bolts are credited before the save below, so that they are part of the record.
    creditPendingPickups();
    leaving_ = true;
    GameManager::LoadScene("Lobby", 0.1f, 0.5f);
    saveUserData();
}

void DefenseScene::reChagllengeEpisode(engine::GameObject*) {
    // A retry while the scene already fades out would be dropped by the loader: it must not
    // take another fuel.
    if (SceneChanger::busy() || leaving_) return;
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    if (gm->userData.fuel < 1) {
        if (Game_Over) Game_Over->setActive(false);
        openNoFuelPopup();
        return;
    }
    creditPendingPickups();
    gm->userData.fuel -= 1;
    leaving_ = true;
    // The fuel of the retry is written with the record at once: the next visit is paid.
    saveUserData();
    GameManager::LoadScene(kDefenseSceneName, 0.1f, 0.5f);
}

void DefenseScene::TowerClick(engine::GameObject*) {
    Tower* t = tower.get();
    if (!t || t->dead) return;
    engine::GameObject* cam = mainCamera();
    if (!cam) return;
    engine::GameObject* popup = engine::instantiate(defense_paths::kTowerPopupTemplate, cam);
    if (!popup) return;
    // DefenseManager::WaveClear looks for an open tower screen under exactly this name in order to
    // destroy it, so the two must stay the same.
    popup->setName(defense_paths::kTowerPopup);
    popup->transform().setLocalScale(1.0f);
    popup->transform().setLocalPosition({});
    if (towerPopupBinder()) towerPopupBinder()(*popup, *this);
}

// ---- robots, tower, end of the run -----------------------------------------------------------

bool DefenseScene::allPlayerDead() const {
    // Unlike DefenseManager::allPlayerDead, this check ignores hidden robots: one that is alive
    // but hidden does not count as a survivor here.
    if (!RobotLayer) return true;
    for (engine::GameObject* c : RobotLayer->children()) {
        if (!c->activeSelf()) continue;
        if (RobotUnit* r = RobotUnit::of(c); r && !r->dead) return false;
    }
    return true;
}

void DefenseScene::PlayerDie(engine::GameObject& p) {
    int shown = 0;
    if (RobotLayer)
        for (engine::GameObject* c : RobotLayer->children())
            if (c->activeSelf() && RobotUnit::of(c)) ++shown;
    // The count was taken before `p` is hidden, so 1 means `p` is the last robot shown. With two
    // robots, the first death counts 2 and only hides its robot; the second counts 1 and arms the
    // explosion 0.8 ÷ playSpeed seconds later, which is 0.4 s at speed 2. The flag keeps a
    // repeated call from arming it again.
    if (shown == 1 && !explodeArmed_) {
        explodeArmed_ = true;
        invoke("TowerExplode", 0.8f / playSpeed);
    }
    p.setActive(false);
}

void DefenseScene::TowerExplode() {
    // Without a tower object there is no explosion to play, so the run ends directly.
    if (Tower* t = tower.get())
        t->explodeTower();
    else
        gameOver();
}

void DefenseScene::gameOver() {
    // The tower's end and the last robot's end can both lead here: the run ends once.
    if (gameOverReached_) return;
    gameOverReached_ = true;
    for (RobotUnit* r : robots())
        if (r->gameObject().activeSelf() && !r->dead) r->stopupdate = true;
    if (GameManager* gm = GameManager::Instance()) gm->Effect_sound("Sounds/impact");
    if (passing) {
        // Kills the delayed clear that nextDay tied to the manager's object. Otherwise WaveClear
        // would still run after the end, take a fuel and bring in the next wave.
        if (DefenseManager* w = waveManager.get()) engine::tweens().kill(w->gameObject());
        passing = false;
    }
    if (Game_Over) Game_Over->setActive(true);
}

void DefenseScene::openNoFuelPopup() {
    engine::Ref<DefenseScene> self(this);
    battle_scene::openNoFuelPopup(translated(kNoFuelText), [self] {
        if (self) self->robyBtnClick(nullptr);
    });
}

// ---- pickups ----------------------------------------------------------------------------------

void DefenseScene::creditBolts(std::int32_t num) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // Both counters rise by the same amount, but only `bolt` is displayed. Nothing is saved here,
    // so the gain reaches the record with the next saveUserData.
    gm->userData.bolt += num;
    gm->userData.bolts += num;
    setText(boltNum, std::to_string(gm->userData.bolt));
}

void DefenseScene::getItem(const std::string& item, std::int32_t num, engine::Vec3 pos) {
    if (item != "i_bolt") return;
    engine::GameObject* icon = boltNum ? boltNum->gameObject().parent() : nullptr;
    // The bolts are not added at launch but when the pickup calls back, or earlier through
    // creditPendingPickups when the scene is being left.
    pickups_.launch(ArrowLayer.get(), icon, item, num, pos, playSpeed,
                    [this](const std::string&, std::int32_t n) { creditBolts(n); });
}

void DefenseScene::creditPendingPickups() {
    pickups_.creditPending([this](const std::string&, std::int32_t n) { creditBolts(n); });
}

// ---- tower table and stats ----------------------------------------------------------------------

bool DefenseScene::readTowerInfo() {
    std::string alert;
    bool ok = tower_rules::readTable(TowerExcels, [&](const std::string& a) { alert = a; });
    // Without the row of the player's tower there is no tower to defend.
    if (ok && !towerRow()) {
        ok = false;
        alert = RulesTables::alertText("tower.xml");
    }
    if (!ok) startFailed(alert);
    return ok;
}

// Gives a pointer into TowerExcels, or null when the table has no row for the player's tower. It
// must not be kept across another reading of the table.
const TowerExcel* DefenseScene::towerRow() const {
    GameManager* gm = GameManager::Instance();
    const std::string key = gm ? gm->userData.tower : std::string("1");
    auto it = TowerExcels.find(key);
    return it == TowerExcels.end() ? nullptr : &it->second;
}

namespace {

// The player's levels of the tower; all 0 when the records hold none for it.
TowerData towerLevels() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return {};
    auto it = gm->towerList.find(gm->userData.tower);
    return it == gm->towerList.end() ? TowerData{} : it->second;
}

}  // namespace

// Changes the maximum health and the combat values but does not set the current health;
// updateTowerHP is the one that refills it.
void DefenseScene::updateTowerStat() {
    Tower* t = tower.get();
    const TowerExcel* row = towerRow();
    if (!t || !row) return;
    const TowerStats s = tower_rules::stats(*row, towerLevels());
    t->MaxHealth = s.MaxHealth;
    t->atk = s.atk;
    t->aspd = s.aspd;
    t->def = s.def;
}

void DefenseScene::updateTowerHP() {
    Tower* t = tower.get();
    const TowerExcel* row = towerRow();
    if (!t || !row) return;
    // The new maximum is stored first because the refill below reads it: if it rises from 100 to
    // 120, the health is set to 120 whatever was left before.
    t->MaxHealth = tower_rules::maxHealth(*row, towerLevels());
    t->setHp(t->MaxHealth);
}

void DefenseScene::startFailed(const std::string& alert) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // The visit's fuel was taken by the hub; no wave ran.
    gm->userData.fuel += 1;
    // The refunded fuel is only in memory until the dialog's button calls robyBtnClick, which
    // saves the record on its way to the lobby.
    engine::Ref<DefenseScene> self(this);
    gm->AlertDialog(alert, [self] {
        if (self) self->robyBtnClick(nullptr);
    });
}
