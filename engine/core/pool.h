#pragma once
// A small pool of hidden objects for what is shown and hidden often (damage numbers,
// projectiles, pre-built units): get() shows a hidden copy instead of building a new one,
// release() hides it again for the next get().
//
//   ObjectPool numbers("Prefabs/DamageText", &layer);
//   numbers.prewarm(20);                       // 20 hidden copies made ahead
//   GameObject* n = numbers.get();             // active, under `layer`
//   ...
//   numbers.release(*n);                       // hidden, kept
//
// Copies come from a template path or from a live prototype (copied with Templates::instantiate,
// see templates.h); they are named as instantiate names them. Shown again, a copy gets
// onEnable as always (a fast collider's path starts again there) but keeps whatever state it
// was left in: the caller places and resets it. Copies that were destroyed meanwhile (a scene
// load, a destroy) drop out of the pool; the pool holds only weak references, so it may
// outlive them all.

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"

namespace engine {

class ObjectPool {
  public:
    explicit ObjectPool(std::string templatePath, GameObject* parent = nullptr);
    explicit ObjectPool(GameObject& prototype, GameObject* parent = nullptr);

    // Makes hidden copies until `count` are kept hidden.
    void prewarm(int count);
    // A copy, active: a hidden one when there is one (the one hidden last), else a new one.
    // Null (logged) when no copy can be made (unknown template, prototype destroyed).
    GameObject* get();
    // Hides a copy of this pool and keeps it; anything else is left alone (logged). Releasing
    // a hidden copy again changes nothing.
    void release(GameObject& obj);

    // Copies kept hidden, and copies made by the pool that are alive.
    int hiddenCount();
    int madeCount();

  private:
    GameObject* make();
    void prune();

    std::string templatePath_;
    Ref<GameObject> prototype_;
    Ref<GameObject> parent_;
    bool fromPrototype_ = false;
    std::vector<Ref<GameObject>> hidden_;
    std::vector<Ref<GameObject>> made_;
};

}  // namespace engine
