#pragma once
// The rankings: four backend leaderboards, one per tab (campaign stage "day", defense wave
// "wave", duel score "pvp", team combat power "stat"), each with its top 100 and the player's own
// place; the duel tab also pays out the pending weekly duel reward.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "backend/types.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/ui/atlas.h"

// The rubies of the weekly duel reward for 1-based rank r (0 past 1000).
std::int32_t weeklyDuelReward(std::int32_t rank);
// A display name as shown: a three-character name ending in "." loses the dot.
std::string shownName(const std::string& name);

class RankPage : public engine::Behaviour {
  public:
    static constexpr const char* kTemplate = "Prefabs/rankPage";
    static constexpr const char* kName = "rankPage";
    static constexpr const char* kRowTemplate = "Prefabs/rankPage/item";

    engine::Ref<engine::Component> lobbyScene;
    std::vector<engine::Ref<engine::GameObject>> TabBtn;
    std::vector<engine::Ref<engine::GameObject>> tabscroll;
    std::vector<engine::Ref<engine::GameObject>> grids;
    std::vector<engine::SpriteImage> ranks;
    std::int32_t nowPage = 0;
    std::vector<backend::LeaderboardEntry> getList;
    std::array<std::int32_t, 5> myscore{0, 0, 0, 0, 0};
    std::array<std::int32_t, 5> myRank{-1, -1, -1, -1, -1};
    engine::Ref<engine::GameObject> resetDetails;
    engine::Ref<engine::GameObject> resettext;
    engine::Ref<engine::GameObject> rewardBtn;
    bool TapSound = false;

    void TabBtnClick(engine::GameObject& g);
    void rankClick(engine::GameObject& g);
    void rewardBtnClick(engine::GameObject& g);
    void loadData(std::vector<backend::LeaderboardEntry> entries, int page);
    void checkMyRank();
    static int NoAscCompare(const backend::LeaderboardEntry& a, const backend::LeaderboardEntry& b);

    // The statistic of a page.
    static const char* boardOf(int page);

    void awake() override;
    void start() override;
    void onDisable() override;

  private:
    void requestPage(int page);
};

void registerRankPage();
