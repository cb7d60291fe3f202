#pragma once
// The campaign's rules that need no scene: what a stage clear pays, how its clock is graded,
// how many speed levels the passes allow, and how a stage number reads as episode and stage.
// The wave manager and the scene controller apply them to the records and the screen.

#include <cstdint>
#include <string>
#include <vector>

#include "game/core/data/excel_rows.h"
#include "game/core/data/ordered_map.h"
#include "game/core/data/records.h"

// Items gathered in a stage by icon name, in the order first gathered.
using StageTally = OrderedMap<std::string, std::int32_t>;
// Adds `num` under `icon`, creating the entry when missing.
void addToTally(StageTally& tally, const std::string& icon, std::int32_t num);

// What one stage clear gives. `stage` is the stage reached after the advance (the played
// stage + 1, or the played stage itself when the battle repeats).
struct StageClearReward {
    std::int64_t stage = 0;
    std::int64_t gold = 0;
    std::int32_t rubies = 0;
    std::int32_t treasures = 0;  // free artefact draws
    std::int32_t boxes = 0;      // part boxes of key "1"
    // The stage reached is above the best one: `max_stage` becomes `stage`.
    bool firstClear = false;
};

// The reward of clearing `played` (the stage before the advance) with the best stage
// `maxStage`. `repeat`: the hub asked to replay the same stage (no advance, gold only).
// `goldPass` and `rubyPass` double the gold and the rubies.
StageClearReward stageClearReward(std::int64_t played, std::int64_t maxStage, bool repeat,
                                  bool goldPass, bool rubyPass);

// Puts a clear's reward into the records and the tally: the stage reached, the gold, the
// free artefact draws and part boxes, and `max_stage` on a first clear. Rubies are a backend
// currency: the caller pays `reward.rubies` through the manager (and they are tallied here).
void applyStageClear(const StageClearReward& reward, UserData& userData, StageTally& tally);

// The bolt bonus of artefact "25" at the clear panel: floor(value × (lv × bolts gathered) ×
// 0.01), 0 without the artefact or without bolts gathered.
std::int64_t artefactBoltBonus(const TreasureMap& treasures,
                               const OrderedMap<std::string, TreasureExcel>& table,
                               const StageTally& tally);

// Par time of a stage, in stage-clock units: the tenth stage of an episode (its boss stage)
// gets 80, every other stage 40.
float stageParTime(std::int64_t playedStage);

struct StageGrade {
    const char* comment;  // "PERFECT!", "GREAT!", "NICE!", "BAD!"
    const char* stamp;    // "S", "A", "B", "C"
};
// The grade of a clear with the stage clock at `lapsecs` against `par`.
StageGrade stageGrade(float par, float lapsecs);

// Episode of a stage ((stage - 1) / 10 + 1) and the stage within it (1 to 10).
std::int64_t episodeOf(std::int64_t stage);
std::int64_t stageInEpisode(std::int64_t stage);

// Speed levels the running passes offer at server second `now`: 1 without a pass, else 2, 3
// or 4 (the pass with the most levels wins).
int speedLevelCount(const LobbyData& lobby, std::int64_t now);
// A stored level clamped to the levels offered (at least 0).
int clampSpeedLevel(int stored, int levelCount);
// The playing speed of a level: 1.2 + 0.4 × level.
float playSpeedOfLevel(int level);
// Stage-clock units per tick of `updateSec` at playing speed `playSpeed`.
float stageClockStep(float updateSec, float playSpeed);

// Moving on to the next stage and retrying a lost one each take one fuel.
inline bool hasFuelToMoveOn(std::int64_t fuel) {
    return fuel >= 1;
}

// Rewarded videos that pay in a day: one count (`UserData::videonum`) and this one cap for the
// hub's phone reward and the shop's free videos.
inline constexpr std::int32_t kDailyVideoCap = 100;

// The rewarded-video count for today: `videoday` and `videonum` after one more video watched
// on day of the month `today`.
void countRewardedVideo(std::int32_t today, std::int32_t& videoday, std::int32_t& videonum);

// The milestones that pay on a first clear (by the stage reached).
inline const std::vector<std::int64_t>& boxMilestones() {
    static const std::vector<std::int64_t> stages = {4, 7, 10, 13, 17, 23, 30, 36, 46};
    return stages;
}
inline const std::vector<std::int64_t>& treasureMilestones() {
    static const std::vector<std::int64_t> stages = {6, 14, 27};
    return stages;
}
