#pragma once
// A skeletal one-shot effect (the bomb cut-in, the boss warning, the phone offer) that can slow
// or stop the game while it plays: below a slow time of 1 the engine, the tweens and every
// skeleton under the UI root run at that rate until the effect ends, when the effect removes or
// hides its object.

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/skeleton/skeleton_animation.h"

class SkeletonAniDone : public engine::Behaviour {
  public:
    // ---- fields, in declaration order -----------------------------------------------------
    // Remove the object at the end (else hide it).
    bool skeleton_destroy = false;
    float slowtime = 0.0f;
    // The skeletons this effect slowed.
    std::vector<engine::Ref<engine::SkeletonAnimation>> allSkeletons;
    // Its own skeleton.
    engine::Ref<engine::SkeletonAnimation> skeleton;

    // Plays the effect: `animationName` on track 0 with `loop` at `skeletonTimeScale`, the game
    // slowed to `slowtime` (0 stops it) when that is below 1.
    void SkeletonAniDoneSetAnimation(const std::string& animationName, bool loop, float slowtime,
                                     float skeletonTimeScale);

    void onDisable() override;

    // The UI root: the object that holds the main camera (the first UI root without one).
    static engine::GameObject* uiRoot();

  private:
    void finish(bool hide);
    // Time, tweens and the slowed skeletons back to speed (when this run slowed them).
    void restoreTime();

    bool playing_ = false;
    float skeletonTimeScale_ = 1.0f;
};
