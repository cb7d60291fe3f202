#pragma once
// A frame-by-frame sprite animation: the sprite widget on the same object shows `frames` one
// after the other, `framerate` seconds each, once, in a loop or back and forth.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/ui/atlas.h"
#include "engine/ui/sprite.h"

class SpriteAni : public engine::Behaviour {
  public:
    using AniFinished = std::function<void(engine::GameObject&)>;

    // ---- fields, in declaration order -----------------------------------------------------
    bool loop = false;
    // Remove the object when a one-shot run ends.
    bool destoryAfterAni = true;
    // Hide the object (and rewind) when a one-shot run ends and it is not removed.
    bool InVisibleAfterAni = false;
    // Play back and forth (with loop).
    bool IsPingPong = false;
    bool m_isPingPongReverse = false;
    // Seconds per frame.
    float framerate = 0.1f;
    std::vector<engine::SpriteImage> frames;
    // Run with the object when a one-shot run ends.
    AniFinished OnAniFinishedCallback;
    engine::Ref<engine::UISprite> mUiSprite;
    std::int32_t mIndex = 0;
    float mDelta = 0.0f;
    bool updatedone = false;
    bool startAni = true;

    void start() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

  private:
    void showFrame(std::int32_t index);
};
