/*
 * Forwards calls from the scene side to the Player component, mostly one method or field each.
 * addRobot comes first, since it attaches and wires the component the other calls work on; robotOn
 * finds it again from its object. haltForClear stops a unit through its stopupdate flag, while
 * runOff and runIn hand the movement and its duration to the unit itself.
 */
#include "game/battle/scene_units.h"

#include "engine/core/object.h"
#include "game/battle/game_scene.h"
#include "game/battle/player.h"
#include "game/core/manager/game_manager.h"
#include "game/core/widgets/cooling_btn.h"
#include "game/core/widgets/health_bar.h"

namespace scene_units {

Player* addRobot(GameScene& scene, engine::GameObject& robot, const std::string& key, bool leader,
                 bool autoOn, CoolingBtn* skillBtn, HealthBar* healthBar) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return nullptr;
    auto rit = gm->robotList.find(key);
    // Both lookups come before the component is added, so a null return leaves the object and the
    // scene untouched.
    if (rit == gm->robotList.end()) return nullptr;
    Player& p = robot.addComponent<Player>();
    p.gameScene = &scene.field();
    if (leader) {
        p.mainRobo = true;
        p.autoOn = autoOn;
        scene.mainPlayer = &p;
    }
    p.SkillBtn = skillBtn;
    p.healthBar = healthBar;
    p.SetRoboInfo(gm->userData, key, rit->second, gm->invenList, gm->TreasureList, gm->pilotList);
    return &p;
}
Player* robotOn(engine::GameObject& obj) {
    return obj.getComponent<Player>();
}
engine::Behaviour* asBehaviour(Player* p) {
    // The upcast needs Player's full definition, which the header only forward declares; null
    // stays null.
    return p;
}
bool isDead(const Player& p) {
    return p.dead;
}
void setAuto(Player& leader, bool on) {
    battle_scene::setLeaderAuto(leader, on);
}
void boosterClick(Player& leader) {
    leader.BoosterBtnClick();
}
void shieldClick(Player& leader) {
    leader.ShieldBtnClick();
}
void bombClick(Player& leader) {
    leader.BombClick();
}
void haltForClear(Player& p) {
    const std::string anim = p.currentAnimation();
    // Matched by substring, so a longer name containing one of the three also goes to idle; other
    // animations are left as they are.
    if (anim.find("attack_range") != std::string::npos || anim.find("run") != std::string::npos ||
        anim.find("walk") != std::string::npos)
        p.SetAnimation("idle", true);
    p.stopupdate = true;
    if (p.boosterT) p.boosterT->setActive(false);
    if (p.shieldT) p.shieldT->setActive(false);
}
void runOff(Player& p, float seconds) {
    p.runToEnd(seconds);
}
void runIn(Player& p, float seconds) {
    p.InitPlayer(seconds);
}

}  // namespace scene_units
