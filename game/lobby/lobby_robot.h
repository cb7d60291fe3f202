#pragma once
// A robot of the player's team wandering over the hub's ground: it idles, punches or kicks in
// place (the attacks alternate, punch first) or walks to a random spot; robots lower on the
// screen are drawn in front; a riding pilot sits on its back. Pressing it swells it like a
// button, and a tap opens the robot screen on it.

#include <cstdint>
#include <string>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/tween.h"
#include "engine/ui/events.h"

namespace engine {
class SkeletonAnimation;
class TrackEntry;
}  // namespace engine

class LobbyScene;

class LobbyRobot : public engine::Behaviour, public engine::UIEventHandler {
  public:
    // ---- fields, in declaration order -----------------------------------------------------
    engine::Ref<LobbyScene> lobbyScene;
    engine::Ref<engine::SkeletonAnimation> skeletonRobot;
    engine::Ref<engine::SkeletonAnimation> pilotSkeleton;
    std::int32_t type = 0;
    std::string key;
    float scalerate = 1.2f;
    float duration = 0.1f;
    bool kick = false;
    float playspeed = 1.0f;

    void SetAnimation(const std::string& name, bool loop);
    void DoMove();
    void setDrawOrder();
    // The sorting order of a robot standing at local height y.
    static int drawOrderAt(float y);

    void awake() override;
    void start() override;
    void onDestroy() override;
    void onPress(bool pressed) override;
    void onDragOut(engine::GameObject& dragged) override;
    void onClick() override;

  private:
    void onAnimationComplete(engine::TrackEntry& entry);
    std::size_t completeSubscription_ = 0;
    engine::Tween walk_;  // the walk under way, if any
};
