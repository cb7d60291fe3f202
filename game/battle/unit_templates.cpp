#include "game/battle/unit_templates.h"

#include <string>

#include "engine/core/object.h"
#include "engine/core/templates.h"
#include "engine/physics/collider.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"
#include "game/battle/arrow.h"
#include "game/battle/robot_unit.h"
#include "game/core/scenes/scene_parts.h"
#include "game/core/widgets/health_bar.h"

using engine::GameObject;

namespace {

// Robot and pilot keys of the packaged tables (bodies and portraits exist for each).
constexpr int kRobots = 30;
constexpr int kPilots = 15;

engine::SkeletonAnimation& skeleton(GameObject& obj, const std::string& data, const char* start,
                                    bool loop) {
    auto& sk = obj.addComponent<engine::SkeletonAnimation>(data);
    sk.startingAnimation = start;
    sk.loop = loop;
    return sk;
}

void buildPlayer(GameObject& root) {
    root.addComponent<engine::UIPanel>();
    // A robot is hit by shots only; it stays a tap target for its drag.
    root.setLayer(engine::Layers::Units);
    auto& c = root.addComponent<engine::CircleCollider2D>(36.0f);
    c.setTrigger(true);
    c.setContactMask(engine::Layers::bit(engine::Layers::Projectiles));
    c.setOffset({0.0f, 45.0f});
    GameObject& booster = GameObject::create("booster", &root);
    booster.transform().setLocalPosition({-30.0f, 20.0f, 0.0f});
    skeleton(booster, "booster_fx", "animation", true);
    booster.setActive(false);
    GameObject& shield = GameObject::create("sheild", &root);
    shield.transform().setLocalPosition({0.0f, -5.0f, 0.0f});
    skeleton(shield, "shield_fx", "animation", true);
    shield.setActive(false);
}

// A small health gauge over a robot's body in battle, above its pilot: it shows the health of
// the robot unit the body belongs to and only draws; a unit with a bar of its own ("hp"), a
// dead one and a body outside a battle (the hub, the screens' figures) show none.
class BodyHealthGauge : public engine::Behaviour {
  public:
    engine::Ref<engine::GameObject> bar;
    engine::Ref<engine::UISprite> fore;

    void lateUpdate() override {
        GameObject* b = bar.get();
        if (!b) return;
        const RobotUnit* unit = owner();
        const bool show = unit && !unit->dead && unit->MaxHealth > 0.0f && !ownBar(*unit);
        if (b->activeSelf() != show) b->setActive(show);
        if (show && fore)
            fore->setFillAmount(static_cast<float>(unit->curHealth / unit->MaxHealth));
    }

  private:
    // The robot unit at or above the body's parent, looked up again only when the body moved
    // to another parent or the unit went (the lookup casts every component on the way up).
    engine::Ref<RobotUnit> unit_;
    const GameObject* unitParent_ = nullptr;

    const RobotUnit* owner() {
        const GameObject* parent = gameObject().parent();
        if (!parent) return nullptr;
        if (parent != unitParent_ || !unit_) {
            unit_ = engine::Ref<RobotUnit>(parent->getComponentInParent<RobotUnit>());
            unitParent_ = unit_ ? parent : nullptr;
        }
        return unit_.get();
    }

    // The unit's own bar, a child "hp": the one found last answers while it lives, stays on
    // the unit and keeps its name; the children are searched again otherwise.
    engine::Ref<GameObject> ownBar_;

