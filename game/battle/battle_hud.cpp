/*
 * Runs the battle HUD's shared handlers: saving the player record, the auto switch, the pause
 * dialog and the playing speed. PlayingSpeed::start() lowers the stored level to what the passes
 * allow; click() then stores and applies the toggle's level or, with one level on offer, opens the
 * video offer. A video watched while that offer is open comes back through videoWatched(), which
 * raises the level to the top. stop() drops the subscription behind this when the scene ends.
 */
#include "game/battle/battle_hud.h"

#include <cstdint>
#include <utility>

#include "backend/time.h"
#include "engine/core/prefs.h"
#include "engine/platform/platform.h"
#include "engine/text/format.h"
#include "game/battle/battle_scene_flow.h"
#include "game/battle/robot_unit.h"
#include "game/battle/stage_rules.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/data/record_json.h"
#include "game/core/data/records.h"
#include "game/core/manager/game_manager.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/widgets/toggle_btn.h"

namespace battle_scene {

void saveUserData(GameManager& gm) {
    gm.saveUserDataToServer(
        {{std::string(ServerDataKeys::userData), RecordJson::write(gm.userData)}});
}

void saveUserData() {
    if (GameManager* gm = GameManager::Instance()) saveUserData(*gm);
}

// ---- auto ---------------------------------------------------------------------------------------

void setLeaderAuto(RobotUnit& leader, bool on) {
    leader.autoOn = on;
    if (on) {
        leader.AIOn = true;
        // Lets the leader act at once instead of at its next tick. Switching auto off leaves AIOn
        // as it is.
        leader.playerUpdate();
    }
}

void keepAutoChoice(int state) {
    engine::Prefs::setInt("autoOn", state);
    BrelkoUtils::BroadcastAll("updateTimeBuf");
}

// ---- pause ------------------------------------------------------------------------------------

void PauseDialog::open(const std::string& text, std::function<void()> onYes) {
    // A dialog that was hidden rather than destroyed counts as closed, so a new one can open.
    if (current()) return;
    if (engine::GameObject* dialog = openPauseDialog(text, std::move(onYes))) dialog_ = dialog;
}

engine::GameObject* PauseDialog::current() const {
    engine::GameObject* d = dialog_.get();
    return d && d->activeSelf() ? d : nullptr;
}

// ---- the playing speed ------------------------------------------------------------------------

namespace {

// The levels the passes held now offer (one without a game), the stored level lowered into
// them (and stored so), shown on `toggle`.
struct SpeedLevels {
    int count = 1;
    int level = 0;
};
SpeedLevels readSpeedLevels(GameManager* gm, ToggleBtn* toggle) {
    SpeedLevels out;
    const std::int64_t now = gm ? gm->serverSeconds() : 0;
    out.count = gm ? ::speedLevelCount(gm->lobbyData, now) : 1;
    int stored = engine::Prefs::getInt("playspeed", 0);
    // With one level offered, a stored 3 becomes 0 and is written back, so the higher choice does
    // not return by itself when more levels are offered later.
    if (stored >= out.count) {
        stored = out.count - 1;
        engine::Prefs::setInt("playspeed", stored);
    }
    out.level = clampSpeedLevel(stored, out.count);
    if (toggle) {
        toggle->toggleCount = out.count;
        toggle->setChecked(out.level);
    }
    return out;
}

void countTodaysVideo(GameManager& gm) {
    // Today is the day of the month on the server's clock: "07" gives 7. An empty text becomes 0,
    // since std::stoi would throw on it.
    const std::string day = engine::formatDate(backend::toTicks(gm.serverTime), "dd");
    const std::int32_t today = day.empty() ? 0 : std::stoi(day);
    countRewardedVideo(today, gm.userData.videoday, gm.userData.videonum);
}

}  // namespace

int PlayingSpeed::start(engine::Behaviour& scene, ToggleBtn* toggle, engine::GameObject* offer,
                        Apply apply) {
    toggle_ = toggle;
    offer_ = offer;
    apply_ = std::move(apply);
    engine::RewardedVideoService& video = engine::Platform::rewardedVideo();
    video.load();
    // Without this a second start() would overwrite the id of the earlier handler, which could
    // then no longer be removed.
    stop();
    engine::Ref<engine::Behaviour> alive(&scene);
    // `this` is captured as a bare pointer and lives inside the scene, so `alive` is tested before
    // it is used.
    subscription_ = video.onCompleted.add([alive, this](bool watched) {
        if (watched && alive) videoWatched();
    });
    const SpeedLevels levels = readSpeedLevels(GameManager::Instance(), toggle);
    count_ = levels.count;
    level_ = levels.level;
    return level_;
}

void PlayingSpeed::click() {
    ToggleBtn* toggle = toggle_.get();
    if (count_ < 2) {
        // The toggle shows the one level offered.
        if (toggle) toggle->setChecked(level_);
        if (engine::GameObject* offer = offer_.get()) {
            offer->setActive(true);
            if (auto* popup = offer->getComponent<UIPopup>()) popup->timePause();
        }
        return;
    }
    // Takes the index the toggle has already moved to; without a toggle the level falls to 0.
    level_ = toggle ? toggle->toggleIdx : 0;
    engine::Prefs::setInt("playspeed", level_);
    if (apply_) apply_(level_);
}

void PlayingSpeed::videoClick() {
    engine::RewardedVideoService& video = engine::Platform::rewardedVideo();
    if (video.isReady())
        video.show();
    else
        video.load();
}

void PlayingSpeed::videoWatched() {
    engine::GameObject* offer = offer_.get();
    if (!offer || !offer->activeSelf()) return;
    offer->setActive(false);  // its popup lets time run again
    if (GameManager* gm = GameManager::Instance()) countTodaysVideo(*gm);
    if (ToggleBtn* toggle = toggle_.get()) {
        toggle->toggleCount = 4;
        toggle->setChecked(3);
    }
    // Levels run from 0 to 3. With count_ at 4, later clicks skip the offer and store the level
    // picked, which the next start() lowers again to what the passes allow.
    count_ = 4;
    level_ = 3;
    if (apply_) apply_(level_);
    engine::Platform::rewardedVideo().load();
}

void PlayingSpeed::stop() {
    // Zero marks that nothing is subscribed, so repeated calls do nothing.
    if (subscription_ == 0) return;
    engine::Platform::rewardedVideo().onCompleted.remove(subscription_);
    subscription_ = 0;
}

}  // namespace battle_scene
