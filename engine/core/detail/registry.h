#pragma once
// The registries behind Templates and Scenes, for RegistrationScope. Not for use outside
// engine/core.

#include <cstdint>
#include <map>
#include <string>

#include "engine/core/scene.h"
#include "engine/core/templates.h"

namespace engine::detail {

std::map<std::string, TemplateBuilder, std::less<>>& templateRegistry();
std::map<std::string, SceneBuilder, std::less<>>& sceneRegistry();
// The id the next scene-loaded listener gets; ids only grow.
std::uint64_t nextSceneListenerId();
// Removes the scene-loaded listeners with ids from `first` on.
void dropSceneListenersFrom(std::uint64_t first);

}  // namespace engine::detail
