#pragma once
// What the parts screen asks of the robot screen that opened it. The parts library sits below
// the roster, so the robot screen derives from EquipmentOwner and the parts screen reaches it
// through its `robotUpgradePopup` back reference.

#include <cstdint>
#include <string>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/ui/atlas.h"

class EquipmentOwner {
  public:
    virtual ~EquipmentOwner() = default;

    // The robot on the robot screen (its key), "0" when none is selected.
    virtual std::string ownerRobotKey() const = 0;
    // Redraws the robot screen's detail panel after a change of parts.
    virtual void refreshRobot() = 0;
    // Shows or hides the robot screen's marker of unopened part boxes.
    virtual void setNewBox(bool shown) = 0;
    // A grade 5 or 6 part came out of a box: the robot screen asks for a review when it closes.
    virtual void setFeelSoGood() = 0;
    // Counts the hub's ruby, gold and bolt labels to the new balances.
    virtual void UpdateRuby() {}
    virtual void setGoldNum(std::int64_t gold) { (void)gold; }
    virtual void setBoltNum(std::int64_t bolt) { (void)bolt; }
    // A shortage's yes: closes the robot screen and the parts screen and opens the shop on the
    // tab of this index (0 rubies, 3 gold and bolts).
    virtual void leaveForShop(int tabIndex) { (void)tabIndex; }
    // The atlas of part and robot pictures, and the frame picture of a grade (1 to 6).
    virtual std::string Images() const { return "Icons"; }
    virtual engine::SpriteImage classImage(int grade) const {
        return {"Common", "grade" + std::to_string(grade)};
    }
};

// The owner behind a parts screen's back reference, or null.
inline EquipmentOwner* equipmentOwner(const engine::Ref<engine::Behaviour>& robotUpgradePopup) {
    return dynamic_cast<EquipmentOwner*>(robotUpgradePopup.get());
}
