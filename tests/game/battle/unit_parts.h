#pragma once
// The pieces every battle field stand-in of the unit tests is built from: robot and pilot rows
// with round numbers, the pool of damage labels, an item or skill button, a robot's health bar
// and a robot object made from the player template as the scenes make one.

#include <string>

#include "engine/core/object.h"
#include "engine/core/templates.h"
#include "engine/core/testing/world.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "game/core/data/records.h"
#include "game/core/widgets/cooling_btn.h"
#include "game/core/widgets/health_bar.h"

namespace battle_test {

// A robot row with round numbers (job 2 and above shoot from afar).
inline RobotExcel robotRow(const std::string& key, int job) {
    RobotExcel r;
    r.index = key;
    r.job = job;
    r.hp = 1000;
    r.atk = 100;
    r.def = 0.2f;
    r.mspd = 10;
    r.avoid = 0;
    r.crtpwr = 0.5f;
    r.crt = 0;
    r.pierce = 0.1f;
    r.range = job >= 2 ? 450 : 120;
    r.aspd = 100;
    r.skillpwr = 50;
    return r;
}

inline PilotExcel pilotRow(const std::string& key, const std::string& buff) {
    PilotExcel p;
    p.name = key;
    p.boy = 0;
    p.buff = buff;
    p.hp = 100;
    p.atk = 10;
    p.def = 0.0f;
    p.bombpwr = 150;
    p.bombnum = 5;
    p.bombspd = 2;
    p.shieldduraiton = 5;
    p.shieldspd = 2;
    p.boosterduraiton = 5;
    p.boosterspd = 2;
    return p;
}

// `count` hidden damage labels "damageNum" under `layer`, the pool the units show hits with.
inline void addDamageLabels(engine::testing::World& world, engine::GameObject& layer, int count) {
    for (int i = 0; i < count; ++i) {
        engine::GameObject& n = world.create("damageNum", &layer);
        n.addComponent<engine::UILabel>();
        n.setActive(false);
    }
}

// A silent button with its cooling progress sprite.
inline CoolingBtn& coolingButton(engine::testing::World& world, const std::string& name) {
    engine::GameObject& b = world.create(name);
    auto& progress = world.create("progress", &b).addComponent<engine::UISprite>();
    auto& btn = b.addComponent<CoolingBtn>();
    btn.progress = &progress;
    btn.soundOn = false;
    return btn;
}

// A health bar object `name` (under `parent` when given) with its fill and, unless `withText`
// is false, its text.
inline HealthBar& healthBar(engine::testing::World& world, const std::string& name,
                            engine::GameObject* parent = nullptr, bool withText = true) {
    engine::GameObject& hp = world.create(name, parent);
    auto& bar = hp.addComponent<HealthBar>();
    bar.Fore = &world.create("fore", &hp).addComponent<engine::UISprite>();
    if (withText) bar.hpText = &world.create("text", &hp).addComponent<engine::UILabel>();
    return bar;
}

// The robot object the scenes make: the player template under `layer`, named "char{key}".
inline engine::GameObject& robotObject(engine::GameObject& layer, const std::string& key) {
    engine::GameObject* obj = engine::Templates::instantiate("Prefabs/Player", &layer);
    obj->setName("char" + key);
    return *obj;
}

// Hands the robot a skill button that sends "SkillClick" to it.
template <class Unit>
CoolingBtn& giveSkillButton(engine::testing::World& world, Unit& unit, const std::string& key) {
    CoolingBtn& skill = coolingButton(world, "skill" + key);
    skill.target = &unit.gameObject();
    skill.message = "SkillClick";
    unit.SkillBtn = &skill;
    return skill;
}

}  // namespace battle_test
