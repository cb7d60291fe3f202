// Items dropped by enemies fly to their HUD counter and are credited when they arrive.

#include <cmath>

#include "engine/core/templates.h"
#include "engine/core/tween.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "game/battle/game_scene.h"
#include "game/core/manager/game_manager.h"

namespace {

// The value the counter of an item shows after a credit, or -1 for an unknown item.
std::int64_t credit(UserData& u, const std::string& item, std::int32_t num) {
    if (item == "i_booster") return u.booster += num;
    if (item == "i_shield") return u.shield += num;
    if (item == "i_fuel") return u.fuel += num;
    if (item == "i_bomb") return u.bomb += num;
    if (item == "i_bolt") {
        u.bolts += num;
        return u.bolt += num;
    }
    return -1;
}

}  // namespace

void GameScene::creditItem(const std::string& item, std::int32_t num) {
    if (auto it = rootList.find(item); it != rootList.end())
        it->second += num;
    else
        rootList.insert_or_assign(item, num);
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    const std::int64_t shown = credit(gm->userData, item, num);
    engine::UILabel* label = item == "i_booster"  ? boosterNum.get()
                             : item == "i_shield" ? shieldNum.get()
                             : item == "i_bolt"   ? boltNum.get()
                             : item == "i_bomb"   ? bombNum.get()
                             : item == "i_fuel"   ? fuelNum.get()
                                                  : nullptr;
    if (label && shown >= 0) label->setText(std::to_string(shown));
}

void GameScene::getItem(const std::string& item, std::int32_t num, engine::Vec3 pos) {
    engine::UILabel* label = item == "i_booster"  ? boosterNum.get()
                             : item == "i_shield" ? shieldNum.get()
                             : item == "i_bolt"   ? boltNum.get()
                             : item == "i_bomb"   ? bombNum.get()
                             : item == "i_fuel"   ? fuelNum.get()
                                                  : nullptr;
    engine::GameObject* image = label ? label->gameObject().parent() : nullptr;
    engine::GameObject* obj = nullptr;
    if (ArrowLayer && engine::Templates::has("Prefabs/battle/addItem"))
        obj = engine::instantiate("Prefabs/battle/addItem", ArrowLayer.get());
    if (!obj || !image) {
        // Nothing to fly: the item still counts.
        if (obj) engine::destroy(*obj);
        creditItem(item, num);
        return;
    }
    obj->setName("addItem");
    obj->transform().setLocalScale(0.8f);
    obj->transform().setLocalPosition({pos.x, pos.y + 80.0f, pos.z});
    if (auto* pic = obj->getComponentInChildren<engine::UISprite>(true)) {
        if (auto* src = image->getComponent<engine::UISprite>()) pic->setImage(src->image());
        pic->makePixelPerfect();
    }

    const float delaySecs = 0.2f / playSpeed;
    const engine::Vec3 from = obj->transform().position();
    const engine::Vec3 to = image->transform().position();
    const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    const float duration = std::sqrt(dx * dx + dy * dy + dz * dz) * 0.5f / playSpeed;
    // World units are design pixels here; the flight is timed on the distance in units of
    // half the screen height, the scale the fly-in speed was tuned on.
    const float flight = duration * (2.0f / 720.0f);

    pickups_.push_back({obj, item, num});
    engine::Ref<GameScene> self(this);
    engine::Ref<engine::GameObject> objRef(obj);
    engine::Ref<engine::GameObject> imageRef(image);
    engine::tweens().scale(obj->transform(), 0.8f, delaySecs).setEase(engine::Ease::InCubic);
    engine::tweens()
        .scale(obj->transform(), 0.48f, flight * 0.9f)
        .setDelay(delaySecs)
        .setEase(engine::Ease::InCubic);
    engine::tweens()
        .move(obj->transform(), to, flight)
        .setDelay(delaySecs)
        .setEase(engine::Ease::Linear)
        .onComplete([self, objRef, imageRef, item, num, delaySecs] {
            GameScene* s = self.get();
            engine::GameObject* o = objRef.get();
            if (!s || !o) return;
            for (auto it = s->pickups_.begin(); it != s->pickups_.end(); ++it)
                if (it->obj.get() == o) {
                    s->pickups_.erase(it);
                    break;
                }
            engine::destroy(*o);
            s->creditItem(item, num);
            if (engine::GameObject* img = imageRef.get()) {
                engine::tweens().kill(*img);
                img->transform().setLocalScale(1.1f);
                engine::tweens()
                    .scale(img->transform(), 1.0f, delaySecs)
                    .setEase(engine::Ease::InCubic);
            }
        });
}

void GameScene::creditPendingPickups() {
    std::vector<Pickup> flying;
    flying.swap(pickups_);
    for (Pickup& p : flying) {
        if (engine::GameObject* o = p.obj.get()) engine::destroy(*o);
        creditItem(p.item, p.num);
    }
}
