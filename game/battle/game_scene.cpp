/*
 * Runs one campaign stage's screen, from the title card through the fight to the lobby or a retry.
 * awake() registers the methods that timers and broadcasts reach by name, and start() then picks
 * the playing speed and schedules the team, the waves and the weather with delays divided by it.
 * Robots are set up from the saved team list, and once the last active one falls PlayerDie()
 * schedules gameOver(), which leads to a retry or, without fuel, to the popup back to the lobby.
 * Both ways out credit pending pickups and save, and they share leaving_ so that a retry cannot
 * follow an exit already begun.
 */
#include "game/battle/game_scene.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/templates.h"
#include "engine/core/tween.h"
#include "engine/platform/platform.h"
#include "engine/skeleton/mesh_renderer.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/text/format.h"
#include "engine/ui/camera.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"
#include "game/battle/campaign_paths.h"
#include "game/battle/scene_units.h"
#include "game/battle/stage_rules.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/data/record_json.h"
#include "game/core/manager/game_manager.h"
#include "game/core/manager/scene_changer.h"
#include "game/core/widgets/cooling_btn.h"
#include "game/core/widgets/health_bar.h"
#include "game/core/widgets/toggle_btn.h"

namespace {

// These texts double as lookup keys for GameManager::getString, and are shown as they stand when
// there is no game manager. Changing one here also changes the key that is looked up.
constexpr const char* kPauseText = "전화면으로 가시겠습니까?";
constexpr const char* kEpisodeWord = "에피소드";
constexpr const char* kNoFuelText = "연료가 부족합니다. 로비로 이동하시겠습니까?";

// Holds the scene whose awake() ran last. onDestroy() clears it only if it still points to the
// scene being destroyed, so a newer scene that has already registered itself stays current.
engine::Ref<GameScene> g_current;

void setText(const engine::Ref<engine::UILabel>& label, const std::string& text) {
    if (label) label->setText(text);
}

std::string stageLabel(std::int64_t stage) {
    return engine::format("{0} - {1}", episodeOf(stage), stageInEpisode(stage));
}

using battle_scene::setLabel;

}  // namespace

GameScene* GameScene::current() {
    return g_current.get();
}

std::vector<engine::Ref<engine::SkeletonAnimation>> GameScene::allSkeletons() {
    return battle_scene::allSkeletons();
}

// Each name must match the string used to call it: invoke() below uses "getRobosInfo",
// "playerUpdate", "addEnvironment", "waveInit" and "gameOver". Renaming a method without its
// string would break the timer that starts it.
void GameScene::awake() {
    g_current = this;
    handle("getRobosInfo", [this] { getRobosInfo(); });
    handle("playerUpdate", [this] { playerUpdate(); });
    handle("addEnvironment", [this] { addEnvironment(); });
    handle("pauseClick", [this](const engine::Value& v) { pauseClick(v.object()); });
    handle("AutoClick", [this](const engine::Value& v) { AutoClick(v.object()); });
    handle("BoosterBtnClick", [this](const engine::Value& v) { BoosterBtnClick(v.object()); });
    handle("ShieldBtnClick", [this](const engine::Value& v) { ShieldBtnClick(v.object()); });
    handle("BombClick", [this](const engine::Value& v) { BombClick(v.object()); });
    handle("TimeClick", [this](const engine::Value& v) { TimeClick(v.object()); });
    handle("videoClick", [this](const engine::Value& v) { videoClick(v.object()); });
    handle("robyBtnClick", [this](const engine::Value& v) { robyBtnClick(v.object()); });
    handle("reChagllengeEpisode",
           [this](const engine::Value& v) { reChagllengeEpisode(v.object()); });
    handle("TutorialSkip", [this](const engine::Value& v) { TutorialSkip(v.object()); });
    handle("gameOver", [this] { gameOver(); });
    handle("waveInit", [this] {
        if (waveManager) scene_units::startWaves(*waveManager);
    });
    // Only the tutorial popup gets special handling here: it runs the same skip as its own handler
    // and returns true. For other popups false is returned and nothing is done.
    backKey_.onPopup = [this](UIPopup& popup) {
        if (popup.gameObject().name() != "TutorialPopup") return false;
        TutorialSkip(&popup.gameObject());
        return true;
    };
    backKey_.onNoPopup = [this] { pauseClick(nullptr); };
}

