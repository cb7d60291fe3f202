/*
 * Hands out hidden copies and takes them back through two lists of weak references: made_ holds
 * the living copies the pool built, and hidden_ those of them ready for reuse. A copy enters made_
 * in make() and stays there while it lives, moving in and out of hidden_ as release() and get()
 * run. The public calls prune before reading the lists, since a reference turns null when its copy
 * is destroyed elsewhere.
 */
#include "engine/core/pool.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/templates.h"

namespace engine {

ObjectPool::ObjectPool(std::string templatePath, GameObject* parent)
    : templatePath_(std::move(templatePath)), parent_(parent) {}

ObjectPool::ObjectPool(GameObject& prototype, GameObject* parent)
    : prototype_(&prototype), parent_(parent), fromPrototype_(true) {}

void ObjectPool::prune() {
    std::erase_if(hidden_, [](const Ref<GameObject>& r) { return !r; });
    std::erase_if(made_, [](const Ref<GameObject>& r) { return !r; });
}

GameObject* ObjectPool::make() {
    GameObject* parent = parent_.get();
    GameObject* copy = nullptr;
    if (fromPrototype_) {
        if (GameObject* p = prototype_.get()) {
            copy = Templates::instantiate(*p, parent);
        } else {
            log("ObjectPool: the prototype is destroyed; no copy is made");
        }
    } else {
        copy = Templates::instantiate(templatePath_, parent);
    }
    if (copy) made_.emplace_back(copy);
    return copy;
}

void ObjectPool::prewarm(int count) {
    prune();
    while (static_cast<int>(hidden_.size()) < count) {
        GameObject* copy = make();
        // Without this exit a failing make() would loop forever, as hidden_ would never grow.
        if (!copy) return;
        copy->setActive(false);
        hidden_.emplace_back(copy);
    }
}

GameObject* ObjectPool::get() {
    prune();
    if (!hidden_.empty()) {
        // prune() has just dropped the null references, so this one needs no check.
        GameObject* obj = hidden_.back().get();
        hidden_.pop_back();
        obj->setActive(true);
        return obj;
    }
    GameObject* copy = make();
    if (copy) copy->setActive(true);
    return copy;
}

void ObjectPool::release(GameObject& obj) {
    if (!obj.isAlive()) return;
    prune();
    const auto mine = [&](const Ref<GameObject>& r) { return r.get() == &obj; };
    if (std::none_of(made_.begin(), made_.end(), mine)) {
        log("ObjectPool: \"" + obj.name() + "\" was not made by this pool; left alone");
        return;
    }
    // A second entry for one object would let two get() calls hand out the same copy.
    if (std::any_of(hidden_.begin(), hidden_.end(), mine)) return;
    obj.setActive(false);
    hidden_.emplace_back(&obj);
}

int ObjectPool::hiddenCount() {
    prune();
    return static_cast<int>(hidden_.size());
}

int ObjectPool::madeCount() {
    prune();
    return static_cast<int>(made_.size());
}

}  // namespace engine
