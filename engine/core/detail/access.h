/*
 * Changes the private flags and lists of objects and components and delivers their lifecycle
 * callbacks. A component joins its object in attachComponent, is woken once, and is then told of
 * enabling and disabling through syncEnable whenever its flags change. Destruction has two halves:
 * the kill functions mark things dead and drop their timers, routines and list entries at once,
 * while the deliver functions run onDisable and onDestroy, either in the same call or later from
 * the pending queues in state(). Memory is not freed here; dead objects are only queued for it.
 */
#pragma once
// Private access to object internals for the engine's own source files. Not for use outside
// engine/core.

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/detail/state.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace engine {

using detail::state;

struct EngineAccess {
    // Hook ids only grow: the registration scope takes back the systems and hooks added after
    // it opened by their ids.
    static HookId nextHookId(const Engine& e) { return e.nextHook_; }
    // With first = 5, hooks 1 to 4 stay and those from 5 on go, whichever of the three lists they
    // are in. Only the systems have a phase mask derived from them, so it is rebuilt right after
    // their removal.
    static void dropHooksFrom(Engine& e, HookId first) {
        std::erase_if(e.systems_, [first](const Engine::System& s) { return s.id >= first; });
        e.refreshSystemPhases();
        std::erase_if(e.resetHooks_, [first](const Engine::Hook& h) { return h.id >= first; });
        std::erase_if(e.destroyHooks_,
                      [first](const Engine::DestroyHook& h) { return h.id >= first; });
    }

    // The early return means destroy listeners hear of an object once. It is marked before they
    // run, so they already see it as dead.
    static void markDead(Object& o) {
        if (!o.isAlive()) return;
        detail::hierarchyChanged();
        o.markDestroyed();
        notifyDestroyed(o);
    }

    // The flag is set before awake() runs, so a wake that comes back here from inside awake() does
    // nothing.
    static void wake(Component& c) {
        if (c.awoken_ || !c.isAlive()) return;
        c.awoken_ = true;
        c.awake();
    }

    // Compares what the behaviour should be with what it was last told, so switching it off and on
    // again between two calls gives no callback. The flag and the marks are set before the
    // callback, so a nested change made inside it starts from settled state.
    static void syncEnable(Behaviour& b) {
        bool want = b.isAlive() && b.awoken_ && b.enabled_ && b.owner_->activeInHierarchy_;
        if (want && !b.enableNotified_) {
            b.enableNotified_ = true;
            markCalls(b);
            // The two flags keep a behaviour in the start queue at most once. If the start phase
            // meets it while disabled, it clears startQueued_, and the next enabling queues it
            // again.
            if (!b.started_ && !b.startQueued_) {
                b.startQueued_ = true;
                state().startQueue.emplace_back(&b);
            }
            b.onEnable();
        } else if (!want && b.enableNotified_) {
            b.enableNotified_ = false;
            markCalls(b);
            b.onDisable();
        }
    }

    // Wakes and enables the components of an object according to its current state.
    static void deliverActivation(GameObject& g) {
        if (!g.isAlive()) return;
        bool active = g.activeInHierarchy_;
        // Counted by index with the size read again each round, because awake() and onEnable() may
        // add components and move the vector's storage.
        for (std::size_t i = 0; i < g.components_.size(); ++i) {
            Component* c = g.components_[i];
            // While a template or scene is being built nothing wakes here; attachComponent has put
            // new components on the deferred list.
            if (active && state().buildDepth == 0) wake(*c);
            if (auto* b = c->asBehaviour()) {
                syncEnable(*b);
                // Routines stop when the object goes inactive in the hierarchy. syncEnable by
                // itself leaves them running.
                if (!g.activeInHierarchy_ && b->routineCount_ > 0) b->stopAllRoutines();
            }
            // One of the callbacks may have destroyed the object, and the components left must
            // then not be woken.
            if (!g.isAlive()) return;
        }
    }

    // Only sets flags and notes who changed, parents before children; no callback runs during the
    // walk. An object with activeSelf_ true under an inactive parent gets false.
    static void updateFlags(GameObject& g, bool parentActive, std::vector<GameObject*>& changed) {
        bool now = parentActive && g.activeSelf_;
        if (now != g.activeInHierarchy_) {
            detail::hierarchyChanged();
            g.activeInHierarchy_ = now;
            changed.push_back(&g);
        }
        for (GameObject* c : g.children_) updateFlags(*c, now, changed);
    }

    // Works in two passes, so the callbacks of the first object already see the final flags of the
    // whole subtree. The changed objects are held as Refs because a callback may destroy others
    // further down the list.
    static void refreshHierarchy(GameObject& g) {
        bool parentActive = g.parent_ ? g.parent_->activeInHierarchy_ : true;
        std::vector<GameObject*> changed;
        updateFlags(g, parentActive, changed);
        if (changed.empty()) return;
        std::vector<Ref<GameObject>> refs(changed.begin(), changed.end());
        for (auto& r : refs)
            if (GameObject* o = r.get()) deliverActivation(*o);
    }

    // Leaves the object in no list, not even the roots. The caller must attach it again or queue
    // it for destruction, or nothing owns it.
    static void detach(GameObject& g) {
        auto& list = g.parent_ ? g.parent_->children_ : state().roots;
        auto it = std::find(list.begin(), list.end(), &g);
        if (it != list.end()) list.erase(it);
        g.parent_ = nullptr;
        detail::hierarchyChanged();
        parentChanged(g);
    }

    // Does not take the object out of its old list, so detach comes first when it has one. The
    // active flag is left as it was too: make sets it directly, and refreshHierarchy works it out
    // for an existing tree.
    static void attachTo(GameObject& g, GameObject* parent) {
        g.parent_ = parent;
        (parent ? parent->children_ : state().roots).push_back(&g);
        detail::hierarchyChanged();
        parentChanged(g);
    }

    // A new parent moves the object in the world (GameObject::placedSince).
    static void parentChanged(GameObject& g) {
        detail::placementChanged();
        g.movedAt_ = detail::placementVersion;
    }

    // Leaves a hole at `index` in `list` (and its marks, if any) if `b` is there; the index
    // becomes -1.
    static void leave(std::vector<Behaviour*>& list, std::vector<std::uint8_t>* marks,
                      std::int32_t& index, const Behaviour& b) {
        auto& s = state();
        // The entry is compared with the behaviour as well as the range, so a stale index cannot
        // clear another behaviour's place.
        if (index >= 0 && static_cast<std::size_t>(index) < list.size() && list[index] == &b) {
            // Erasing would shift the entries behind it, whose behaviours keep their own index,
            // and would upset a phase loop that is counting through the list.
            list[index] = nullptr;
            if (marks) (*marks)[static_cast<std::size_t>(index)] = 0;
            // Holes of all three lists go into one count, so a dying behaviour that is still in
            // each of them adds three.
            ++s.behaviourHoles;
        }
        index = -1;
    }
    static void unregister(Behaviour& b) {
        auto& s = state();
        leave(s.behaviours, nullptr, b.registryIndex_, b);
        leave(s.updaters, &s.updaterMarks, b.updateIndex_, b);
        leave(s.lateUpdaters, &s.lateUpdaterMarks, b.lateUpdateIndex_, b);
    }
    // The registry entry stays, so pause and quit calls still reach a behaviour that has left the
    // update list.
    static void leaveUpdates(Behaviour& b) {
        leave(state().updaters, &state().updaterMarks, b.updateIndex_, b);
    }
    static void leaveLateUpdates(Behaviour& b) {
        leave(state().lateUpdaters, &state().lateUpdaterMarks, b.lateUpdateIndex_, b);
    }
    // Whether the per-frame phases call `b` now, written beside its entries in their lists.
    static void markCalls(const Behaviour& b) {
        auto& s = state();
        // Both are needed: a behaviour that is enabled but still waits for start() has 0, so its
        // first update cannot come before start().
        const std::uint8_t called = b.started_ && b.enableNotified_ ? 1 : 0;
        auto mark = [&b, called](const std::vector<Behaviour*>& list,
                                 std::vector<std::uint8_t>& marks, std::int32_t index) {
            if (index >= 0 && static_cast<std::size_t>(index) < list.size() && list[index] == &b)
                marks[static_cast<std::size_t>(index)] = called;
        };
        mark(s.updaters, s.updaterMarks, b.updateIndex_);
        mark(s.lateUpdaters, s.lateUpdaterMarks, b.lateUpdateIndex_);
    }

    // Marks a component dead: Refs null, timers and routines gone, no more per-frame calls.
    static void killComponent(Component& c) {
        if (!c.isAlive()) return;
        markDead(c);
        if (auto* b = c.asBehaviour()) {
            // Leaving the lists, cancelling and stopping happen now, but onDisable and onDestroy
            // do not; deliverComponentDestroy runs them later.
            unregister(*b);
            if (b->timerCount_ > 0) b->cancelInvoke();
            if (b->routineCount_ > 0) b->stopAllRoutines();
        }
    }

    // The whole subtree is dead before destroyObject delivers the first onDisable or onDestroy, so
    // no callback finds a sibling or child still alive.
    static void killTree(GameObject& g) {
        if (!g.isAlive()) return;
        markDead(g);
        for (Component* c : g.components_) killComponent(*c);
        for (GameObject* ch : g.children_) killTree(*ch);
    }

    static void collectTree(GameObject& g, std::vector<GameObject*>& out) {
        out.push_back(&g);
        for (GameObject* c : g.children_) collectTree(*c, out);
    }

    // The flag makes delivery happen once. onDisable comes before onDestroy and only for a
    // behaviour that was told it is enabled; onDestroy is skipped for a component that was never
    // woken.
    static void deliverComponentDestroy(Component& c) {
        if (c.destroying_) return;
        c.destroying_ = true;
        if (auto* b = c.asBehaviour()) {
            if (b->enableNotified_) {
                b->enableNotified_ = false;
                markCalls(*b);
                b->onDisable();
            }
        }
        if (c.awoken_) c.onDestroy();
    }

    static void deliverTreeDestroy(GameObject& g) {
        if (g.destroying_) return;
        g.destroying_ = true;
        // The tree is listed before the first callback, so callbacks that change child lists
        // cannot disturb the walk.
        std::vector<GameObject*> all;
        collectTree(g, all);
        for (GameObject* o : all) {
            o->destroying_ = true;
            for (std::size_t i = 0; i < o->components_.size(); ++i)
                deliverComponentDestroy(*o->components_[i]);
        }
    }

    // Either way the object is out of the hierarchy and its Refs are null on return. With
    // `immediate` the callbacks also run in this call and only the freeing waits; otherwise both
    // are left to the destroy phase.
    static void destroyObject(GameObject& g, bool immediate) {
        if (!g.isAlive()) return;
        detach(g);
        killTree(g);
        if (immediate) {
            deliverTreeDestroy(g);
            state().deadObjects.push_back(&g);
        } else {
            state().pendingObjects.push_back(&g);
        }
    }

    // The component leaves its object's list first, but owner_ is kept, so onDisable and onDestroy
    // can still reach the object.
    static void destroyComponent(Component& c, bool immediate) {
        if (!c.isAlive()) return;
        GameObject& owner = *c.owner_;
        auto& list = owner.components_;
        auto it = std::find(list.begin(), list.end(), &c);
        if (it != list.end()) list.erase(it);
        killComponent(c);
        if (immediate) {
            deliverComponentDestroy(c);
            state().deadComponents.push_back(&c);
        } else {
            state().pendingComponents.push_back(&c);
        }
    }

    // The object takes ownership: the pointer is released into its component list. Registration
    // comes before waking, so awake() runs on a component that already has its owner and its list
    // places.
    static void attachComponent(GameObject& g, std::unique_ptr<Component> owned) {
        Component* c = owned.release();
        c->owner_ = &g;
        g.components_.push_back(c);
        detail::hierarchyChanged();
        auto* b = c->asBehaviour();
        // On a dead object the component is born dead: it is not registered or woken, and
        // destroying_ keeps the destroy callbacks away.
        if (!g.isAlive()) {
            markDead(*c);
            c->destroying_ = true;
            return;
        }
        if (b) {
            auto& s = state();
            b->registryIndex_ = static_cast<std::int32_t>(s.behaviours.size());
            s.behaviours.push_back(b);
            b->updateIndex_ = static_cast<std::int32_t>(s.updaters.size());
            s.updaters.push_back(b);
            // A mark is pushed with each list entry, so both vectors keep the same length and one
            // index serves both.
            s.updaterMarks.push_back(0);
            b->lateUpdateIndex_ = static_cast<std::int32_t>(s.lateUpdaters.size());
            s.lateUpdaters.push_back(b);
            s.lateUpdaterMarks.push_back(0);
            markCalls(*b);
        }
        if (state().buildDepth > 0) {
            state().deferredAwake.emplace_back(c);
            return;
        }
        if (g.activeInHierarchy_) {
            // awake() may destroy the component; the Ref then turns null and enabling is skipped.
            Ref<Component> keep(c);
            wake(*c);
            if (b && keep) syncEnable(*b);
        }
    }

    static void flushDeferredAwake() {
        auto& s = state();
        // Components woken here may build further templates; take the list as it is now.
        std::vector<Ref<Component>> list;
        list.swap(s.deferredAwake);
        for (auto& r : list) {
            Component* c = r.get();
            // A component whose object is inactive is dropped from the list unwoken;
            // deliverActivation wakes it when the object becomes active.
            if (!c || !c->owner_->activeInHierarchy_) continue;
            wake(*c);
            if (auto* b = c->asBehaviour(); b && r.get()) syncEnable(*b);
        }
    }

    static void callHandlers(GameObject& g, std::string_view name, const Value& arg) {
        if (!g.isAlive()) return;
        // With a single component there is no list to protect, so the Ref vector is spared. With
        // several, the targets are fixed beforehand, as a handler may add or destroy components.
        if (g.components_.size() == 1) {
            if (Behaviour* b = g.components_[0]->asBehaviour()) b->callHandler(name, arg);
            return;
        }
        std::vector<Ref<Behaviour>> targets;
        for (Component* c : g.components_)
            if (Behaviour* b = c->asBehaviour(); b && b->hasHandler(name)) targets.emplace_back(b);
        for (auto& r : targets)
            if (Behaviour* b = r.get()) b->callHandler(name, arg);
    }

    static void collectActive(GameObject& g, std::vector<Ref<GameObject>>& out) {
        // The walk can stop here because updateFlags makes everything below an inactive object
        // inactive too.
        if (!g.activeInHierarchy_) return;
        out.emplace_back(&g);
        for (GameObject* c : g.children_) collectActive(*c, out);
    }

    static GameObject* make(std::string name, GameObject* parent) {
        auto* g = new GameObject(std::move(name));
        if (parent && !parent->isAlive()) {
            // Under an object that is being destroyed: it goes with its parent.
            attachTo(*g, parent);
            g->activeInHierarchy_ = false;
            markDead(*g);
            g->destroying_ = true;
            return g;
        }
        attachTo(*g, parent);
        // Set directly, with no activation delivered; components attached afterwards are woken by
        // attachComponent.
        g->activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
        return g;
    }

    static void setTemplatePath(GameObject& g, std::string path) {
        g.templatePath_ = std::move(path);
    }
    static void setDontDestroy(GameObject& g) { g.dontDestroy_ = true; }
    static std::vector<Component*>& components(GameObject& g) { return g.components_; }
    static bool started(const Behaviour& b) { return b.started_; }
    static bool enableNotified(const Behaviour& b) { return b.enableNotified_; }
    // Called just before start(), and the renewed marks let the update phases call the behaviour
    // from then on.
    static void setStarted(Behaviour& b) {
        b.started_ = true;
        b.startQueued_ = false;
        markCalls(b);
    }
    static void clearStartQueued(Behaviour& b) { b.startQueued_ = false; }
    static void setRegistryIndex(Behaviour& b, std::int32_t i) { b.registryIndex_ = i; }
    static void setUpdateIndex(Behaviour& b, std::int32_t i) { b.updateIndex_ = i; }
    static void setLateUpdateIndex(Behaviour& b, std::int32_t i) { b.lateUpdateIndex_ = i; }
    static std::int32_t& timerCount(Behaviour& b) { return b.timerCount_; }
    static std::vector<detail::TimerEntry*>& timers(Behaviour& b) { return b.timers_; }
    // The clock a handler reads (Time::time, Time::deltaTime) while a repeating call fires.
    static void setClock(Engine& e, double time, float delta) {
        e.time_ = time;
        e.deltaTime_ = delta;
    }
    static std::int32_t& routineCount(Behaviour& b) { return b.routineCount_; }
};

}  // namespace engine