void GameScene::start() {
    GameManager* gm = GameManager::Instance();
    backKey_.ripple = ripple;

    // 1. The rewarded video for the top speed, 2. time runs, 3. speed levels.
    engine::tweens().setTimeScale(1.0f);
    engine::Time::setTimeScale(1.0f);
    engine::Ref<GameScene> self(this);
    const int level = speed_.start(*this, gameSpeedBtn.get(), RewardDialog.get(),
                                   [this](int l) { applySpeedLevel(l); });
    playSpeed = playSpeedOfLevel(level);

    // 4. Music.
    if (gm) gm->Bg_sound("Sounds/bgm_defense");

    // 5. The team comes after a second (four when the backend is not signed in yet).
    const bool signedIn = gm && gm->client().isSignedIn();
    invoke("getRobosInfo", (signedIn ? 1.0f : 4.0f) / playSpeed);

    // 6. Background.
    const std::int32_t idx = changeBgIdx();
    // The range check also covers an empty Bgs, for which changeBgIdx() still returns 0.
    if (bgSkeleton && idx >= 0 && idx < static_cast<std::int32_t>(Bgs.size())) {
        bgSkeleton->setSkeletonData(Bgs[static_cast<std::size_t>(idx)]);
        bgSkeleton->initialize(true);
        if (engine::MeshRenderer* m = bgSkeleton->meshRenderer())
            m->setSortingOrder(kBackgroundOrder);
    }

    // 7. Boss bar hidden, dark cover shown.
    if (BossHealthBar) BossHealthBar->gameObject().setActive(false);
    if (DarkEffect) DarkEffect->gameObject().setActive(true);

    // 8. Title card.
    const std::int64_t stage = gm ? gm->userData.stage : 1;
    if (DarkImage) {
        const std::string word = gm ? gm->getString(kEpisodeWord) : kEpisodeWord;
        setLabel(DarkImage.get(), campaign_paths::kText,
                 engine::format("{0} {1} - {2}", word, episodeOf(stage), stageInEpisode(stage)));
        const std::string place = getBgString(idx);
        setLabel(DarkImage.get(), campaign_paths::kLocation, gm ? gm->getString(place) : place);
        DarkImage->transform().setLocalX(0.0f);
        DarkImage->setActive(true);
    }

    // 9. The card leaves; then the clock runs and the tutorial starts when not done.
    if (DarkImage) {
        // The callback holds a weak reference, since the scene may be gone when the tween ends.
        // Hiding DarkEffect is what lets playerUpdate() count, and lapsecs is zeroed at the same
        // moment so the clock starts from the card's exit.
        engine::tweens()
            .moveLocalX(DarkImage->transform(), 1280.0f, 1.2f / playSpeed)
            .setDelay(2.6f / playSpeed)
            .setEase(engine::Ease::InQuad)
            .onComplete([self] {
                GameScene* s = self.get();
                if (!s) return;
                if (s->DarkEffect) s->DarkEffect->gameObject().setActive(false);
                s->lapsecs = 0.0f;
                GameManager* m = GameManager::Instance();
                if (m && m->userData.t2 == 0) s->startTutorial();
            });
    }

    // 10. The waves start by themselves once the tutorial is done.
    if (!gm || gm->userData.t2 >= 1) invoke("waveInit", 3.2f / playSpeed);

    // 11. Weather.
    invoke("addEnvironment", 2.0f / playSpeed);
}

void GameScene::update() {
    backKey_.update();
}

void GameScene::onApplicationPause(bool paused) {
    if (!paused) return;
    // An open reward dialog keeps the pause popup from opening on top of it when the app goes to
    // the background.
    if (RewardDialog && RewardDialog->activeSelf()) return;
    pauseClick(nullptr);
}

