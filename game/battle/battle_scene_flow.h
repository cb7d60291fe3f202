#pragma once
// Steps the battle scenes' controllers share (the campaign, the duel, the raid and the
// defense): finding the main camera and the UI root, copying a popup under the camera, the
// pause dialog and the no-fuel popup (the HUD handlers are in battle_hud.h), a robot's object and
// its skill slot, the dark zoom at the last death of a side, and the flight of a dropped item to
// its HUD counter.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/tween.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"

class CoolingBtn;
class GameManager;
class HealthBar;
class ToggleBtn;

namespace battle_scene {

// The main UI camera's object, or null.
engine::GameObject* mainCamera();
// The main camera's parent (the UI root), or the camera itself, or null.
engine::GameObject* uiRoot();
// Sets the text of the label at `path` under `root`, when there is one.
void setLabel(engine::GameObject* root, std::string_view path, const std::string& text);
// Every skeletal animation under the UI root.
std::vector<engine::Ref<engine::SkeletonAnimation>> allSkeletons();
// A popup copied from a template under the main camera, keeping the template's position; null
// without the camera or the template.
engine::GameObject* popupUnderCamera(std::string_view path, const std::string& name);

// The pause dialog "Dialog" under the main camera, showing `text`: the music pauses, time
// stops while it is open, its yes runs `onYes` and its no and close let the music go on.
// Returns the dialog (null when there is none to open).
engine::GameObject* openPauseDialog(const std::string& text, std::function<void()> onYes);

// The no-fuel popup over a battle: no shop button, its yes in the middle runs `onYes`.
void openNoFuelPopup(const std::string& text, std::function<void()> onYes);

// A robot's object "char{key}" under `layer` (from "Prefabs/Player" when it is there), at the
// layer's origin in the given scale; null when the copy fails.
engine::GameObject* robotObject(engine::GameObject& layer, const std::string& key,
                                float scale = 1.0f);

// A robot's slot "skill{key}" in the skill grid, copied from the grid's hidden "Skill": its
// button reaches `robot`, its pictures show the robot's portrait of `atlas`, the buff icon is
// hidden. Null parts when the grid has no slot to copy.
struct SkillSlot {
    engine::GameObject* slot = nullptr;
    CoolingBtn* button = nullptr;
    HealthBar* bar = nullptr;
};
SkillSlot addSkillSlot(engine::UIGrid& grid, const std::string& key, engine::GameObject& robot,
                       const std::string& atlas);
// Shows the buff icon of the robot's pilot (none for no pilot or an unknown one).
void showPilotBuff(engine::GameObject& slot, std::int32_t pilot, const GameManager& gm,
                   const std::string& atlas);

// The dark zoom at the last death of a side: the cut-in and the skill bar hide, the background
// goes black, the field zooms in towards `camPos.x` and back out, then `scene`'s
// DeleteBGBlackEffect runs with every skeleton that was there. `Scene` holds GameChild,
// skillRobotName, skillGrid, bgSkeleton and playSpeed (read again when the zoom turns back).
template <class Scene>
void darkZoom(Scene& scene, engine::Vec3 camPos);
// Undoes the dark zoom: the field's scale, the camera, the cut-in, the skill bar, the
// background's colour and time; every skeleton of `all` takes the scene's playing speed.
template <class Scene>
void endDarkZoom(Scene& scene, const std::vector<engine::Ref<engine::SkeletonAnimation>>& all);

// Items dropped on the field flying to their HUD counter; each is credited when it arrives, or
// at once when nothing can fly, and those still flying when the scene is left are credited by
// creditPending. `owner` is the scene: a flight that lands after it has gone does nothing.
class PickupFlights {
  public:
    using Credit = std::function<void(const std::string& item, std::int32_t num)>;
    explicit PickupFlights(engine::Behaviour& owner) : owner_(owner) {}

    // Sends a copy of "Prefabs/battle/addItem" under `layer` from `pos` (80 higher) to `icon`,
    // showing the icon's picture; `credit` runs on arrival and the icon bounces.
    void launch(engine::GameObject* layer, engine::GameObject* icon, const std::string& item,
                std::int32_t num, engine::Vec3 pos, float playSpeed, Credit credit);
    // Removes every pickup still flying and credits it.
    void creditPending(const Credit& credit);

  private:
    struct Flight {
        engine::Ref<engine::GameObject> obj;
        std::string item;
        std::int32_t num = 0;
    };
    engine::Behaviour& owner_;
    std::vector<Flight> flights_;
};

// ---- the templates' bodies -----------------------------------------------------------------

namespace detail {
inline void setActive(engine::GameObject* obj, bool on) {
    if (obj) obj->setActive(on);
}
template <class Ref>
engine::GameObject* parentOf(const Ref& widget) {
    return widget ? widget->gameObject().parent() : nullptr;
}
}  // namespace detail

template <class Scene>
void darkZoom(Scene& scene, engine::Vec3 camPos) {
    detail::setActive(detail::parentOf(scene.skillRobotName), false);
    engine::GameObject* cam = mainCamera();
    if (cam) {
        engine::tweens().kill(*cam);
        cam->transform().setLocalPosition({});
    }
    detail::setActive(detail::parentOf(scene.skillGrid), false);
    if (scene.bgSkeleton) scene.bgSkeleton->setColor(engine::Color{0, 0, 0, 1});
    auto all = allSkeletons();
    const float fadetime = engine::tweens().timeScale() * 0.4f / scene.playSpeed;
    if (!cam || !scene.GameChild) {
        scene.DeleteBGBlackEffect(all);
        return;
    }
    engine::Ref<Scene> self(&scene);
    engine::Ref<engine::GameObject> camRef(cam);
    engine::tweens().moveLocalX(cam->transform(), camPos.x, fadetime);
    engine::tweens()
        .scale(scene.GameChild->transform(), 1.12f, fadetime)
        .setEase(engine::Ease::OutQuad)
        .onComplete([self, camRef, all, fadetime] {
            Scene* s = self.get();
            if (!s || !s->GameChild) return;
            const float wait = engine::tweens().timeScale() / s->playSpeed;
            if (engine::GameObject* c = camRef.get())
                engine::tweens().moveLocalX(c->transform(), 0.0f, fadetime).setDelay(wait);
            engine::tweens()
                .scale(s->GameChild->transform(), 1.0f, fadetime)
                .setDelay(wait)
                .setEase(engine::Ease::OutQuad)
                .onComplete([self, all] {
                    if (self) self->DeleteBGBlackEffect(all);
                });
        });
}

template <class Scene>
void endDarkZoom(Scene& scene, const std::vector<engine::Ref<engine::SkeletonAnimation>>& all) {
    if (scene.GameChild) scene.GameChild->transform().setLocalScale(1.0f);
    if (engine::GameObject* cam = mainCamera()) cam->transform().setLocalPosition({});
    detail::setActive(detail::parentOf(scene.skillRobotName), false);
    detail::setActive(detail::parentOf(scene.skillGrid), true);
    if (scene.bgSkeleton) scene.bgSkeleton->setColor(engine::Color::white());
    engine::tweens().setTimeScale(1.0f);
    engine::Time::setTimeScale(1.0f);
    for (const auto& s : all)
        if (s) s->timeScale = scene.playSpeed;
}

}  // namespace battle_scene
