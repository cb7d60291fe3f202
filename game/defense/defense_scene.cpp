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
#include "game/defense/defense_units.h"
#include "game/defense/tower.h"
#include "game/defense/tower_rules.h"

namespace {

constexpr const char* kPauseText = "전화면으로 가시겠습니까?";
constexpr const char* kWaveWord = "웨이브";
constexpr const char* kTipText =
    "로봇을 드래그하여 이동시켜주세요.\n이동된 위치에서 공격을 합니다.";
constexpr const char* kNoFuelText = "연료가 부족합니다. 로비로 이동하시겠습니까?";
constexpr const char* kNotReadyText = "아직 준비 중입니다.";

engine::Ref<DefenseScene> g_current;
DefenseScene::TowerPopupBinder& towerPopupBinder() {
    static DefenseScene::TowerPopupBinder binder;
    return binder;
}

GameManager* manager() {
    if (GameManager::isShuttingDown) return nullptr;
    return GameManager::_instance.get();
}

engine::GameObject* uiRoot() {
    engine::UICamera* cam = engine::UICamera::main();
    if (!cam) return nullptr;
    engine::GameObject* parent = cam->gameObject().parent();
    return parent ? parent : &cam->gameObject();
}

engine::GameObject* mainCamera() {
    engine::UICamera* cam = engine::UICamera::main();
    return cam ? &cam->gameObject() : nullptr;
}

void setLabel(engine::GameObject* root, std::string_view path, const std::string& text) {
    if (!root) return;
    if (engine::GameObject* obj = root->find(path))
        if (auto* l = obj->getComponent<engine::UILabel>()) l->setText(text);
}

void setText(const engine::Ref<engine::UILabel>& label, const std::string& text) {
    if (label) label->setText(text);
}

std::string translated(const char* ko) {
    GameManager* gm = manager();
    return gm ? gm->getString(ko) : ko;
}

// A popup copied from a template under the main camera, keeping the template's position.
engine::GameObject* popupUnderCamera(std::string_view path, const std::string& name) {
    engine::GameObject* cam = mainCamera();
    if (!cam || !engine::Templates::has(path)) return nullptr;
    engine::GameObject* obj = engine::instantiate(path, cam);
    if (!obj) return nullptr;
    obj->setName(name);
    obj->transform().setLocalScale(1.0f);
    return obj;
}

}  // namespace

