#include "game/battle/stage_rules.h"

#include <algorithm>

#include "game/core/data/records.h"

namespace {

bool contains(const std::vector<std::int64_t>& list, std::int64_t v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

// The stage reached closes an episode: the tenth stage of the one before was cleared.
bool episodeEnd(std::int64_t reached) {
    return reached > 1 && (reached - 1) % 10 == 0;
}

}  // namespace

StageClearReward stageClearReward(std::int64_t played, std::int64_t maxStage, bool repeat,
                                  bool goldPass, bool rubyPass) {
    StageClearReward r;
    r.stage = repeat ? played : played + 1;
    r.gold = goldPass ? 4 : 2;
    if (repeat) return r;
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

float stageParTime(std::int64_t playedStage) {
    return playedStage % 10 == 0 ? 80.0f : 40.0f;
}

StageGrade stageGrade(float par, float lapsecs) {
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
    return stage - 10 * ((stage - 1) / 10);
}

int speedLevelCount(const LobbyData& lobby, std::int64_t now) {
    int count = 1;
    if (lobby.month_speed2 > now) count = 2;
    if (lobby.month_speed3 > now) count = 3;
    if (lobby.month_speed4 > now) count = 4;
    return count;
}

int clampSpeedLevel(int stored, int levelCount) {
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
