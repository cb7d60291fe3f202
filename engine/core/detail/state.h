#pragma once
// Engine internals shared by the core's source files. Not for use outside engine/core.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

struct EngineAccess;

// Tells the destroy listeners that `o` is gone.
void notifyDestroyed(Object& o);

namespace detail {

struct TimerEntry {
    Behaviour* owner = nullptr;
    std::string name;
    double due = 0.0;
    double period = 0.0;
    std::int64_t armedFrame = 0;
    bool repeating = false;
    bool alive = true;
    bool warned = false;
};

struct RoutineEntry {
    RoutineId id = 0;
    Behaviour* owner = nullptr;
    Routine::Handle handle;
    std::int64_t armedFrame = 0;
    double wakeAt = 0.0;
    bool alive = true;
    bool running = false;
};

struct DelayedDestroy {
    Ref<Object> target;
    double due = 0.0;
};

struct State {
    std::vector<GameObject*> roots;      // owned
    std::vector<Behaviour*> behaviours;  // registry in creation order; null = hole
    std::size_t behaviourHoles = 0;
    // The behaviours of the registry still called each frame by the update and late-update
    // phases, in the same order; one leaves a list (a hole) when the engine's own empty call
    // runs for it, and when it dies.
    std::vector<Behaviour*> updaters;
    std::vector<Behaviour*> lateUpdaters;
    // Beside each entry of those lists: 1 while it is started and enabled (the frame calls it),
    // 0 otherwise and for holes. A frame passes over the marks eight at a time, as most entries
    // (behaviours of hidden objects) wait.
    std::vector<std::uint8_t> updaterMarks;
    std::vector<std::uint8_t> lateUpdaterMarks;
    std::vector<Ref<Behaviour>> startQueue;
    std::vector<Ref<Component>> deferredAwake;
    int buildDepth = 0;

    std::vector<GameObject*> pendingObjects;    // destroyed, callbacks still to deliver
    std::vector<Component*> pendingComponents;  // destroyed alone, callbacks to deliver
    std::vector<GameObject*> deadObjects;       // to free
    std::vector<Component*> deadComponents;     // to free

    // Every timer in the order it was armed (owned; dead ones until the next compaction) and
    // entries kept for reuse. Each behaviour keeps its own live timers too.
    std::vector<TimerEntry*> timers;
    std::vector<TimerEntry*> spareTimers;
    std::size_t deadTimers = 0;
    bool firingTimers = false;

    std::vector<RoutineEntry> routines;
    std::size_t deadRoutines = 0;
    int routineDepth = 0;
    RoutineId nextRoutine = 1;

    std::vector<DelayedDestroy> delayedDestroys;
    std::uint64_t nextObjectId = 1;
};

State& state();

// Holds back waking while a template or scene is built; wakes what was built when the
// outermost scope ends.
struct BuildScope {
    BuildScope();
    ~BuildScope();
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
};

// Frees everything queued for freeing.
void freeGraveyard();
// Delivers the end-of-frame destroy callbacks and frees what is queued.
void processDestroyPhase(double now);
// Runs due timers and routines.
void runTimers();
void runRoutines();
void compactRegistry();
// The same once the holes are many (an eighth of the entries): each hole costs the per-frame
// passes one skipped entry, and closing them walks every list.
void compactRegistrySometimes();
void destroyEverything();

}  // namespace detail
}  // namespace engine
