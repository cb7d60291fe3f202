#pragma once
// The parts screen: the unopened part boxes (tab 0) and the parts of one kind (tabs 1 engine,
// 2 battery, 3 cpu, 4 metal) as a grid of as many slots as the inventory holds, the detail panel
// of a picked part, and which robot wears a part. The robot screen creates it from
// "Prefabs/equipmentPopup" and sets `robotUpgradePopup` before any call.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

    void awake() override;

  private:
    void showCount();
    void fillCard(engine::GameObject& card, const std::string& key);
};
