/*
 * Keeps the scene builders by name and swaps one scene for another at a fixed point of the frame.
 * load and loadAsync only note a request in the shared SceneState; runLoadPhase acts on it later,
 * and buildScene does the swap: old roots go, the builder runs, then the listeners are called. A
 * pending plain load wins over a background one and discards it. Callers may therefore ask for a
 * load from inside a builder or a listener, and it waits for the next phase.
 */
#include "engine/core/scene.h"

#include <map>
#include <vector>

#include "engine/core/detail/access.h"
#include "engine/core/detail/registry.h"
#include "engine/core/detail/state.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

namespace engine {

namespace {
struct SceneState {
    std::map<std::string, SceneBuilder, std::less<>> builders;
    std::string active;
    std::string pendingName;  // a plain load waiting for the end of the frame
    bool pending = false;
    std::shared_ptr<SceneLoad> async;
    struct Listener {
        std::uint64_t id;
        std::function<void(const std::string&)> fn;
    };
    std::vector<Listener> listeners;
    std::uint64_t nextListener = 1;
};

// Allocated once and never freed, so the registry stays usable while other static objects are
// being destroyed at exit.
SceneState& scenes() {
    static auto* s = new SceneState();
    return *s;
}

}  // namespace

std::map<std::string, SceneBuilder, std::less<>>& detail::sceneRegistry() {
    return scenes().builders;
}

std::uint64_t detail::nextSceneListenerId() {
    // Gives the next id without using it up. Ids only grow, so a caller can note this value and
    // later pass it to dropSceneListenersFrom to remove just the listeners added since.
    return scenes().nextListener;
}

void detail::dropSceneListenersFrom(std::uint64_t first) {
    std::erase_if(scenes().listeners,
                  [first](const SceneState::Listener& l) { return l.id >= first; });
}

namespace {
// Progress a background load makes per frame before it waits at 0.9.
constexpr float kLoadStep = 0.45f;
}  // namespace

void Scenes::registerScene(std::string name, SceneBuilder builder) {
    scenes().builders[std::move(name)] = std::move(builder);
}

bool Scenes::hasScene(std::string_view name) {
    return scenes().builders.find(name) != scenes().builders.end();
}

void Scenes::load(std::string_view name) {
    if (!hasScene(name)) {
        log("Scene \"" + std::string(name) + "\" is not registered; nothing is loaded");
        return;
    }
    auto& s = scenes();
    s.pendingName = std::string(name);
    s.pending = true;
}

std::shared_ptr<SceneLoad> Scenes::loadAsync(std::string_view name, bool allowSceneActivation) {
    if (!hasScene(name)) {
        log("Scene \"" + std::string(name) + "\" is not registered; nothing is loaded");
        return nullptr;
    }
    auto& s = scenes();
    // Only the newest background load is advanced, so the progress of a replaced one stays where
    // it was.
    if (s.async) s.async->cancelled_ = true;
    s.async = std::make_shared<SceneLoad>(std::string(name));
    s.async->allow_ = allowSceneActivation;
    return s.async;
}

const std::string& Scenes::activeScene() {
    return scenes().active;
}

std::uint64_t Scenes::addSceneLoadedListener(std::function<void(const std::string&)> fn) {
    auto& s = scenes();
    std::uint64_t id = s.nextListener++;
    s.listeners.push_back({id, std::move(fn)});
    return id;
}

void Scenes::removeSceneLoadedListener(std::uint64_t id) {
    std::erase_if(scenes().listeners, [id](const SceneState::Listener& l) { return l.id == id; });
}

namespace {
void buildScene(const std::string& name) {
    auto& s = scenes();
    auto it = s.builders.find(name);
    if (it == s.builders.end()) return;
    // A copy, because the builder may register its own name again and so replace the function that
    // is running.
    SceneBuilder builder = it->second;
    // Everything not marked to survive goes, with its onDisable / onDestroy.
    std::vector<GameObject*> rootsNow = roots();
    for (GameObject* r : rootsNow)
        if (!r->survivesSceneLoad()) destroyImmediate(*r);
    detail::processDestroyPhase(-1e300);
    // Set before the builder runs, so that activeScene already gives the new name inside it.
    s.active = name;
    {
        detail::BuildScope scope;
        if (builder) builder();
    }
    // Listeners may add or remove listeners while they run, so the loop goes over a copy; one
    // removed during the round is still called.
    auto listeners = s.listeners;
    for (auto& l : listeners)
        if (l.fn) l.fn(name);
}
}  // namespace

void Scenes::runLoadPhase() {
    auto& s = scenes();
    if (s.pending) {
        // Cleared before the build; clearing it afterwards would lose a load requested by the
        // builder.
        s.pending = false;
        std::string name = std::move(s.pendingName);
        if (s.async) {
            s.async->cancelled_ = true;
            s.async.reset();
        }
        buildScene(name);
        return;
    }
    if (s.async) {
        std::shared_ptr<SceneLoad> op = s.async;
        // With a step of 0.45 the first phase reaches 0.45, the second 0.9, and the third builds
        // the scene if activation is allowed.
        if (op->progress_ < 0.9f) {
            op->progress_ += kLoadStep;
            if (op->progress_ > 0.9f) op->progress_ = 0.9f;
            return;
        }
        if (!op->allow_) return;
        // Let go before the build so that a loadAsync made by the builder is kept. The local op
        // keeps the handle alive, and listeners still see it as not done.
        s.async.reset();
        buildScene(op->name_);
        op->progress_ = 1.0f;
        op->done_ = true;
    }
}

void Scenes::resetState() {
    auto& s = scenes();
    // Builders, listeners and the id counter are left as they are.
    s.active.clear();
    s.pending = false;
    s.pendingName.clear();
    if (s.async) s.async->cancelled_ = true;
    s.async.reset();
}

}  // namespace engine
