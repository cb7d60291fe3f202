#pragma once
// The parts screen: the unopened part boxes (tab 0) and the parts of one kind (tabs 1 engine,
// 2 battery, 3 cpu, 4 metal) as a grid of as many slots as the inventory holds, the detail panel
// of a picked part, and which robot wears a part. The robot screen creates it from
// "Prefabs/equipmentPopup" and sets `robotUpgradePopup` before any call.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backend/types.h"
#include "game/core/data/records.h"

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/ui/atlas.h"

namespace engine {
class UILabel;
class UISprite;
}  // namespace engine

class ToggleBtn;

class EquipmentPopup : public engine::Behaviour {
  public:
    static constexpr const char* kTemplate = "Prefabs/equipmentPopup";
    static constexpr const char* kName = "equipmentPopup";

    // ---- fields, in declaration order -----------------------------------------------------
    // The robot screen that opened this one; it answers as an EquipmentOwner
    // (equipment_owner.h), as the parts library sits below the roster.
    engine::Ref<engine::Behaviour> robotUpgradePopup;
    engine::Ref<engine::GameObject> item;
    engine::Ref<engine::GameObject> detail;
    engine::Ref<engine::GameObject> upgradePopup;
    engine::Ref<engine::GameObject> boxPopup;
    engine::Ref<engine::GameObject> invenSizePopup;
    engine::Ref<engine::GameObject> revaluePopup;
    engine::Ref<engine::GameObject> reinforcePopup;
    engine::Ref<engine::GameObject> drawPopup;
    engine::Ref<engine::GameObject> mergePopup;
    engine::Ref<engine::GameObject> totalsalePopup;
    engine::Ref<engine::GameObject> totalBoxOpenPopUP;
    engine::Ref<engine::GameObject> totalboxPopup;
    engine::Ref<engine::GameObject> RatePopup;
    std::array<engine::Ref<ToggleBtn>, 5> Tabs;
    engine::Ref<engine::GameObject> grid;
    std::vector<std::string> invenKeyList;
    std::array<engine::SpriteImage, 4> boxes;
    engine::Ref<engine::UILabel> invenText;
    std::string selectkey;
    std::int32_t selected = -1;
    float successRate = 1.0f;

    static constexpr std::int32_t MaxLevel = 30;

    void Init();
    void setTap(std::int32_t _select);
    void tapClick(engine::GameObject& obj);
    void slotClick(engine::GameObject& obj);
    void ShowDetails();
    static std::optional<std::string> getCharkeyforInstalled(const std::string& key);
    static std::string getReinforceClass(float f);
    // Rolls a new part out of box `boxKey` into the inventory and shows the new count; nothing
    // when the box cannot roll (see part::rollFromBox).
    std::optional<std::string> EquipmentFromBox(const std::string& boxKey);
    void closeDetail(engine::GameObject& obj);
    void closeScreen(engine::GameObject& obj);

    // ---- part boxes ---------------------------------------------------------------------------
    void drawClick(engine::GameObject& obj);
    void buyBoxClick(engine::GameObject& button);
    void openBtnClick(engine::GameObject& button);
    void boxOkClick(engine::GameObject& obj);
    void ShowtotalBoxOpenPopUP(engine::GameObject& obj);
    void openTotalBtnClick(engine::GameObject& obj);
    void rateClick(engine::GameObject& obj);
    // Opening fee of one box of key k: 2 × k × k.
    static std::int64_t openFee(int boxKey);

    // ---- fitting and sale ---------------------------------------------------------------------
    void EquipmentBtnClick(engine::GameObject& button);
    void ShowTotalsalePopUp(engine::GameObject& obj);
    void totalsaleClick(engine::GameObject& button);
    // The unworn parts a sell-all button offers ("total", "5", "4", "3"), in inventory order.
    static std::vector<std::string> totalSaleKeys(const std::string& button);
    // Sale price of a part of grade g: g × g rubies.
    static std::int32_t salePrice(const std::string& f);

    // ---- inventory expansion ------------------------------------------------------------------
    void plusClick(engine::GameObject& obj);
    void invenUpClick(engine::GameObject& obj);
    // Price of the step from capacity n to n + 5.
    static std::int32_t expansionPrice(std::int32_t n);

    // ---- part upgrade -------------------------------------------------------------------------
    void successAddRate(engine::GameObject& toggle);
    void upClick(engine::GameObject& obj);
    // Success chance of an upgrade attempt at level L: PercentValue(-10, L).
    static float upgradeChance(std::int32_t level);

    // ---- part merge ---------------------------------------------------------------------------
    void refreshMergeRate();
    void mergeClick(engine::GameObject& obj);
    // What one material of this grade adds to the merge chance.
    static float mergeRatePer(const std::string& gradeText);
    // The unworn parts of the selected part's grade, other than itself.
    static std::vector<std::string> mergeMaterials(const std::string& selected);

    // ---- revalue and reinforce ----------------------------------------------------------------
    void revalueClick(engine::GameObject& obj);
    void reinforceClick(engine::GameObject& obj);
    static float getReinforceValue();

    // Hides the sub-panel that holds the pressed control (its close check may keep it open).
    void closePanel(engine::GameObject& obj);

    // A payment and the records it buys are being written (taps on paid buttons wait).
    bool paying() const { return busy_; }

    void awake() override;

  private:
    // One durable step: the currency changes and the records the changes below make, built on
    // copies and sent together. On success the changes are made to the manager's records,
    // whether or not this screen still exists, then `after` runs on the screen when it does.
    // A refused payment shows the ruby shortage; nothing changes on any failure.
    struct Step {
        std::vector<backend::CurrencyDelta> currencies;
        std::function<void(UserData&)> user;
        std::function<void(InvenMap&)> inven;
        std::function<void(RobotMap&)> robots;
    };
    void pay(Step step, std::function<void(EquipmentPopup&)> after);

    void showCount();
    void fillCard(engine::GameObject& card, const std::string& key);
    void showUpgradePopup();
    void showMergePopup();
    void showRevaluePopup();
    void showReInforcePopup();
    void fillDrawPopup();
    void fillTotalBoxOpen();
    void fillInvenSize();
    void notEnoughRuby();
    void notEnoughMaterial();
    void revealBox(const std::string& key, int grade);
    void runOpenAll(std::vector<std::pair<int, std::string>> opened, std::size_t i);
    void sellOne(const std::string& key, const std::string& f, std::int32_t price);
    void sellAll(std::vector<std::string> keys, std::int32_t total);
    void toggleInstall();
    void startReroll(bool reinforce);
    // Plays the enhancement effect of a panel's card for `seconds`, refusing to close the panel
    // meanwhile, then runs `done` on the screen.
    void playEffect(engine::GameObject& panel, const std::string& gradeText, float seconds,
                    std::function<void(EquipmentPopup&)> done);
    bool effectRunning(engine::GameObject* panel) const;

    bool busy_ = false;
    // The open-all sequence is under way.
    bool openingAll_ = false;
    // The gold the hub's counter shows while the open-all sequence counts it down.
    std::int64_t runningGold_ = 0;
    // The merge's own chance (the upgrade's stays in successRate).
    float mergeRate_ = 0.0f;
};
