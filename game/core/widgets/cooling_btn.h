#pragma once
// The round action button of the battle screens (a robot's skill, the booster, the shield, the
// bomb): a press sends `message` to `target` and starts a cooldown during which a radial fill
// grows from empty to full and a label counts the seconds left. The battle units drive it:
// they start, clear or force the cooldown, disable it and pass the play speed.

#include <cstdint>
#include <map>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/physics/collider.h"
#include "engine/ui/events.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"

class CoolingBtn : public engine::Behaviour, public engine::UIEventHandler {
  public:
    // ---- fields, in declaration order -----------------------------------------------------
    // Receiver of `message` and `coolDone`.
    engine::Ref<engine::GameObject> target;
    // The radial fill (0..1); 1 means ready.
    engine::Ref<engine::UISprite> progress;
    // The dark cover over the icon (the child "cover" unless set).
    engine::Ref<engine::UISprite> cover;
    // The seconds left; may be absent.
    engine::Ref<engine::UILabel> cooltimeLabel;
    // The button's own sound, "Sounds/" + soundfile.
    engine::AudioClipRef btn_sound;
    std::string soundfile;
    bool Disabled = false;
    // The first box collider on the object or its children.
    engine::Ref<engine::BoxCollider2D> boxcollider;
    // Called on `target` when the button fires.
    std::string message;
    // Called on `target` by OnFinished.
    std::string coolDone;
    // The drag-out handler runs (duration - 0.1) s after a release.
    float duration = 0.0f;
    // A full cooldown at speed 1.
    float cooltime = 10.0f;
    // Cooldown time elapsed, scaled by `speed`.
    float passedTime = 0.0f;
    // Recolour the fill when a cooldown is cleared or finished.
    bool ChangeProgressColor = true;
    engine::Color changedColor = {219.0f / 255.0f, 51.0f / 255.0f, 17.0f / 255.0f, 1.0f};
    std::map<std::string, std::string> cost;
    bool engineButton = false;
    bool soundOn = true;
    // The finger is down on the button.
    bool Btn_preessed = false;
    // Period of the cooldown tick.
    float updateTime = 0.1f;
    // Factor on each tick's progress.
    float speed = 1.0f;

    void setDisable(bool disble);
    // (Re)starts the cooldown part-way, at `fillAmount`.
    void coolDown(float fillAmount);
    // The fill is full.
    bool canClick() const;
    // Fires the button from code, as a press would, when ready, shown and enabled.
    void ForceBtnClick();
    // Ends any cooldown at once.
    void clearCooldown();
    void SetSpeed(float speed);
    // Starts a full cooldown and sends the message.
    void sendEvent();
    // The cooldown tick (a repeating call by name every `updateTime` seconds of game time).
    void updateCooltime();
    // The end-of-cooldown handler, reachable by name.
    void OnFinished();

    // ---- input ----------------------------------------------------------------------------
    void onPress(bool isDown) override;
    void onDrag(engine::Vec2 delta) override;
    void onDragOut(engine::GameObject& dragged) override;
    void OnDragOut();

    void awake() override;

  private:
    float fill() const;
    void setFill(float f);
    void startTick();
    void stopTick();
    void playSound();
    void sendMessageOnly();
    // Writes the seconds left ("{0:F1}") when the tenth shown changes.
    void showSecondsLeft(float seconds);

    // The tenths last written to the label (-1: none, or written by the formatter) and the
    // text written, so a tick that shows the same tenth writes nothing.
    std::int64_t shownTenths_ = -1;
    std::string shownText_;
};
