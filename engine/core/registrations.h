#pragma once
// A scope over the process-wide registrations that Engine::reset leaves in place: templates,
// scenes and scene-loaded listeners, and the engine's systems, reset hooks and destroy
// listeners. The app registers once at start and opens no scope. A test world opens one for its
// lifetime: when the scope closes, every registration made inside it is taken back and every
// template or scene it replaced has its earlier builder again, so no case sees what an earlier
// case in the same process registered. Scopes nest: close them in the reverse order of opening.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/core/scene.h"
#include "engine/core/templates.h"

namespace engine {

class RegistrationScope {
  public:
    RegistrationScope();
    ~RegistrationScope();
    RegistrationScope(const RegistrationScope&) = delete;
    RegistrationScope& operator=(const RegistrationScope&) = delete;

  private:
    std::map<std::string, TemplateBuilder, std::less<>> templates_;
    std::map<std::string, SceneBuilder, std::less<>> scenes_;
    std::uint64_t firstSceneListener_;
    std::uint64_t firstHook_;
};

}  // namespace engine
