#pragma once
// Small components that screen templates and effects carry to animate themselves: slide-in and
// pop-in motions each time the object is shown, a spinning object, self-removal after a delay,
// a sound on show and a camera shake.

#include <cstdint>
#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"

// When shown, jumps 1440 units to the side and slides back along x.
class MoveLeft : public engine::Behaviour {
  public:
    // From the right (true) or from the left.
    bool moveleft = true;
    float sec = 0.3f;

    void onEnable() override;
};

// When shown, jumps 800 units up or down and drops back along y.
class MovePopUp : public engine::Behaviour {
  public:
    // From above (true) or from below.
    bool movedown = true;
    float sec = 0.2f;

    void onEnable() override;
};

// When shown, starts at (xscale, yscale, 1) and springs to full size.
class ScaleObject : public engine::Behaviour {
  public:
    float xscale = 0.7f;
    float yscale = 0.7f;
    float seconds = 0.18f;

    void onEnable() override;
};

// Spins the object about the view axis: each 0.003 s loop of a tween timer turns it by
// -0.01 × speed × direction degrees (the defaults turn it clockwise).
class Rotator : public engine::Behaviour {
  public:
    std::int32_t direction = 1;
    std::int32_t speed = 100;

    void start() override;
};

// When shown, removes its object after `time` seconds of game time.
class Destory : public engine::Behaviour {
  public:
    float time = 1.0f;

    void onEnable() override;
};

// When shown, plays "Sounds/" + soundfile as an effect.
class SoundPlayOnce : public engine::Behaviour {
  public:
    std::string soundfile;

    void onEnable() override;
};

// Shakes an object (its own by default) while `shake` seconds are left; the scene sets `shake`
// to start one.
class CameraShake : public engine::Behaviour {
  public:
    // The object whose transform shakes.
    engine::Ref<engine::GameObject> camTransform;
    // Seconds of shaking left.
    float shake = 0.0f;
    float shakeAmount = 0.7f;
    float decreaseFactor = 1.0f;
    engine::Vec3 originalPos;

    void awake() override;
    void onEnable() override;
    void update() override;
};
