#pragma once
// The units on a field's target list, kept beside it. The robots ask for a target's UnitTarget
// many times a tick (the nearest-target search, the reach checks, every melee pass), and
// finding it on its object is a dynamic cast per component. The cache holds, per list slot,
// the object it answered for and a weak reference to the component: a slot answers from the
// cache while the slot still holds that object and the component lives, and looks the unit up
// again otherwise (a new wave, a destroyed enemy, a reordered list). An object without a
// unit is looked up every time.

#include <cstddef>
#include <vector>

#include "engine/core/ref.h"

namespace engine {
class GameObject;
}  // namespace engine
class UnitTarget;

class TargetUnits {
  public:
    // The UnitTarget of `obj`, the object at slot `index` of the list (null when `obj` is null
    // or carries none).
    UnitTarget* unitOf(std::size_t index, engine::GameObject* obj) {
        if (obj && index < slots_.size()) {
            const Slot& slot = slots_[index];
            if (slot.unit && slot.object.get() == obj && slot.holder.get() == slot.holderAt)
                return slot.unit;
        }
        return lookUp(index, obj);
    }

  private:
    // unitOf where the slot does not answer from the cache.
    UnitTarget* lookUp(std::size_t index, engine::GameObject* obj);
    struct Slot {
        engine::Ref<engine::GameObject> object;
        // The component that is the unit; `holder` reads it back only while it lives (and was
        // not pointed at a copy).
        engine::Ref<engine::Object> holder;
        engine::Object* holderAt = nullptr;
        UnitTarget* unit = nullptr;
    };
    std::vector<Slot> slots_;
};
