/*
 * Restores registrations in two ways: the registries are copied on opening and put back on
 * closing, while listeners and hooks are dropped by id, from the ids noted on opening.
 */
#include "engine/core/registrations.h"

#include "engine/core/detail/access.h"
#include "engine/core/detail/registry.h"

namespace engine {

RegistrationScope::RegistrationScope()
    : templates_(detail::templateRegistry()),
      scenes_(detail::sceneRegistry()),
      firstSceneListener_(detail::nextSceneListenerId()),
      firstHook_(EngineAccess::nextHookId(Engine::instance())) {}

RegistrationScope::~RegistrationScope() {
    detail::templateRegistry() = std::move(templates_);
    detail::sceneRegistry() = std::move(scenes_);
    detail::dropSceneListenersFrom(firstSceneListener_);
    EngineAccess::dropHooksFrom(Engine::instance(), firstHook_);
}

}  // namespace engine
