/*
 * Supplies the battle steps that act on objects already in the scene: finding the camera, opening
 * popups over it, placing robots with their skill slots, and flying dropped items to the HUD. The
 * popup helpers start from mainCamera and fill their texts through setLabel, and a missing object
 * usually ends the step early instead of failing. A robot is made first by robotObject, then
 * handed to addSkillSlot, whose slot showPilotBuff can later decorate. PickupFlights keeps a list
 * of items in the air, and an item leaves that list before it is credited, either on landing or
 * through creditPending.
 */
#include "game/battle/battle_scene_flow.h"

#include <cmath>
#include <utility>

#include "backend/time.h"
#include "engine/audio/audio_source.h"
#include "engine/core/prefs.h"
#include "engine/core/templates.h"
#include "engine/platform/platform.h"
#include "engine/text/format.h"
#include "engine/ui/camera.h"
#include "engine/ui/sprite.h"
#include "game/battle/battle_paths.h"
#include "game/battle/stage_rules.h"
#include "game/core/manager/game_manager.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/widgets/cooling_btn.h"
#include "game/core/widgets/health_bar.h"
#include "game/core/widgets/toggle_btn.h"

namespace battle_scene {

namespace paths = battle_paths;

engine::GameObject* mainCamera() {
    engine::UICamera* cam = engine::UICamera::main();
    return cam ? &cam->gameObject() : nullptr;
}

// Falls back to the camera when it has no parent, so allSkeletons still has a tree to search.
engine::GameObject* uiRoot() {
    engine::GameObject* cam = mainCamera();
    if (!cam) return nullptr;
    engine::GameObject* parent = cam->parent();
    return parent ? parent : cam;
}

// A null root, an absent path or an object without a UILabel leaves everything unchanged, so
// callers can pass optional parts of a popup unchecked.
void setLabel(engine::GameObject* root, std::string_view path, const std::string& text) {
    if (!root) return;
    if (engine::GameObject* obj = root->find(path))
        if (auto* l = obj->getComponent<engine::UILabel>()) l->setText(text);
}

// Hands out Refs instead of raw pointers because the list outlives this call: darkZoom carries it
// through its tweens, and endDarkZoom tests each entry before using it.
std::vector<engine::Ref<engine::SkeletonAnimation>> allSkeletons() {
    std::vector<engine::Ref<engine::SkeletonAnimation>> out;
    if (engine::GameObject* root = uiRoot())
        for (engine::SkeletonAnimation* s :
             root->getComponentsInChildren<engine::SkeletonAnimation>())
            out.emplace_back(s);
    return out;
}

// The template is checked before copying, and the scale is set to 1 whatever the template had.
// Only the position is left as the copy brought it.
engine::GameObject* popupUnderCamera(std::string_view path, const std::string& name) {
    engine::GameObject* cam = mainCamera();
    if (!cam || !engine::Templates::has(path)) return nullptr;
    engine::GameObject* obj = engine::instantiate(path, cam);
    if (!obj) return nullptr;
    obj->setName(name);
    obj->transform().setLocalScale(1.0f);
    return obj;
}

// The music is paused before the dialog is made. Without a UIPopup component the dialog is still
// returned, but time keeps running and no callback is attached.
engine::GameObject* openPauseDialog(const std::string& text, std::function<void()> onYes) {
    if (GameManager* gm = GameManager::Instance())
        if (engine::AudioSource* music = gm->BgAudio.get()) music->pause();
    engine::GameObject* dialog = popupUnderCamera("Prefabs/Dialog", "Dialog");
    if (!dialog) return nullptr;
    setLabel(dialog, "Child/top_txt", "");
    setLabel(dialog, "Child/text", text);
    auto* popup = dialog->getComponent<UIPopup>();
    if (!popup) return dialog;
    popup->objectdestoy = true;
    popup->timePause();
    // The callback owns the moved onYes, so it stays valid after this function returns; an empty
    // function is accepted and does nothing.
    popup->OnYesCallback = [onYes = std::move(onYes)](engine::GameObject&) {
        if (onYes) onYes();
    };
    // Looks the manager up again when the dialog closes instead of keeping the pointer found at
    // opening.
    popup->OnCloseCallback = [](engine::GameObject&) {
        if (GameManager* m = GameManager::Instance())
            if (engine::AudioSource* music = m->BgAudio.get()) music->unPause();
    };
    // Copies the close handler, so it has to come after that handler is assigned.
    popup->OnNoCallback = popup->OnCloseCallback;
    return dialog;
}

// Unlike openPauseDialog, this touches neither the music nor the time. It does nothing when the
// popup cannot be made, and onYes is then dropped without running.
void openNoFuelPopup(const std::string& text, std::function<void()> onYes) {
    engine::GameObject* popupObj = popupUnderCamera(paths::kNoFuelTemplate, paths::kNoFuelPopup);
    if (!popupObj) return;
    // The battle has no shop to go to; its yes leads to the hub.
    if (engine::GameObject* shop = popupObj->find(paths::kChildShop)) shop->setActive(false);
    // With the shop button hidden, yes moves to x 0 to stand in the middle; its height stays as in
    // the template.
    if (engine::GameObject* yes = popupObj->find(paths::kChildYes))
        yes->transform().setLocalX(0.0f);
    setLabel(popupObj, paths::kChildText, text);
    if (auto* popup = popupObj->getComponent<UIPopup>()) {
        popup->objectdestoy = true;
        popup->OnYesCallback = [onYes = std::move(onYes)](engine::GameObject&) {
            if (onYes) onYes();
        };
    }
}

// With the prefab registered, the robot is a copy of it and may come back null; otherwise a bare
// object is created, which has no components from the prefab. The name is the prefix plus the key,
// so a key should be used once per layer if the robot is to be found by name.
engine::GameObject* robotObject(engine::GameObject& layer, const std::string& key, float scale) {
    engine::GameObject* robot = engine::Templates::has("Prefabs/Player")
                                    ? engine::instantiate("Prefabs/Player", &layer)
                                    : &engine::GameObject::create("Player", &layer);
    if (!robot) return nullptr;
    robot->setName(std::string(paths::kRobotPrefix) + key);
    robot->transform().setLocalScale(scale);
    robot->transform().setLocalPosition({});
    return robot;
}

// Copies the grid's own kSkill child, so that child has to exist before the first call. If it does
// not, the returned slot, button and bar are all null; button and bar can also be null on their
// own when the copy lacks those components.
SkillSlot addSkillSlot(engine::UIGrid& grid, const std::string& key, engine::GameObject& robot,
                       const std::string& atlas) {
    SkillSlot out;
    engine::GameObject* slotTemplate = grid.gameObject().find(paths::kSkill);
    engine::GameObject* slot =
        slotTemplate ? engine::Templates::instantiate(*slotTemplate, &grid.gameObject()) : nullptr;
    if (!slot) return out;
    out.slot = slot;
    slot->setName(std::string(paths::kSlotPrefix) + key);
    // The template is kept hidden, so the copy is switched on explicitly.
    slot->setActive(true);
    slot->transform().setLocalScale(1.0f);
    slot->transform().setLocalPosition({});
    out.button = slot->getComponentInChildren<CoolingBtn>(true);
    if (out.button) out.button->target = &robot;
    // Both the button picture and the one behind it take the same portrait: key "3" gives the
    // sprite "robot3". The atlas is set first, as the sprite name belongs to it.
    for (std::string_view pic : {paths::kSkillBtn.view(), paths::kBg.view()})
        if (engine::GameObject* o = slot->find(pic))
            if (auto* s = o->getComponent<engine::UISprite>()) {
                s->setAtlasName(atlas);
                s->setSpriteName("robot" + key);
            }
    if (engine::GameObject* hp = slot->find(paths::kHp)) out.bar = hp->getComponent<HealthBar>();
    if (engine::GameObject* buff = slot->find(paths::kBuff)) buff->setActive(false);
    return out;
}

// Expects a slot from addSkillSlot, where the icon starts hidden. A pilot of 0 or less, or one not
// in PilotExcels, returns before the icon is touched, so an icon shown earlier stays shown.
void showPilotBuff(engine::GameObject& slot, std::int32_t pilot, const GameManager& gm,
                   const std::string& atlas) {
    engine::GameObject* buff = slot.find(paths::kBuff);
    if (!buff || pilot <= 0) return;
    auto pit = gm.PilotExcels.find(std::to_string(pilot));
    if (pit == gm.PilotExcels.end()) return;
    const std::string& text = pit->second.buff;
    buff->setActive(true);
    if (auto* s = buff->getComponent<engine::UISprite>()) {
        s->setAtlasName(atlas);
        // Only the part before the first underscore picks the sprite: "a_10" gives "ui_buff_a".
        // Without an underscore find returns npos and substr keeps the whole text.
        s->setSpriteName("ui_buff_" + text.substr(0, text.find('_')));
    }
}

// playSpeed divides the times below, so it must be above zero. When the item cannot fly, credit
// runs before this returns; otherwise it runs from the move tween's completion.
void PickupFlights::launch(engine::GameObject* layer, engine::GameObject* icon,
                           const std::string& item, std::int32_t num, engine::Vec3 pos,
                           float playSpeed, Credit credit) {
    engine::GameObject* obj = nullptr;
    if (layer && engine::Templates::has("Prefabs/battle/addItem"))
        obj = engine::instantiate("Prefabs/battle/addItem", layer);
    if (!obj || !icon) {
        // Nothing to fly: the item still counts.
        if (obj) engine::destroy(*obj);
        credit(item, num);
        return;
    }
    obj->setName("addItem");
    obj->transform().setLocalScale(0.8f);
    obj->transform().setLocalPosition({pos.x, pos.y + 80.0f, pos.z});
    if (auto* pic = obj->getComponentInChildren<engine::UISprite>(true)) {
        if (auto* src = icon->getComponent<engine::UISprite>()) pic->setImage(src->image());
        pic->makePixelPerfect();
    }

    const float delaySecs = 0.2f / playSpeed;
    const engine::Vec3 from = obj->transform().position();
    const engine::Vec3 to = icon->transform().position();
    const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    // The straight distance sets the time, so far items take longer. For 720 units at speed 1 this
    // is 360, and the factor below makes it 1 second; at speed 2 it is half a second.
    const float duration = std::sqrt(dx * dx + dy * dy + dz * dz) * 0.5f / playSpeed;
    // World units are design pixels here; the flight is timed on the distance in units of
    // half the screen height, the scale the fly-in speed was tuned on.
    const float flight = duration * (2.0f / 720.0f);

    // Recorded before the tweens start, so creditPending can find the item from the first moment
    // of its flight.
    flights_.push_back({obj, item, num});
    engine::Ref<engine::Behaviour> owner(&owner_);
    engine::Ref<engine::GameObject> objRef(obj);
    engine::Ref<engine::GameObject> iconRef(icon);
    engine::tweens().scale(obj->transform(), 0.8f, delaySecs).setEase(engine::Ease::InCubic);
    // Shrinks over nine tenths of the flight, so the item has its final size shortly before it
    // lands.
    engine::tweens()
        .scale(obj->transform(), 0.48f, flight * 0.9f)
        .setDelay(delaySecs)
        .setEase(engine::Ease::InCubic);
    engine::tweens()
        .move(obj->transform(), to, flight)
        .setDelay(delaySecs)
        .setEase(engine::Ease::Linear)
        .onComplete(
            [this, owner, objRef, iconRef, item, num, delaySecs, credit = std::move(credit)] {
                // The flights live as long as their scene.
                engine::GameObject* o = objRef.get();
                // The owner is tested before flights_ is touched, because `this` is a plain
                // pointer that is valid only while the scene lives. A missing object means
                // creditPending already removed and credited the item, so it is not counted twice.
                if (!owner || !o) return;
                for (auto it = flights_.begin(); it != flights_.end(); ++it)
                    if (it->obj.get() == o) {
                        // Erasing invalidates the iterator, hence the break straight after it.
                        flights_.erase(it);
                        break;
                    }
                engine::destroy(*o);
                credit(item, num);
                if (engine::GameObject* img = iconRef.get()) {
                    // Stops a bounce still running from an earlier landing, so each arrival starts
                    // again from 1.1 instead of two scale tweens pulling at the icon.
                    engine::tweens().kill(*img);
                    img->transform().setLocalScale(1.1f);
                    engine::tweens()
                        .scale(img->transform(), 1.0f, delaySecs)
                        .setEase(engine::Ease::InCubic);
                }
            });
}

void PickupFlights::creditPending(const Credit& credit) {
    std::vector<Flight> flying;
    // Swapping empties flights_ before any credit runs, so a callback that launches or credits
    // again cannot disturb this loop, and a second call finds nothing to credit twice.
    flying.swap(flights_);
    for (Flight& f : flying) {
        if (engine::GameObject* o = f.obj.get()) engine::destroy(*o);
        credit(f.item, f.num);
    }
}

}  // namespace battle_scene