DefenseScene::DefenseScene() : field_(std::make_unique<DefenseSceneField>(*this)) {}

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
    std::vector<engine::Ref<engine::SkeletonAnimation>> out;
    if (engine::GameObject* root = uiRoot())
        for (engine::SkeletonAnimation* s :
             root->getComponentsInChildren<engine::SkeletonAnimation>())
            out.emplace_back(s);
    return out;
}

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
    GameManager* gm = manager();
    backKey_.ripple = ripple;

    // 1. The tower table; a bad one ends the start here.
    if (!readTowerInfo()) return;

    // 2. The rewarded video for the top speed.
    engine::RewardedVideoService& video = engine::Platform::rewardedVideo();
    video.load();
    engine::Ref<DefenseScene> self(this);
    adSubscription_ = video.onCompleted.add([self](bool watched) {
        if (watched && self) self->RewardedAdCompletedHandler("", "");
    });

    // 3. Time runs.
    engine::tweens().setTimeScale(1.0f);
    engine::Time::setTimeScale(1.0f);

    // 4. Speed levels offered by the passes, and the stored level within them.
    const std::int64_t now = gm ? gm->serverSeconds() : 0;
    levelCount_ = gm ? ::speedLevelCount(gm->lobbyData, now) : 1;
    int stored = engine::Prefs::getInt("playspeed", 0);
    if (stored >= levelCount_) {
        stored = levelCount_ - 1;
        engine::Prefs::setInt("playspeed", stored);
    }
    level_ = clampSpeedLevel(stored, levelCount_);
    if (gameSpeedBtn) {
        gameSpeedBtn->toggleCount = levelCount_;
        gameSpeedBtn->setChecked(level_);
    }
    playSpeed = playSpeedOfLevel(level_);

    // 5. Music.
    if (gm) gm->Bg_sound("Sounds/bgm_dawnofwar");

    // 6. The robots come after a second (six while the backend is not signed in yet).
    const bool signedIn = gm && gm->client().isSignedIn();
    invoke("getRobosInfo", (signedIn ? 1.0f : 6.0f) / playSpeed);

    // 7. The banner leaves; then the clock runs and the tip shows until it is confirmed.
    if (DarkEffect) DarkEffect->gameObject().setActive(true);
    const std::int64_t wave = gm ? gm->userData.wave : 1;
    if (DarkImage) {
        setLabel(DarkImage.get(), "text", engine::format("{0} {1}", translated(kWaveWord), wave));
        DarkImage->setActive(true);
        engine::tweens()
            .moveLocalX(DarkImage->transform(), 1280.0f, 1.2f / playSpeed)
            .setDelay(2.6f / playSpeed)
            .setEase(engine::Ease::InQuad)
            .onComplete([self] {
                DefenseScene* s = self.get();
                if (!s) return;
                if (s->DarkEffect) s->DarkEffect->gameObject().setActive(false);
                s->lapsecs = 0.0f;
                GameManager* m = manager();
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
    if (RewardDialog && RewardDialog->activeSelf()) return;
    pauseClick(nullptr);
}

void DefenseScene::onDestroy() {
    creditPendingPickups();
    if (adSubscription_ != 0) {
        engine::Platform::rewardedVideo().onCompleted.remove(adSubscription_);
        adSubscription_ = 0;
    }
    if (g_current.get() == this) g_current = nullptr;
}

// ---- robots on the field --------------------------------------------------------------------

void DefenseScene::getRobosInfo() {
    GameManager* gm = manager();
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
    GameManager* gm = manager();
    if (!gm || !RobotLayer || !gm->robotList.contains(key)) return;
    engine::GameObject* robot = engine::Templates::has("Prefabs/Player")
                                    ? engine::instantiate("Prefabs/Player", RobotLayer.get())
                                    : &engine::GameObject::create("Player", RobotLayer.get());
    if (!robot) return;
    robot->setName("char" + key);
    robot->transform().setLocalScale(scaleSize);
    robot->transform().setLocalPosition({});
    if (!defense_units::addRobot(*this, *robot, key)) engine::destroy(*robot);
}

void DefenseScene::playerUpdate() {
    if (DarkEffect && DarkEffect->gameObject().activeSelf()) return;
    if (Game_Over && Game_Over->activeSelf()) return;
    // A lost run stays stopped when the no-fuel popup has replaced the game-over panel.
    if (gameOverReached_) return;
    lapsecs += stageClockStep(updateSec, playSpeed);
    setText(playTime, engine::formatNumber(lapsecs, "F1"));
}

void DefenseScene::UpdateRuby() {
    if (GameManager* gm = manager()) setText(RubyNum, std::to_string(gm->RB));
}

// ---- buttons ----------------------------------------------------------------------------------

void DefenseScene::pauseClick(engine::GameObject*) {
    // One pause dialog at a time: a second would stack, and closing either would let the game
    // run under the other.
    if (pauseDialog_ && pauseDialog_->activeSelf()) return;
    GameManager* gm = manager();
    if (gm)
        if (engine::AudioSource* music = gm->BgAudio.get()) music->pause();
    engine::GameObject* dialog = popupUnderCamera("Prefabs/Dialog", "Dialog");
    if (!dialog) return;
    pauseDialog_ = dialog;
    setLabel(dialog, "Child/top_txt", "");
    setLabel(dialog, "Child/text", translated(kPauseText));
    auto* popup = dialog->getComponent<UIPopup>();
    if (!popup) return;
    popup->objectdestoy = true;
    popup->timePause();
    engine::Ref<DefenseScene> self(this);
    popup->OnYesCallback = [self](engine::GameObject&) {
        if (self) self->robyBtnClick(nullptr);
    };
    popup->OnCloseCallback = [](engine::GameObject&) {
        if (GameManager* m = manager())
            if (engine::AudioSource* music = m->BgAudio.get()) music->unPause();
    };
    popup->OnNoCallback = popup->OnCloseCallback;
}

void DefenseScene::applySpeed(int level) {
    level_ = level;
    playSpeed = playSpeedOfLevel(level);
    BrelkoUtils::BroadcastAll("updateTimeBuf");
    setAllSkeletonsTimeScale(playSpeed);
}

void DefenseScene::setAllSkeletonsTimeScale(float scale) {
    for (auto& s : allSkeletons())
        if (s && s->gameObject().activeInHierarchy()) s->timeScale = scale;
}

void DefenseScene::TimeClick(engine::GameObject*) {
    if (levelCount_ < 2) {
        // The toggle shows the one level offered.
        if (gameSpeedBtn) gameSpeedBtn->setChecked(level_);
        if (RewardDialog) {
            RewardDialog->setActive(true);
            if (auto* popup = RewardDialog->getComponent<UIPopup>()) popup->timePause();
        }
        return;
    }
    const int level = gameSpeedBtn ? gameSpeedBtn->toggleIdx : 0;
    engine::Prefs::setInt("playspeed", level);
    applySpeed(level);
}

void DefenseScene::videoClick(engine::GameObject*) {
    engine::RewardedVideoService& video = engine::Platform::rewardedVideo();
    if (video.isReady())
        video.show();
    else
        video.load();
}

void DefenseScene::RewardedAdCompletedHandler(const std::string&, const std::string&) {
    if (!RewardDialog || !RewardDialog->activeSelf()) return;
    RewardDialog->setActive(false);  // its popup lets time run again
    if (GameManager* gm = manager()) {
        const std::string day = engine::formatDate(backend::toTicks(gm->serverTime), "dd");
        const std::int32_t today = day.empty() ? 0 : std::stoi(day);
        countRewardedVideo(today, gm->userData.videoday, gm->userData.videonum);
    }
    levelCount_ = 4;
    if (gameSpeedBtn) {
        gameSpeedBtn->toggleCount = 4;
        gameSpeedBtn->setChecked(3);
    }
    applySpeed(3);
    engine::Platform::rewardedVideo().load();
}

void DefenseScene::saveUserData() {
    if (GameManager* gm = manager())
        gm->saveUserDataToServer(
            {{std::string(ServerDataKeys::userData), RecordJson::write(gm->userData)}});
}

void DefenseScene::robyBtnClick(engine::GameObject*) {
    // A change already fading drops this one; the records are saved by the first.
    if (SceneChanger::busy() || leaving_) return;
    creditPendingPickups();
    leaving_ = true;
    GameManager::LoadScene("Lobby", 0.1f, 0.5f);
    saveUserData();
}

void DefenseScene::reChagllengeEpisode(engine::GameObject*) {
    // A retry while the scene already fades out would be dropped by the loader: it must not
    // take another fuel.
    if (SceneChanger::busy() || leaving_) return;
    GameManager* gm = manager();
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
    if (!engine::Templates::has("Prefabs/towerPopup")) {
        if (GameManager* gm = manager()) gm->AlertDialog(gm->getString(kNotReadyText));
        return;
    }
    engine::GameObject* popup = engine::instantiate("Prefabs/towerPopup", cam);
    if (!popup) return;
    popup->setName("towerPopup");
    popup->transform().setLocalScale(1.0f);
    popup->transform().setLocalPosition({});
    if (towerPopupBinder()) towerPopupBinder()(*popup, *this);
}

// ---- robots, tower, end of the run -----------------------------------------------------------

bool DefenseScene::allPlayerDead() const {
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
    if (shown == 1 && !explodeArmed_) {
        explodeArmed_ = true;
        invoke("TowerExplode", 0.8f / playSpeed);
    }
    p.setActive(false);
}

void DefenseScene::TowerExplode() {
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
    if (GameManager* gm = manager()) gm->Effect_sound("Sounds/impact");
    if (passing) {
        if (DefenseManager* w = waveManager.get()) engine::tweens().kill(w->gameObject());
        passing = false;
    }
    if (Game_Over) Game_Over->setActive(true);
}

void DefenseScene::openNoFuelPopup() {
    engine::GameObject* popupObj = popupUnderCamera("Prefabs/NoFuelPopUP", "NoFuelPopUP");
    if (!popupObj) return;
    // The battle has no shop to go to; its yes leads to the hub.
    if (engine::GameObject* shop = popupObj->find("Child/fuel")) shop->setActive(false);
    if (engine::GameObject* yes = popupObj->find("Child/yesButton"))
        yes->transform().setLocalX(0.0f);
    setLabel(popupObj, "Child/text", translated(kNoFuelText));
    if (auto* popup = popupObj->getComponent<UIPopup>()) {
        popup->objectdestoy = true;
        engine::Ref<DefenseScene> self(this);
        popup->OnYesCallback = [self](engine::GameObject&) {
            if (self) self->robyBtnClick(nullptr);
        };
    }
}

// ---- pickups ----------------------------------------------------------------------------------

void DefenseScene::creditBolts(std::int32_t num) {
    GameManager* gm = manager();
    if (!gm) return;
    gm->userData.bolt += num;
    gm->userData.bolts += num;
    setText(boltNum, std::to_string(gm->userData.bolt));
}

void DefenseScene::getItem(const std::string& item, std::int32_t num, engine::Vec3 pos) {
    if (item != "i_bolt") return;
    engine::GameObject* icon = boltNum ? boltNum->gameObject().parent() : nullptr;
    engine::GameObject* obj = nullptr;
    if (ArrowLayer && engine::Templates::has("Prefabs/battle/addItem"))
        obj = engine::instantiate("Prefabs/battle/addItem", ArrowLayer.get());
    if (!obj || !icon) {
        // Nothing to fly: the bolts still count.
        if (obj) engine::destroy(*obj);
        creditBolts(num);
        return;
    }
    obj->setName("addItem");
    obj->transform().setLocalScale(0.8f);
    obj->transform().setLocalPosition({pos.x, pos.y + 80.0f, pos.z});
    if (auto* pic = obj->getComponentInChildren<engine::UISprite>(true)) {
        if (auto* src = icon->getComponent<engine::UISprite>()) pic->setImage(src->image());
        pic->makePixelPerfect();
    }

    const float delaySecs = 0.2f / playSpeed;
    const engine::Vec3 from = obj->transform().position();
    const engine::Vec3 to = icon->transform().position();
    const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    // World units are design pixels here; the flight is timed on the distance in units of
    // half the screen height, the scale the fly-in speed was tuned on.
    const float flight =
        std::sqrt(dx * dx + dy * dy + dz * dz) * 0.5f / playSpeed * (2.0f / 720.0f);

    pickups_.push_back({obj, num});
    engine::Ref<DefenseScene> self(this);
    engine::Ref<engine::GameObject> objRef(obj);
    engine::Ref<engine::GameObject> iconRef(icon);
    engine::tweens().scale(obj->transform(), 0.8f, delaySecs).setEase(engine::Ease::InCubic);
    engine::tweens()
        .scale(obj->transform(), 0.48f, flight * 0.9f)
        .setDelay(delaySecs)
        .setEase(engine::Ease::InCubic);
    engine::tweens()
        .move(obj->transform(), to, flight)
        .setDelay(delaySecs)
        .setEase(engine::Ease::Linear)
        .onComplete([self, objRef, iconRef, num, delaySecs] {
            DefenseScene* s = self.get();
            engine::GameObject* o = objRef.get();
            if (!s || !o) return;
            for (auto it = s->pickups_.begin(); it != s->pickups_.end(); ++it)
                if (it->obj.get() == o) {
                    s->pickups_.erase(it);
                    break;
                }
            engine::destroy(*o);
            s->creditBolts(num);
            if (engine::GameObject* img = iconRef.get()) {
                engine::tweens().kill(*img);
                img->transform().setLocalScale(1.1f);
                engine::tweens()
                    .scale(img->transform(), 1.0f, delaySecs)
                    .setEase(engine::Ease::InCubic);
            }
        });
}

void DefenseScene::creditPendingPickups() {
    std::vector<Pickup> flying;
    flying.swap(pickups_);
    for (Pickup& p : flying) {
        if (engine::GameObject* o = p.obj.get()) engine::destroy(*o);
        creditBolts(p.num);
    }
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

const TowerExcel* DefenseScene::towerRow() const {
    GameManager* gm = manager();
    const std::string key = gm ? gm->userData.tower : std::string("1");
    auto it = TowerExcels.find(key);
    return it == TowerExcels.end() ? nullptr : &it->second;
}

namespace {

// The player's levels of the tower; all 0 when the records hold none for it.
TowerData towerLevels() {
    GameManager* gm = manager();
    if (!gm) return {};
    auto it = gm->towerList.find(gm->userData.tower);
    return it == gm->towerList.end() ? TowerData{} : it->second;
}

}  // namespace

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
    t->MaxHealth = tower_rules::maxHealth(*row, towerLevels());
    t->setHp(t->MaxHealth);
}

void DefenseScene::startFailed(const std::string& alert) {
    GameManager* gm = manager();
    if (!gm) return;
    // The visit's fuel was taken by the hub; no wave ran.
    gm->userData.fuel += 1;
    engine::Ref<DefenseScene> self(this);
    gm->AlertDialog(alert, [self] {
        if (self) self->robyBtnClick(nullptr);
    });
}