void GameScene::onDestroy() {
    creditPendingPickups();
    speed_.stop();
    if (g_current.get() == this) g_current = nullptr;
}

// ---- team -----------------------------------------------------------------------------

void GameScene::getRobosInfo() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    const UserData& u = gm->userData;
    setText(dayNum, stageLabel(u.stage));
    setText(boltNum, std::to_string(u.bolt));
    setText(boosterNum, std::to_string(u.booster));
    setText(shieldNum, std::to_string(u.shield));
    setText(fuelNum, std::to_string(u.fuel));
    setText(bombNum, std::to_string(u.bomb));
    // The loop runs over a copy, so a change to teamlist during the setup of a robot cannot
    // invalidate it.
    const std::vector<std::string> team = u.teamlist;
    for (const std::string& key : team) AddCharTeam(key);
    if (skillGrid) skillGrid->reposition();
    // The clock's repeating tick is started only here, so a missing game manager, which returns
    // early above, leaves the clock unstarted.
    invokeRepeating("playerUpdate", updateSec, updateSec);
}

void GameScene::AddCharTeam(const std::string& key) {
    GameManager* gm = GameManager::Instance();
    if (!gm || !RobotLayer) return;
    // A key without its robot record cannot be set up.
    if (!gm->robotList.contains(key)) return;
    engine::GameObject* robot = battle_scene::robotObject(*RobotLayer, key);
    if (!robot) return;

    // The first key of the team list is the leader. Only the leader sets the auto toggle button,
    // while every robot is handed the saved auto choice, which counts as on when nothing has been
    // stored.
    const bool leader = !gm->userData.teamlist.empty() && gm->userData.teamlist[0] == key;
    const bool autoOn = engine::Prefs::getInt("autoOn", 1) > 0;
    if (leader && autoToggleBtn) autoToggleBtn->setChecked(autoOn ? 1 : 0);

    // The skill slot.
    CoolingBtn* skillBtn = nullptr;
    HealthBar* bar = nullptr;
    if (skillGrid) {
        const battle_scene::SkillSlot slot =
            battle_scene::addSkillSlot(*skillGrid, key, *robot, Images);
        skillBtn = slot.button;
        bar = slot.bar;
        if (slot.slot) {
            auto rit = gm->robotList.find(key);
            if (rit != gm->robotList.end())
                battle_scene::showPilotBuff(*slot.slot, rit->second.pilot, *gm, Images);
        }
    }
    // skillBtn and bar are null when there is no skill grid, so addRobot must accept a robot
    // without them.
    scene_units::addRobot(*this, *robot, key, leader, autoOn, skillBtn, bar);
}

// Adds one step per tick, sized by stageClockStep from the tick length and playing speed. It
// stands still while the dark cover is up, while the game-over panel is shown, and for good once
// the battle is lost.
void GameScene::playerUpdate() {
    if (DarkEffect && DarkEffect->gameObject().activeSelf()) return;
    if (Game_Over && Game_Over->activeSelf()) return;
    // A lost battle stays stopped when the no-fuel popup has replaced the game-over panel.
    if (gameOverReached_) return;
    lapsecs += stageClockStep(updateSec, playSpeed);
    setText(playTime, engine::formatNumber(lapsecs, "F1"));
}

// ---- backgrounds and weather -------------------------------------------------------------

std::int32_t GameScene::changeBgIdx() {
    // Draws without repeats: the list holds the indexes not yet used and is refilled only when
    // empty. With three backgrounds it starts as 0, 1, 2; drawing position 1 gives index 1 and
    // leaves 0, 2, so position 1 next gives index 2.
    if (Bgs.empty()) return 0;
    if (bgshufflelist.empty())
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(Bgs.size()); ++i)
            bgshufflelist.push_back(i);
    const int at = engine::Random::range(0, static_cast<int>(bgshufflelist.size()));
    const std::int32_t idx = bgshufflelist[static_cast<std::size_t>(at)];
    bgshufflelist.erase(bgshufflelist.begin() + at);
    return idx;
}

