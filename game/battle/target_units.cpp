/*
 * Refills one cache slot when unitOf misses, growing the list to reach the index; a null object
 * returns early and leaves its slot untouched.
 */
#include "game/battle/target_units.h"

#include "engine/core/object.h"
#include "game/battle/unit_target.h"

UnitTarget* TargetUnits::lookUp(std::size_t index, engine::GameObject* obj) {
    if (!obj) return nullptr;
    if (index >= slots_.size()) slots_.resize(index + 1);
    Slot& slot = slots_[index];
    UnitTarget* unit = obj->getComponent<UnitTarget>();
    slot.object = obj;
    slot.holderAt = dynamic_cast<engine::Object*>(unit);
    slot.holder = slot.holderAt;
    slot.unit = unit;
    return unit;
}
