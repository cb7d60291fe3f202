#pragma once
// The engine's own systems, built from one fixed list (systems.cpp) so that the order of the
// systems within a phase never depends on which component happened to be made first:
//
//   Input       "platform services" (sign-in, store and video events), "audio" (the sources'
//               clocks), "input" (pointer, key and text events, the UI hit test)
//   Skeletons   "skeletons" (animation clocks, events, completions)
//   Triggers    "trigger contacts"
//   Draw        "display" (added by a display when it is attached; see render/display.h)
//
// Within a phase the engine's own work of that phase runs first, then these systems in the
// order above, then any system added later through Engine::addSystem, in the order added.
// Every part of the kit installs the whole list the first time it is used; installing again
// does nothing while the list is in place (a test world's registration scope takes it back
// when it was installed inside it). The reset hooks of the kit (input state, UI cameras, trigger
// contacts) are installed with the list.

namespace engine {

void installSystems();

}  // namespace engine