std::string GameScene::getBgString(std::int32_t idx) const {
    // Checked against locations itself, not Bgs, so a background without a matching place name
    // yields an empty string instead of reading past the end.
    if (idx < 0 || idx >= static_cast<std::int32_t>(locations.size())) return "";
    return locations[static_cast<std::size_t>(idx)];
}

void GameScene::addEnvironment() {
    // Of the four possible rolls, 0 gives rain, 1 gives dust, and 2 and 3 leave the weather clear,
    // so about half of the battles have none.
    const int r = engine::Random::range(0, 4);
    const char* path = r == 0 ? "Prefabs/rain" : r == 1 ? "Prefabs/dust" : nullptr;
    if (!path || !bgSkeleton || !engine::Templates::has(path)) return;
    if (engine::GameObject* fx = engine::instantiate(path, &bgSkeleton->gameObject()))
        fx->transform().setLocalScale(1.0f);
}

// ---- HUD --------------------------------------------------------------------------------

void GameScene::pauseClick(engine::GameObject*) {
    // The object argument is ignored, which is why the back key and the app pause can pass null.
    // Confirming leaves through robyBtnClick(), so the pickups are credited and the records saved
    // as with the lobby button.
    GameManager* gm = GameManager::Instance();
    engine::Ref<GameScene> self(this);
    pause_.open(gm ? gm->getString(kPauseText) : kPauseText, [self] {
        if (self) self->robyBtnClick(nullptr);
    });
}

void GameScene::AutoClick(engine::GameObject*) {
    showTutorialPopup(0.0f, 1.0f);
    // The toggle is applied to the main robot alone, yet the choice is kept even when there is no
    // main robot.
    const int state = autoToggleBtn ? autoToggleBtn->toggleIdx : 0;
    if (Player* p = mainPlayer.get()) scene_units::setAuto(*p, state != 0);
    battle_scene::keepAutoChoice(state);
}

void GameScene::BoosterBtnClick(engine::GameObject*) {
    showTutorialPopup(0.0f, 1.0f);
    if (Player* p = mainPlayer.get(); p && !scene_units::isDead(*p)) scene_units::boosterClick(*p);
}

void GameScene::ShieldBtnClick(engine::GameObject*) {
    showTutorialPopup(0.0f, 1.0f);
    if (Player* p = mainPlayer.get(); p && !scene_units::isDead(*p)) scene_units::shieldClick(*p);
}

void GameScene::BombClick(engine::GameObject*) {
    showTutorialPopup(0.0f, 1.0f);
    if (Player* p = mainPlayer.get(); p && !scene_units::isDead(*p)) scene_units::bombClick(*p);
}

void GameScene::applySpeedLevel(int level) {
    // playSpeed is set before the broadcast so that receivers reading it while handling
    // "updateTimeBuf" get the new value. Delays scheduled earlier keep the length computed from
    // the old speed.
    playSpeed = playSpeedOfLevel(level);
    BrelkoUtils::BroadcastAll("updateTimeBuf");
    setAllSkeletonsTimeScale(playSpeed);
}

void GameScene::setAllSkeletonsTimeScale(float scale) {
    // Reaches only the skeletons that exist at this moment; one created later needs its time scale
    // set by whoever creates it.
    for (auto& s : allSkeletons())
        if (s) s->timeScale = scale;
}

void GameScene::TimeClick(engine::GameObject*) {
    GameManager* gm = GameManager::Instance();
    // While the tutorial is not done, this button skips it instead of changing speed, and the
    // toggle is put back to 0 because the speed has not changed.
    if (gm && gm->userData.t2 == 0) {
        if (gameSpeedBtn) gameSpeedBtn->setChecked(0);
        TutorialSkip(nullptr);
        return;
    }
    speed_.click();
}

void GameScene::videoClick(engine::GameObject*) {
    battle_scene::PlayingSpeed::videoClick();
}

void GameScene::RewardedAdCompletedHandler(const std::string&, const std::string&) {
    speed_.videoWatched();
}

