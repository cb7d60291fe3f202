/*
 * Registers the engine's per-frame systems and one reset hook in a fixed order, each system being
 * a lambda that forwards to a static function.
 */
#include "engine/systems/systems.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/platform/platform.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/camera.h"
#include "engine/ui/input.h"

namespace engine {

void installSystems() {
    // A registration scope that closed since (a test world's) took the list back with it.
    static HookId first = 0;
    Engine& e = Engine::instance();
    // The first id stands for the whole list: while the engine still knows it, a repeated call
    // adds nothing; once it is gone, everything is registered again.
    if (first != 0 && e.hasSystem(first)) return;
    first = e.addSystem(Phase::Input, "platform services",
                        [] { Platform::update(Time::unscaledDeltaTime()); });
    e.addSystem(Phase::Input, "audio", [] { AudioSource::stepAll(); });
    e.addSystem(Phase::Input, "input", [] { Input::processFrame(); });
    e.addSystem(Phase::Skeletons, "skeletons", [] { SkeletonAnimation::stepAll(); });
    e.addSystem(Phase::Triggers, "trigger contacts", [] { Physics2D::runContacts(); });
    e.addResetHook([] {
        Input::reset();
        UICamera::resetState();
        Physics2D::resetContacts();
    });
}

}  // namespace engine