    bool ownBar(const RobotUnit& unit) {
        const GameObject& u = unit.gameObject();
        if (const GameObject* hp = ownBar_.get(); hp && hp->parent() == &u && hp->name() == "hp")
            return true;
        GameObject* found = u.find("hp");
        ownBar_ = found;
        return found != nullptr;
    }
};

void buildBody(GameObject& root, int key) {
    skeleton(root, "char" + std::to_string(key), "idle", true);
    root.addComponent<engine::BoxCollider2D>(engine::Vec2{70.0f, 100.0f});
    GameObject& lv = GameObject::create("lv", &root);
    lv.transform().setLocalPosition({0.0f, 100.0f, 0.0f});
    GameObject& gauge = GameObject::create("gauge", &root);
    gauge.transform().setLocalPosition({0.0f, 122.0f, 0.0f});
    scene_parts::sprite(gauge, "bg", "bar_bg", 64, 10, 30);
    engine::UISprite& fore = scene_parts::sprite(gauge, "fore", "bar_green", 60, 6, 31);
    fore.setType(engine::UISprite::Type::Filled);
    fore.setFillDirection(engine::UISprite::FillDirection::Horizontal);
    gauge.setActive(false);
    auto& g = root.addComponent<BodyHealthGauge>();
    g.bar = &gauge;
    g.fore = &fore;
}

// A pilot is placed high over its robot's head marker (the battle 102 above it, the hub 88);
// its figure hangs below that anchor so that it sits in the seat on the robot's back.
constexpr float kPilotSeatDrop = -132.0f;

void buildPortrait(GameObject& root, int key) {
    GameObject& figure = GameObject::create("figure", &root);
    figure.transform().setLocalPosition({0.0f, kPilotSeatDrop, 0.0f});
    skeleton(figure, "pilot" + std::to_string(key), "battle", true);
}

void buildMarker(GameObject& root) {
    skeleton(root, "me_marker", "idle", true);
    root.transform().setLocalRotationZ(-90.0f);
}

// A unit's own health bar (the defense's robots): a background, the trailing and front layers
// and the number, drawn above the unit's body.
void buildHealthBar(GameObject& root) {
    engine::UISprite& bg = scene_parts::sprite(root, "bg", "bar_bg", 96, 14, 30);
    (void)bg;
    engine::UISprite& middle = scene_parts::sprite(root, "middle", "bar_middle", 92, 10, 31);
    middle.setType(engine::UISprite::Type::Filled);
    middle.setFillDirection(engine::UISprite::FillDirection::Horizontal);
    engine::UISprite& fore = scene_parts::sprite(root, "fore", "bar_green", 92, 10, 32);
    fore.setType(engine::UISprite::Type::Filled);
    fore.setFillDirection(engine::UISprite::FillDirection::Horizontal);
    engine::UILabel& num = scene_parts::label(root, "text", "", 20, 33, {}, false);
    auto& bar = root.addComponent<HealthBar>();
    bar.Fore = &fore;
    bar.Middle = &middle;
    bar.hpText = &num;
}

std::string shotLook(std::string_view type) {
    for (std::string_view kind : {"missile", "arrow", "bullet", "laser", "bomb"})
        if (type.find(kind) != std::string_view::npos) return "shot_" + std::string(kind);
    return "shot_missile";
}

void buildProjectile(GameObject& root, std::string_view type) {
    skeleton(root, shotLook(type), "idle", true);
    root.addComponent<Arrow>();
    float radius = 10.0f;
    if (type.find("laser") != std::string_view::npos) radius = 18.0f;
    if (type == "bomb") radius = 24.0f;
    // A shot never takes a tap, never meets another shot and is checked along its whole way,
    // so a fast one crossing a unit within one frame still hits it.
    root.setLayer(engine::Layers::Projectiles);
    auto& c = root.addComponent<engine::CircleCollider2D>(radius);
    c.setTrigger(true);
    c.setContactMask(engine::Layers::All & ~engine::Layers::bit(engine::Layers::Projectiles));
    c.setFast(true);
}

}  // namespace

void registerUnitTemplates() {
    engine::Templates::add("Prefabs/Player", buildPlayer);
    for (int k = 1; k <= kRobots; ++k)
        engine::Templates::add("Prefabs/char/char" + std::to_string(k),
                               [k](GameObject& root) { buildBody(root, k); });
    for (int k = 1; k <= kPilots; ++k)
        engine::Templates::add("Prefabs/pilot/pilot" + std::to_string(k),
                               [k](GameObject& root) { buildPortrait(root, k); });
    engine::Templates::add("Prefabs/meArrow", buildMarker);
    if (!engine::Templates::has("Prefabs/hp")) engine::Templates::add("Prefabs/hp", buildHealthBar);
    for (std::string_view type : kProjectileTypes)
        engine::Templates::add("Prefabs/range/" + std::string(type),
                               [type](GameObject& root) { buildProjectile(root, type); });
}
