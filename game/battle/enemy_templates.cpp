/*
 * Builds the enemy templates in code and registers one builder per number under its path. A
 * builder puts together the trigger, the skeleton and the health bar, and takes the bar's height
 * and the trigger's centre from the skeleton's bounds, so the skeleton must be added before either
 * is placed. EnemyUnit later finds the parts by the child names "skeleton" and "hp".
 */
#include "game/battle/enemy_templates.h"

#include "engine/core/templates.h"
#include "engine/physics/collider.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"
#include "game/core/widgets/health_bar.h"

namespace enemy_templates {

namespace {

engine::UISprite& barPart(engine::GameObject& bar, const char* name, const char* sprite, int depth,
                          bool filled) {
    auto& obj = engine::GameObject::create(name, &bar);
    auto& s = obj.addComponent<engine::UISprite>("Common", sprite);
    s.setSize(64, 8);
    s.setDepth(depth);
    // The background keeps its plain type, as it stays whole; the two parts handed to HealthBar
    // must be of the filled type to shrink sideways.
    if (filled) {
        s.setType(engine::UISprite::Type::Filled);
        s.setFillDirection(engine::UISprite::FillDirection::Horizontal);
    }
    return s;
}

void build(engine::GameObject& root, std::int32_t n) {
    const std::string data = "enemy" + std::to_string(n);
    root.addComponent<engine::UIPanel>();
    root.setLayer(engine::Layers::Units);
    auto& collider = root.addComponent<engine::CircleCollider2D>(colliderRadius(n));
    collider.setTrigger(true);
    collider.setContactMask(engine::Layers::bit(engine::Layers::Projectiles));

    auto& body = engine::GameObject::create("skeleton", &root);
    auto& skeleton = body.addComponent<engine::SkeletonAnimation>(data);
    skeleton.startingAnimation = "idle";
    skeleton.loop = true;

    // Height used when there is no skeleton data. With bounds from 0, a height of 400 and a scale
    // of 0.25, `top` is 100: the trigger centre sits at 50 and the bar at 112. EnemyUnit aims at
    // half the bar's height, here 56, so moving the bar moves the aim too.
    float top = 90;
    if (const auto& d = skeleton.skeletonData())
        top = (d->bounds().y + d->bounds().height) * d->scale();
    collider.setOffset({0, top * 0.5f});  // the body's middle: shots at the chest meet it
    auto& hp = engine::GameObject::create("hp", &root);
    hp.transform().setLocalPosition({0, top + 12, 0});
    barPart(hp, "bg", "bar_bg", 20, false);
    auto& middle = barPart(hp, "middle", "bar_middle", 21, true);
    auto& fore = barPart(hp, "fore", "bar_fore", 22, true);
    auto& bar = hp.addComponent<HealthBar>();
    bar.Fore = &fore;
    bar.Middle = &middle;
}

}  // namespace

std::string path(std::int32_t templateNumber) {
    return "Prefabs/enemy/enemy" + std::to_string(templateNumber);
}

const std::vector<std::int32_t>& numbers() {
    // Built once, on the first call, so the returned reference stays valid for later callers.
    static const std::vector<std::int32_t> all = [] {
        std::vector<std::int32_t> v;
        for (std::int32_t n = 1; n <= 30; ++n) v.push_back(n);
        for (std::int32_t n = 101; n <= 120; ++n) v.push_back(n);
        return v;
    }();
    return all;
}

float colliderRadius(std::int32_t templateNumber) {
    return templateNumber > 100 ? 45.0f : 22.0f;
}

void registerAll() {
    // `n` is captured by value because the stored builder outlives the loop variable.
    for (std::int32_t n : numbers())
        engine::Templates::add(path(n), [n](engine::GameObject& root) { build(root, n); });
}

}  // namespace enemy_templates
