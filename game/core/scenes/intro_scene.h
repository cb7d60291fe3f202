#pragma once
// The opening story: ten narration lines typed letter by letter over five animated
// backgrounds, with typing and effect sounds. It plays while the stored preference
// "introdone" is 0 or less; at its end, or when skipped, "introdone" becomes 1 and the hub
// ("Lobby") opens.
//
// Two kinds of timer drive it, each a tween of an object's local z to 0 whose completion is
// the timed action: step timers on the background object and sound timers on the narration
// label. Killing the tweens of one of the two objects cancels that kind.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/skeleton/skeleton_data.h"
#include "game/core/manager/ui_popup.h"

namespace engine {
class SkeletonAnimation;
class UILabel;
class TypewriterEffect;
}  // namespace engine

class IntroScene : public engine::Behaviour {
  public:
    // ---- fields, in declaration order -----------------------------------------------------
    // The touch ripple effect.
    engine::Ref<engine::GameObject> ripple;
    // The animated background.
    engine::Ref<engine::SkeletonAnimation> skeletonBg;
    // The five backgrounds in story order ("intro1" .. "intro5"); the scene opens on the first.
    std::vector<engine::SkeletonDataRef> Bgs;
    // The narration label and its typewriter.
    engine::Ref<engine::UILabel> naration;
    engine::Ref<engine::TypewriterEffect> writerEffect;
    // The line shown; -1 before the first.
    std::int32_t textCount = -1;
    // The narration lines, shown through GameManager::getString.
    std::array<std::string, 10> introTexts;

    IntroScene();

    // Shows the next line and schedules what follows it.
    void nextText();
    // Moves to the next background; `g` is the pressed control, null when a timer calls.
    void nextAni(engine::GameObject* g);
    // Ends the story at once.
    void skipClick(engine::GameObject* g);

    void awake() override;
    void start() override;
    void update() override;

    // Typing rate in characters per second for a language code.
    static int typingRate(std::int32_t language);
    // Place in the story (0..4) of the background now shown, told by its data file
    // ("intro1" .. "intro5"), or -1 for any other data.
    int shownBackground() const;

  private:
    enum class Step { NextText, NextAni };
    void stepTimer(float seconds, Step step);
    void soundTimer(float seconds, const char* clip);
    void cancelStepTimers();
    void cancelSoundTimers();
    void finishTyping();
    void restartTyping();
    void showBackground(int index);
    void finishStory();

    SceneBackKey backKey_;
};

// The scene's name.
inline constexpr const char* kIntroSceneName = "Intro";
