#pragma once
// Pieces the press, cooldown and toggle widgets share: the message to a target, the click
// sound and the short block after an accepted click.

#include <string_view>

#include "engine/core/object.h"
#include "engine/core/ref.h"

namespace widgets {

// Calls the handler `message` on every component of `target` with `sender` as the argument;
// nothing when there is no target (a target without that handler is no error either).
void sendToTarget(engine::GameObject* target, std::string_view message, engine::GameObject& sender);

// The click sound of the game manager ("Sounds/button").
void playButtonSound();

// Seconds an accepted click blocks the next one.
inline constexpr float kClickBlockSeconds = 0.2f;

// Sets `stopClick` and clears it kClickBlockSeconds later. The block runs on real time, so a
// button in a popup that froze the game takes a second click too; it is also released by
// clickBlocked once its time is over, should anything have killed the timer meanwhile.
class ClickBlock {
  public:
    void start(engine::Behaviour& owner, bool& stopClick);
    // Whether a click now is blocked; clears a block whose time is over.
    bool blocked(bool& stopClick) const;

  private:
    float startedAt_ = 0.0f;
};

// The next wait of a long-press chain after a repeat `held` seconds into the press.
float longPressNextDelay(float held);

}  // namespace widgets
