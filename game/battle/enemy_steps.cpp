/*
 * Holds the unit-independent steps of a fight, working on the objects passed in and keeping no
 * state between calls. A shot begins as an animation event name, which is parsed into a projectile
 * and muzzle offset, spawned from a template, given a speed by its kind, and later turned into
 * damage and an explosion. A damage number is borrowed by showing a hidden label, then written,
 * animated and hidden again, which makes it free for the next hit. Missing layers, templates or
 * bodies end a step quietly, so callers test the returned pointers instead of expecting errors.
 */
#include "game/battle/enemy_steps.h"

#include <cstdlib>
#include <vector>

#include "engine/core/templates.h"
#include "engine/physics/collider.h"
#include "engine/skeleton/mesh_renderer.h"
#include "engine/text/format.h"
#include "engine/ui/label.h"
#include "engine/ui/widget.h"
#include "engine/ui/widget_tweens.h"
#include "game/battle/arrow.h"
#include "game/battle/enemy_unit.h"
#include "game/battle/unit_services.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/widgets/health_bar.h"

namespace enemy_steps {

namespace {

// Empty pieces are kept, so "range__5_6" gives "range", "", "5", "6" and the later positions do
// not shift. An empty string gives one empty piece.
std::vector<std::string> splitAt(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        auto at = s.find(sep, start);
        parts.push_back(s.substr(start, at == std::string::npos ? at : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

}  // namespace

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

std::optional<float> number(const std::string& text) {
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    // strtof stops at the first character it cannot use, so `end` must reach the end of the text:
    // "12px" is refused. Empty text would pass that test, hence its own check, and isfinite
    // refuses "inf" and "nan", which strtof accepts.
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<Launch> launchEvent(const std::string& name) {
    if (!contains(name, "range")) return std::nullopt;
    // "range_arrow1_30_45" gives arrow1 at (30, 45). Fields are taken by position, so an
    // underscore inside the projectile's name would shift the offsets; pieces after the fourth are
    // ignored.
    const std::vector<std::string> parts = splitAt(name, '_');
    if (parts.size() < 4) return std::nullopt;
    const auto dx = number(parts[2]);
    const auto dy = number(parts[3]);
    if (!dx || !dy) return std::nullopt;
    return Launch{parts[1], *dx, *dy};
}

bool arcs(const std::string& projectile) {
    return projectile.rfind("arrow", 0) == 0 || projectile.rfind("missile", 0) == 0;
}

// At speed 2 an arrow gets 0.08, a missile 0.064, a bullet 1600 and other kinds 2240. The small
// factors belong to the kinds that arcs() accepts, so a kind that changes its flight path needs
// both functions changed together.
float shotSpeed(const std::string& projectile, float speed) {
    if (projectile.rfind("arrow", 0) == 0) return speed * 0.04f;
    if (projectile.rfind("missile", 0) == 0) return speed * 0.032f;
    if (projectile.rfind("bullet", 0) == 0) return speed * 800.0f;
    return speed * 1120.0f;
}

engine::GameObject* spawnShot(engine::GameObject* layer, const std::string& projectile,
                              std::string_view tag) {
    // A kind that is not launched would stand on the field and hurt whoever walks into it.
    if (!layer || !EnemyUnit::launches(projectile)) return nullptr;
    const std::string path = "Prefabs/range/" + projectile;
    if (!engine::Templates::has(path)) return nullptr;
    engine::GameObject* obj = engine::instantiate(path, layer);
    if (!obj) return nullptr;
    // The name is read again later: EnemyUnit::onTriggerEnter2D looks for its policy's tag and for
    // "bomb" in it, and endShot looks for "laser".
    obj->setName(std::string(tag) + "_" + projectile);
    return obj;
}

engine::SkeletonAnimation* findBody(engine::Behaviour& unit, engine::SkeletonAnimation* current) {
    // A child "skeleton" without an animation component sets `current` to null, so the search
    // below the unit takes over rather than the old body.
    if (engine::GameObject* body = unit.gameObject().find("skeleton"))
        current = body->getComponent<engine::SkeletonAnimation>();
    return current ? current : unit.getComponentInChildren<engine::SkeletonAnimation>(true);
}

void setDrawOrder(engine::Behaviour& unit, engine::SkeletonAnimation* body, int order) {
    if (auto* panel = unit.getComponent<engine::UIPanel>()) {
        panel->setSortingOrder(order);
        panel->setDepth(order);
    }
    if (body)
        if (engine::MeshRenderer* r = body->meshRenderer()) r->setSortingOrder(order);
}

void setAnimation(engine::GameObject& unit, engine::SkeletonAnimation* body,
                  const std::string& animationName, bool loop) {
    // Asking for the animation that is already playing does not restart it, so callers may repeat
    // a request on each tick.
    if (!body || body->animationName() == animationName) return;
    // "attacked" holds "attack" as well, so a flinch also stops the walk.
    if (contains(animationName, "attack") || contains(animationName, "death"))
        engine::tweens().kill(unit);
    body->state().clearTrack(0);
    body->state().setAnimation(0, animationName, loop);
}

void shakeBody(engine::SkeletonAnimation* body, float speed) {
    if (!body) return;
    engine::Transform& t = body->transform();
    // A hit can land during an earlier shake. Without the kill and the reset to zero, the new
    // shake would take the displaced spot as its rest and the body would drift off its unit.
    engine::tweens().kill(body->gameObject());
    t.setLocalPosition({0, 0, 0});
    engine::tweens().shakePosition(t, 0.5f / speed, 20.0f, 20, 90.0f, true);
}

void showSkillMark(engine::GameObject& unit, engine::Vec3 pos) {
    if (!engine::Templates::has("Prefabs/battle/skill")) return;
    engine::GameObject* fx = engine::instantiate("Prefabs/battle/skill", &unit);
    if (!fx) return;
    fx->setName("skill");
    fx->transform().setLocalScale(1.0f);
    fx->transform().setLocalPosition(pos);
}

void hideAllButBody(engine::GameObject& unit, engine::SkeletonAnimation* body,
                    bool keepSkeletonChild) {
    for (engine::GameObject* c : unit.children()) {
        if (keepSkeletonChild && c->name() == "skeleton") continue;
        // With no body, each child that was not kept above is hidden. Only direct children are
        // compared, so a body nested deeper disappears along with its parent.
        if (!body || c != &body->gameObject()) c->setActive(false);
    }
}

void fillBossBar(HealthBar* bar, float cur, float max) {
    if (!bar) return;
    // A maximum of 0 gives an empty bar instead of a division by zero. The casts below cut off
    // fractions, so 99.9 of 250 reads "99/250".
    bar->fillAmount(max > 0 ? cur / max : 0.0f);
    bar->setText(
        engine::format("{0}/{1}", static_cast<std::int64_t>(cur), static_cast<std::int64_t>(max)));
}

void countKill(const BattleRecords& rec) {
    if (!rec.userData) return;
    rec.userData->kills += 1;
    if (!rec.QuestList) return;
    auto q = rec.QuestList->find(std::string("2"));
    // With `sec` 500 the kill counts for the quest at second 499 but not at 500, and a nonzero
    // `num` also stops it. The total above grows either way.
    if (q != rec.QuestList->end() && q->second.sec > rec.nowSeconds && q->second.num == 0)
        rec.userData->killsOn24 += 1;
}

float shotDamage(const Arrow& arrow) {
    return arrow.critical ? arrow.atk + arrow.atk * arrow.crtpwr : arrow.atk;
}

void endShot(engine::GameObject& shot, Arrow& arrow, engine::GameObject* layer) {
    if (!contains(shot.name(), "laser")) {
        arrow.explosion();
        return;
    }
    if (!layer) return;
    engine::GameObject* copy = engine::Templates::instantiate(shot, layer);
    if (!copy) return;
    copy->setName("explosion");
    copy->transform().setPosition(shot.transform().position());
    copy->transform().setLocalScale(1.0f);
    // The copy is there for its picture alone: with the Arrow and the colliders off it cannot
    // strike as a second shot.
    if (Arrow* a = copy->getComponent<Arrow>()) a->setEnabled(false);
    for (auto* c : copy->getComponents<engine::Collider2D>()) c->setEnabled(false);
    if (auto* s = copy->getComponentInChildren<engine::SkeletonAnimation>(true)) {
        s->initialize(true);
        s->state().setAnimation(0, "explosion", false);
        // A weak handle, since the layer may be cleared before the animation ends; the callback
        // then finds null and does nothing.
        engine::Ref<engine::GameObject> keep = copy;
        s->state().onComplete.add([keep](engine::TrackEntry&) {
            if (engine::GameObject* o = keep.get()) engine::destroy(*o);
        });
    } else {
        // Without a skeleton no completion event would come to remove the copy, so it goes at
        // once.
        engine::destroy(*copy);
    }
}

// ---- the floating damage number -----------------------------------------------------------------

engine::GameObject* damageLabel(engine::GameObject* layer, float scale) {
    if (!layer) return nullptr;
    // Hidden labels serve as the pool. When all of them are on screen the hit simply shows no
    // number.
    engine::GameObject* obj = BrelkoUtils::getInActiveObject(layer->transform(), "damageNum");
    if (!obj) return nullptr;
    obj->setActive(true);
    obj->transform().setLocalScale(scale);
    return obj;
}

engine::UILabel* labelOf(engine::GameObject& number) {
    auto* label = number.getComponent<engine::UILabel>();
    return label ? label : number.getComponentInChildren<engine::UILabel>(true);
}

void writeDamage(engine::UILabel& label, double damage, bool critical,
                 const std::optional<std::string>& text, bool showZero) {
    const double up = std::ceil(damage);
    // A given text wins over `critical`. The colour is set before the amount is examined, so a hit
    // of 0 that keeps the old text still recolours it.
    if (text) {
        label.setColor(engine::Color{0.2f, 0.9f, 0.3f, 1.0f});
        const std::string shown = unitString(*text);
        if (damage >= 1)
            label.setText(engine::format("{0} {1:F0}", shown, up));
        else if (damage > 0)
            label.setText(engine::format("{0} {1:0.#}", shown, damage));
        else
            label.setText(shown);
    } else if (critical) {
        label.setColor(engine::Color{1.0f, 0.2f, 0.2f, 1.0f});
        if (damage >= 1)
            label.setText(engine::format("{0}\n{1:F0}", "CRITICAL", up));
        else if (damage > 0)
            label.setText(engine::format("{0}\n{1:0.#}", "CRITICAL", damage));
        else if (showZero)
            label.setText("CRITICAL\n0");
    } else {
        label.setColor(engine::Color::white());
        if (damage >= 1)
            label.setText(engine::format("{0:F0}", up));
        else if (damage > 0)
            label.setText(engine::format("{0:0.#}", damage));
        else if (showZero)
            label.setText("0");
    }
}

void floatDamageNumber(engine::GameObject& number, engine::UILabel* label, float speed,
                       float endScale, engine::Vec3 world) {
    auto& tw = engine::tweens();
    // The label is reused, so tweens left from its last flight must go first, or an old one could
    // move or hide the new number.
    tw.kill(number);
    tw.scale(number.transform(), endScale, 0.3f / speed).setEase(engine::Ease::InCubic);
    number.transform().setPosition(world);
    if (label) {
        tw.kill(*label);
        label->setAlpha(0);
        engine::tweenAlpha(*label, 1.0f, 0.2f / speed);
        label->setDepth(300);
        engine::tweenDepth(*label, 10, 1.0f / speed);
        // At speed 1 the fade-in ends at 0.2 s and this fade-out runs from 0.6 to 1.0 s, so the
        // two do not fight over the alpha. Speed 2 halves these times.
        engine::tweenAlpha(*label, 0.0f, 0.4f / speed)
            .setDelay(0.6f / speed)
            .setEase(engine::Ease::InCubic);
    }
    engine::Ref<engine::GameObject> keep = &number;
    // The local height is read after setPosition above, so the lift starts from the new spot and
    // not from where the last flight ended.
    tw.moveLocalY(number.transform(), number.transform().localPosition().y + 60, 0.4f / speed)
        .setDelay(0.6f / speed)
        .setEase(engine::Ease::InCubic)
        .onComplete([keep] {
            // Hiding it hands the label back to damageLabel.
            if (engine::GameObject* o = keep.get()) o->setActive(false);
        });
}

}  // namespace enemy_steps
