#pragma once
// The quest screen: the eight repeatable quests of the quest table, each comparing a progress
// counter of UserData with a target that grows with the quest's completions, claimed for rubies,
// gold or bolts. Quests with a window ("hour" above 0) are time attacks the player starts.

#include <cstdint>
#include <string>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "game/core/data/excel_rows.h"
#include "game/core/data/records.h"

// The UserData counter of a quest key ("0".."7"), or null for another key.
std::int64_t* questCounter(UserData& user, const std::string& key);
const std::int64_t* questCounter(const UserData& user, const std::string& key);

// The target of a quest after `entry`'s completions (no entry: never completed).
std::int64_t questTarget(const QuestExcel& row, const QuestData* entry);

struct QuestReward {
    char currency = 0;  // 'r', 'g', 'b' or another letter
    std::int64_t amount = 0;
};
// The reward a quest shows or pays: the base without an entry, else base + rplus x num, doubled
// while the currency's monthly pass runs at `nowSeconds`.
QuestReward questReward(const QuestExcel& row, const QuestData* entry, const LobbyData& lobby,
                        std::int64_t nowSeconds);

class QuestPopup : public engine::Behaviour {
  public:
    static constexpr const char* kTemplate = "Prefabs/questPopup";
    static constexpr const char* kName = "questPopup";
    static constexpr const char* kRowTemplate = "Prefabs/questPopup/item";

    engine::Ref<engine::Component> lobbyScene;
    // Rubies claimed while the screen is open (each claim is credited at once).
    std::int32_t questruby = 0;

    // Handlers (argument: the pressed button's object).
    void QuestRewardClick(engine::GameObject& btn);
    void QuestStartClick(engine::GameObject& btn);
    void getTotalQuestRewardBtn(engine::GameObject& btn);
    // One claim of the row holding `btn`; answers whether anything was claimed.
    bool getQuestRewards(engine::GameObject& btn);
    void timeAttackTimer(engine::GameObject& startBtn);
    // The close check: stops the countdowns and saves at once; never keeps the screen open.
    bool questcheckBeforeClose();

    engine::GameObject* row(const std::string& key) const;

    void awake() override;
    void start() override;

  private:
    void fillRow(engine::GameObject& row, const QuestExcel& excel);
    void showLabels(engine::GameObject& row, const QuestExcel& excel, std::int64_t target);
    void saveQuests(bool flush);
    // Saves the claims and then credits the rubies they paid.
    void settle();
    engine::GameObject* grid() const;

    std::int32_t pendingRuby_ = 0;
    bool lastTargetGrew_ = false;
};

// Registers the quest screen's templates.
void registerQuestPopup();
