#pragma once
// A weak reference to the field a unit plays on: null once the field's behaviour is gone, so a
// unit outliving its scene finds no field instead of a dangling one. `F` is BattleField or a
// mode's own field interface that extends it (the defense's DefenseField).

#include "engine/core/object.h"
#include "engine/core/ref.h"

template <class F>
class FieldRefOf {
  public:
    FieldRefOf() = default;
    FieldRefOf(F* f) { *this = f; }
    FieldRefOf& operator=(F* f) {
        field_ = f;
        ref_ = f ? &f->fieldBehaviour() : nullptr;
        return *this;
    }
    F* get() const { return ref_.get() ? field_ : nullptr; }
    F* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

  private:
    F* field_ = nullptr;
    engine::Ref<engine::Behaviour> ref_;
};