void GameScene::saveUserData() {
    battle_scene::saveUserData();
}

void GameScene::robyBtnClick(engine::GameObject*) {
    // A change already fading drops this one; the records are saved by the first.
    if (SceneChanger::busy()) return;
    // Crediting comes before the save so that whatever it adds to the user data is written with
    // it.
    creditPendingPickups();
    leaving_ = true;
    GameManager::LoadScene("Lobby", 0.1f, 0.5f);
    saveUserData();
}

// ---- robots and game over ------------------------------------------------------------------

void GameScene::PlayerDie(engine::GameObject& p) {
    // Counts the active robots while p is still among them, so a count of 1 means p is the last.
    // With three robots the deaths see 3, 2 and 1, and only the third schedules gameOver. Callers
    // must therefore pass a robot that is still active, and p must be deactivated after the count.
    int active = 0;
    if (RobotLayer)
        for (engine::GameObject* c : RobotLayer->children())
            if (c->activeSelf() && scene_units::robotOn(*c)) ++active;
    if (active == 1) invoke("gameOver", 0.8f / playSpeed);
    p.setActive(false);
}

// A robot marked dead counts as dead even while its object is still active. The answer is also
// true with no robot layer or no active robot, as when the team has not been set up yet.
bool GameScene::allPlayerDead() const {
    if (!RobotLayer) return true;
    for (engine::GameObject* c : RobotLayer->children()) {
        if (!c->activeSelf()) continue;
        if (Player* p = scene_units::robotOn(*c); p && !scene_units::isDead(*p)) return false;
    }
    return true;
}

void GameScene::gameOver() {
    if (GameManager* gm = GameManager::Instance()) gm->Effect_sound("Sounds/impact");
    // Stops the tweens on the wave manager's object if the flag is still set, so that they do not
    // run on behind the game-over panel.
    if (passing) {
        if (engine::Behaviour* w = scene_units::asBehaviour(waveManager.get()))
            engine::tweens().kill(w->gameObject());
        passing = false;
    }
    if (Game_Over) Game_Over->setActive(true);
    gameOverReached_ = true;
    if (engine::Prefs::getInt("autoOn", 1) >= 1 && gameSpeedBtn) {
        engine::Ref<GameScene> self(this);
        // With auto on, the retry starts by itself after 4 s at playSpeed 1. The delay is bound to
        // the speed button's object, which is how reChagllengeEpisode() can find and cancel it.
        engine::tweens().delay(4.0f / playSpeed, &gameSpeedBtn->gameObject()).onComplete([self] {
            if (self) self->reChagllengeEpisode(nullptr);
        });
    }
}

void GameScene::openNoFuelPopup() {
    GameManager* gm = GameManager::Instance();
    engine::Ref<GameScene> self(this);
    battle_scene::openNoFuelPopup(gm ? gm->getString(kNoFuelText) : kNoFuelText, [self] {
        if (self) self->robyBtnClick(nullptr);
    });
}

// A non-null g means a call from the screen, which cancels the pending automatic retry; the timer
// itself passes null and so does not kill the tween it is running in.
void GameScene::reChagllengeEpisode(engine::GameObject* g) {
    if (g && gameSpeedBtn) engine::tweens().kill(gameSpeedBtn->gameObject());
    // A retry while the scene already fades out would be dropped by the loader: it must not
    // take another fuel.
    if (SceneChanger::busy() || leaving_) return;
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // With fuel 1 a retry goes ahead and leaves 0; the next loss ends here with the popup, and
    // neither a save nor a scene load takes place.
    if (gm->userData.fuel <= 0) {
        if (Game_Over) Game_Over->setActive(false);
        openNoFuelPopup();
        return;
    }
    creditPendingPickups();
    // Fuel is taken and saved before the load begins, and leaving_ is already set, so a second
    // call during the change returns early and takes no more fuel.
    gm->userData.fuel -= 1;
    leaving_ = true;
    saveUserData();
    GameManager::LoadScene(kGameSceneName, 0.1f, 0.5f);
}
