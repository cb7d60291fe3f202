#pragma once
// The HUD handlers the battle scenes share (the campaign, the duel, the raid and the defense):
// the pause button's dialog, the speed toggle with its video offer for the top speed, and the
// save of the player's records. A scene holds one of each as a member and forwards its
// handlers ("pauseClick", "TimeClick", "videoClick") to it.

#include <cstddef>
#include <functional>
#include <string>

#include "engine/core/object.h"
#include "engine/core/ref.h"

class GameManager;
class RobotUnit;
class ToggleBtn;

namespace battle_scene {

// Saves the player's record "userData" (nothing without a manager).
void saveUserData();
void saveUserData(GameManager& gm);

// The auto toggle: the leader plays by itself (its skills and items too) when `on`, else
// waits for the player's taps.
void setLeaderAuto(RobotUnit& leader, bool on);
// The auto toggle's state (0 off) is kept for the next battle ("autoOn") and the units hear
// "updateTimeBuf".
void keepAutoChoice(int state);

// The pause dialog of a battle, one at a time: a second would stack, and closing either would
// let the game run under the other.
class PauseDialog {
  public:
    // Opens the dialog showing `text` unless one is open already; its yes runs `onYes`.
    void open(const std::string& text, std::function<void()> onYes);
    // The dialog opened here that is still open, or null.
    engine::GameObject* current() const;

  private:
    engine::Ref<engine::GameObject> dialog_;
};

// The playing speed of the campaign and the defense: how many levels the passes held offer,
// the level played at, the speed toggle and its video offer for the top speed ("RewardDialog",
// whose button is "videoClick"). `apply` runs with each new level the player picks or wins.
class PlayingSpeed {
  public:
    using Apply = std::function<void(int level)>;

    // At the scene's start: the video loads and its completion, while `scene` (which holds
    // this) lives, grants the top speed; the levels offered are read onto `toggle` (the stored
    // level lowered into them). Returns the level to play at.
    int start(engine::Behaviour& scene, ToggleBtn* toggle, engine::GameObject* offer, Apply apply);
    // A tap on the toggle: with one level offered the toggle goes back and the offer opens
    // (time stops); else the toggle's level is stored and applied.
    void click();
    // The offer's button: shows the video when it is ready, else loads it.
    static void videoClick();
    // The video was watched: with the offer open, it closes, the watch counts in today's
    // tally and all four levels are offered at the top one (applied, not stored).
    void videoWatched();
    // The scene ends: the video's completion no longer reaches it.
    void stop();

    int levelCount() const { return count_; }
    int level() const { return level_; }

  private:
    engine::Ref<ToggleBtn> toggle_;
    engine::Ref<engine::GameObject> offer_;
    Apply apply_;
    int count_ = 1;
    int level_ = 0;
    std::size_t subscription_ = 0;
};

}  // namespace battle_scene
