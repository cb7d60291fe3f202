/*
 * Works out what a stage clear pays and does the arithmetic for stage numbers, grades, the clock
 * and speed levels. stageClearReward only computes, and applyStageClear then writes the result
 * into the records and the tally. The reward must therefore be built from the old max_stage,
 * before applying it raises that value.
 */
#include "game/battle/stage_rules.h"

#include <algorithm>
#include <cmath>

#include "game/core/data/records.h"

namespace {

bool contains(const std::vector<std::int64_t>& list, std::int64_t v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

// The stage reached closes an episode: the tenth stage of the one before was cleared.
bool episodeEnd(std::int64_t reached) {
    // The first test keeps stage 1 out, since 0 % 10 is also 0; reaching 11 or 21 passes.
    return reached > 1 && (reached - 1) % 10 == 0;
}

}  // namespace

StageClearReward stageClearReward(std::int64_t played, std::int64_t maxStage, bool repeat,
                                  bool goldPass, bool rubyPass) {
    StageClearReward r;
    r.stage = repeat ? played : played + 1;
    r.gold = goldPass ? 4 : 2;
    if (repeat) return r;
    // Without the ruby pass, clearing stage 10 reaches 11 and pays 8 rubies when the best stage is
    // 10, but 2 when it is already 15. Treasures and boxes are paid on a first clear alone.
    if (r.stage > maxStage) {
        r.firstClear = true;
        if (episodeEnd(r.stage)) r.rubies = rubyPass ? 16 : 8;
        if (contains(treasureMilestones(), r.stage)) r.treasures = 1;
        if (contains(boxMilestones(), r.stage)) r.boxes = 1;
    } else if (episodeEnd(r.stage)) {
        r.rubies = rubyPass ? 4 : 2;
    }
    return r;
}

void addToTally(StageTally& tally, const std::string& icon, std::int32_t num) {
    if (auto it = tally.find(icon); it != tally.end())
        it->second += num;
    else
        tally.insert_or_assign(icon, num);
}

void applyStageClear(const StageClearReward& reward, UserData& userData, StageTally& tally) {
    userData.stage = reward.stage;
    userData.gold += reward.gold;
    addToTally(tally, "i_gold", static_cast<std::int32_t>(reward.gold));
    if (reward.rubies > 0) addToTally(tally, "i_ruby", reward.rubies);
    if (reward.treasures > 0) {
        userData.treasures += reward.treasures;
        addToTally(tally, "i_oopats", reward.treasures);
    }
    for (std::int32_t i = 0; i < reward.boxes; ++i) userData.boxlist.push_back("1");
    if (reward.boxes > 0) addToTally(tally, "i_box", reward.boxes);
    if (reward.firstClear) userData.max_stage = reward.stage;
}

std::int64_t artefactBoltBonus(const TreasureMap& treasures,
                               const OrderedMap<std::string, TreasureExcel>& table,
                               const StageTally& tally) {
    auto owned = treasures.find("25");
    auto row = table.find("25");
    if (owned == treasures.end() || row == table.end()) return 0;
    auto bolts = tally.find("i_bolt");
    const float gathered = bolts == tally.end() ? 0.0f : static_cast<float>(bolts->second);
    const float lv = static_cast<float>(owned->second.lv);
    // The fraction is dropped: value 2, level 3 and 125 bolts give 7.5, so the bonus is 7.
    return static_cast<std::int64_t>(std::floor(row->second.value * (lv * gathered) * 0.01f));
}

float stageParTime(std::int64_t playedStage) {
    return playedStage % 10 == 0 ? 80.0f : 40.0f;
}

StageGrade stageGrade(float par, float lapsecs) {
    // With par 40, a clock below 40 earns S, 40 to under 50 A, 50 to under 60 B, and 60 or more C.
    const float d = par - lapsecs;
    if (d > 0.0f) return {"PERFECT!", "S"};
    if (d > -10.0f) return {"GREAT!", "A"};
    if (d > -20.0f) return {"NICE!", "B"};
    return {"BAD!", "C"};
}

std::int64_t episodeOf(std::int64_t stage) {
    return (stage - 1) / 10 + 1;
}

std::int64_t stageInEpisode(std::int64_t stage) {
    // Taking 1 off before dividing keeps the tenth stage in its own episode: 20 gives 10 and 21
    // gives 1.
    return stage - 10 * ((stage - 1) / 10);
}

int speedLevelCount(const LobbyData& lobby, std::int64_t now) {
    int count = 1;
    // Later checks overwrite earlier ones, so the order must stay ascending. A pass whose end
    // equals `now` no longer counts.
    if (lobby.month_speed2 > now) count = 2;
    if (lobby.month_speed3 > now) count = 3;
    if (lobby.month_speed4 > now) count = 4;
    return count;
}

int clampSpeedLevel(int stored, int levelCount) {
    // Levels start at 0, so a stored 3 with two levels becomes 1. The lower bound comes last, so a
    // count of 0 still yields 0.
    if (stored >= levelCount) stored = levelCount - 1;
    return std::max(stored, 0);
}

float playSpeedOfLevel(int level) {
    return 1.2f + 0.4f * static_cast<float>(level);
}

float stageClockStep(float updateSec, float playSpeed) {
    return updateSec * 1.2f * playSpeed;
}

void countRewardedVideo(std::int32_t today, std::int32_t& videoday, std::int32_t& videonum) {
    if (videoday == today) {
        videonum += 1;
    } else {
        videoday = today;
        videonum = 1;
    }
}
