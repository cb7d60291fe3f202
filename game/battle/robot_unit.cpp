/*
 * Turns an owner's records into a robot ready to fight: stats, skeleton body, starting place, draw
 * order, optional pilot portrait and running timers. SetRoboInfo drives this as a fixed sequence,
 * because later steps read what earlier ones wrote: the body gives the skeleton and head height,
 * the formation gives StartPos, and the draw order and start-up use both. The scene reference
 * supplies stat tables, lane heights and unit scale, so it must be set first; without it the
 * helpers fall back to neutral values. Control later returns through handlers registered by name
 * in awake and through skeleton callbacks that hold weak references to the unit.
 */
#include "game/battle/robot_unit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/templates.h"
#include "engine/core/tween.h"
#include "engine/skeleton/mesh_renderer.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/text/format.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"
#include "engine/ui/widget_tweens.h"
#include "game/battle/arrow.h"
#include "game/battle/robot_unit_helpers.h"
#include "game/battle/unit_services.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/data/number_text.h"
#include "game/core/widgets/cooling_btn.h"
#include "game/core/widgets/health_bar.h"
#include "game/core/widgets/skeleton_ani_done.h"
#include "game/core/widgets/ui_model_renderer.h"

using engine::GameObject;
using engine::Vec3;
using namespace robot_unit_detail;

// ---- construction -----------------------------------------------------------------------------

RobotUnit::RobotUnit(const RobotPolicy& policy) : policy_(policy) {
    minX = policy.minX;
    maxX = policy.maxX;
}

RobotUnit::~RobotUnit() = default;

void RobotUnit::awake() {
    // The strings must match those given to invoke and invokeRepeating in the set-up code, since
    // timers find their method by this name alone.
    handle("playerUpdate", &RobotUnit::playerUpdate);
    handle("AiSkill", &RobotUnit::AiSkill);
    handle("CoolingAttack", &RobotUnit::CoolingAttack);
    handle("pilotbuff", &RobotUnit::pilotbuff);
    handle("updateTimeBuf", &RobotUnit::updateTimeBuf);
    // SkillClick takes a pointer while a handler receives a reference, so a lambda adapts the
    // call.
    handle("SkillClick", [this](GameObject& g) { SkillClick(&g); });
    handle("CheckName", &RobotUnit::CheckName);
    handle("pilotskill", &RobotUnit::pilotskill);
}

RobotUnit* RobotUnit::of(GameObject* obj) {
    return obj ? obj->getComponent<RobotUnit>() : nullptr;
}

float RobotUnit::playSpeed() const {
    BattleField* f = gameScene.get();
    return f ? f->fieldPlaySpeed() : 1.0f;
}

std::string RobotUnit::currentAnimation() const {
    return skeletonHero ? skeletonHero->animationName() : std::string();
}

float RobotUnit::geometry() const {
    BattleField* f = gameScene.get();
    // The && binds tighter than the ?:, so the field's scale applies only when the policy scales
    // and a field exists; every other case gives 1.
    return policy_.body.scaled && f ? f->unitScale() : 1.0f;
}

bool RobotUnit::onOwnLane(int targetFloor) const {
    return !policy_.lanes.own || targetFloor == floor;
}

// Tests lanes in rising number and takes the first match, which relies on heights falling as
// numbers rise. With lanes at 100, 0 and -100, y = 10 fails 10 > 40, passes 10 > -60 and gives
// lane 2. The last lane's height is not tested, so anything lower lands there.
int RobotUnit::laneAt(const BattleField& field, float y) {
    const int n = field.laneCount();
    for (int lane = 1; lane < n; ++lane)
        if (y > field.laneY(lane) - 60.0f) return lane;
    return n;
}

engine::CircleCollider2D* RobotUnit::collider() const {
    return gameObject().getComponent<engine::CircleCollider2D>();
}

// Without a field nothing counts as halted. The dark cover halts only families whose policy asks
// for it, while the game-over display halts them all.
bool RobotUnit::fieldHalts() const {
    BattleField* f = gameScene.get();
    if (!f) return false;
    return f->gameOverShown() || (policy_.halts.darkCover && f->darkEffectShown());
}

bool RobotUnit::decisionHalts() const {
    // A family with the decided rule ignores the game-over display and the dark cover here and
    // looks only at whether the game is decided.
    if (!policy_.halts.decided) return fieldHalts();
    BattleField* f = gameScene.get();
    return f && f->gameDecided();
}

void RobotUnit::applyStats(const RobotStats& s) {
    job = s.job;
    MaxHealth = s.MaxHealth;
    atk = s.atk;
    def = s.def;
    crt = s.crt;
    crtpwr = s.crtpwr;
    pierce = s.pierce;
    aspd = s.aspd;
    skillspd = s.skillspd;
    skillpwr = s.skillpwr;
    origin_mspd = s.origin_mspd;
    avoid = s.avoid;
    range = s.range;
    // Without a pilot the item times, bomb values and buff text are left as they are, so a fresh
    // unit keeps its zero and empty defaults.
    if (s.hasPilot) {
        boy = s.boy;
        pilotData = s.pilotData;
        origin_booster_ctime = s.origin_booster_ctime;
        origin_shield_ctime = s.origin_shield_ctime;
        origin_bomb_ctime = s.origin_bomb_ctime;
        bombnum = s.bombnum;
        bombpower = s.bombpower;
        shieldduraiton = s.shieldduraiton;
        boosterduraiton = s.boosterduraiton;
        pilotBuff_ = s.buff;
        pilotKey_ = s.pilotKey;
    }
}

// ---- set-up -----------------------------------------------------------------------------------

void RobotUnit::SetRoboInfo(const UserData& userData, const std::string& herokey,
                            const RobotData& robo, const InvenMap& invenList,
                            const TreasureMap& TreasureList, const PilotMap& pilotList) {
    findOwnParts(herokey);
    const auto stats = readStats(herokey, robo, invenList, TreasureList, pilotList);
    // Stops before any body or timer is made; by then only the child lookups, the bar over the
    // head and charidx have been touched.
    if (!stats) return;
    const float g = geometry();
    // Must follow readStats, which writes the unscaled range. Applying the stats again would drop
    // this factor.
    if (policy_.body.scaled) range *= g;
    // Comes before the formation and pilot steps because it sets headendYpos, from which the
    // leader arrow and the portrait take their height.
    GameObject* body = makeBody(herokey, g);
    makeOwnHealthBar();
    placeInFormation(userData, herokey, robo);
    // Skill speed works as a percentage rate: a skillspd of 20 gives 1 / 0.2, a cooldown of 5.
    if (SkillBtn) SkillBtn->cooltime = 1.0f / (skillspd * 0.01f);
    setAniDirection(!policy_.formation.mirrored);
    setFormationDrawOrder(userData, body);
    // Runs after the draw order is set, so that the portrait can copy the body's sorting order.
    if (stats->hasPilot) addPilot(body);
    startUnit(g);
}

void RobotUnit::findOwnParts(const std::string& herokey) {
    boosterT = gameObject().find("booster");
    shieldT = gameObject().find("sheild");
    if (policy_.display.overHead() && healthBar) healthBar->gameObject().setActive(false);
    charidx = herokey;
}

std::optional<RobotStats> RobotUnit::readStats(const std::string& herokey, const RobotData& robo,
                                               const InvenMap& invenList,
                                               const TreasureMap& TreasureList,
                                               const PilotMap& pilotList) {
    BattleField* field = gameScene.get();
    const StatTables tables = field ? field->fieldTables() : StatTables{};
    auto stats = buildRobotStats(tables, herokey, robo, invenList, TreasureList, pilotList);
    if (!stats) {
        engine::log("robot " + herokey + " has no row in the robot table");
        return std::nullopt;
    }
    applyStats(*stats);
    return stats;
}

GameObject* RobotUnit::makeBody(const std::string& herokey, float g) {
    GameObject* body = engine::Templates::instantiate("Prefabs/char/char" + herokey);
    if (body) {
        // The prefab's own box collider goes at once, before the body is attached; the unit works
        // with the circle collider on its own object.
        if (auto* box = body->getComponent<engine::BoxCollider2D>()) engine::destroyImmediate(box);
        body->setName("char" + herokey);
        body->setParent(&gameObject(), false);
        body->transform().setLocalScale(1.0f);
        body->transform().setLocalPosition({});
        skeletonHero = body->getComponentInChildren<engine::SkeletonAnimation>(true);
    }
    if (engine::SkeletonAnimation* sk = skeletonHero.get()) {
        // The callbacks hold a reference that turns null with the unit, so an animation event
        // arriving after its destruction does nothing.
        engine::Ref<RobotUnit> self(this);
        sk->state().onEvent.add([self](engine::TrackEntry& t, const engine::SkeletonEvent& e) {
            if (RobotUnit* r = self.get()) r->HandleEvent(t, e);
        });
        sk->state().onComplete.add([self](engine::TrackEntry& t) {
            if (RobotUnit* r = self.get()) r->AniCompleteEvent(t);
        });
        readSkillArea(*sk, g);
    }
    // The head marker.
    if (body)
        if (GameObject* lv = body->find("lv")) {
            // Read before the marker is hidden. Without a marker the head height stays 0, and
            // whatever is placed by it sits near the unit's origin.
            headendYpos = lv->transform().localPosition().y;
            lv->setActive(false);
        }
    return body;
}

// The event name itself carries the two distances. For "skill_end_100_-50" with a skeleton scale
// of 0.5 and g = 1, the prefix is cut, leaving "100" and "-50", so skillfront becomes 50 and
// skillback 25.
void RobotUnit::readSkillArea(const engine::SkeletonAnimation& sk, float g) {
    const auto& data = sk.skeletonData();
    if (!data) return;
    // The skill area from the first "skill_end" event.
    for (const auto& ev : data->events()) {
        if (!contains(ev.name, "skill_end")) continue;
        std::string rest = ev.name;
        const auto at = rest.find("skill_end_");
        if (at != std::string::npos) rest.erase(at, 10);
        auto parts = split(rest, '_');
        skillfront = number(parts[0]) * data->scale() * g;
        // The back distance is stored as a positive length whatever its sign in the name, and is 0
        // when the name has only one number.
        skillback = parts.size() > 1 ? std::fabs(number(parts[1]) * data->scale() * g) : 0.0f;
        break;
    }
}

void RobotUnit::makeOwnHealthBar() {
    // The unit's own health bar, hidden while the unit is unhurt.
    if (!policy_.display.whileHurt() || !engine::Templates::has("Prefabs/hp")) return;
    if (GameObject* hp = engine::Templates::instantiate("Prefabs/hp")) {
        hp->setName("hp");
        hp->setParent(&gameObject(), false);
        hp->transform().setLocalScale(1.0f);
        hp->transform().setLocalPosition({0.0f, -20.0f, 0.0f});
        healthBar = hp->getComponent<HealthBar>();
        // Hidden only after its HealthBar has been fetched. The bar has to exist before startUnit
        // sets the first health value.
        hp->setActive(false);
    }
}

void RobotUnit::placeInFormation(const UserData& userData, const std::string& herokey,
                                 const RobotData& robo) {
    // The order of the cases matters: lanes override everything, then the mirrored side, then the
    // leader, then friends. The last case is the plain line-up by job.
    if (policy_.lanes.own) {
        placeOnLane(userData, herokey);
    } else if (policy_.formation.mirrored) {
        // A higher job stands further forward, toward smaller x on this side: job 2 gives 550 - 70
        // = 480. The 500 is the main robot's alone.
        StartPos.x = mainRobo ? 500.0f : 550.0f - static_cast<float>(job) * 35.0f;
    } else if (mainRobo) {
        StartPos.x = policy_.formation.leaderX;
        // The name tag wins over the arrow, and the arrow is added only when the robot's record
        // has pilot 0.
        if (policy_.formation.nameTag)
            addNameTag();
        else if (robo.pilot == 0)
            addLeaderArrow();
    } else if (policy_.formation.friendSpots) {
        // Friends take random spots 60 apart; a draw of -2 gives -120 - 300 = -420.
        StartPos.x = 60.0f * static_cast<float>(engine::Random::range(-3, 0)) - 300.0f;
    } else {
        // Mirrors the other side's spacing: job 2 gives 70 - 500 = -430, and higher jobs again
        // stand further forward.
        StartPos.x = static_cast<float>(job) * 35.0f - 500.0f;
    }
    const auto& team = userData.teamlist;
    const auto it = std::find(team.begin(), team.end(), herokey);
    teamIdx = it == team.end() ? -1 : static_cast<std::int32_t>(it - team.begin());
    // Team index 0 gives -20 and index 2 gives 30; a robot missing from the team list has index -1
    // and gets -45. Lane-bound robots keep the lane height set by placeOnLane.
    if (!policy_.lanes.own) StartPos.y = static_cast<float>(teamIdx) * 25.0f - 20.0f;
}

void RobotUnit::addLeaderArrow() {
    if (!engine::Templates::has("Prefabs/meArrow")) return;
    if (GameObject* me = engine::Templates::instantiate("Prefabs/meArrow")) {
        me->setName("meArrow");
        me->setParent(&gameObject(), false);
        me->transform().setLocalScale(1.0f);
        me->transform().setLocalPosition({0.0f, headendYpos + 22.0f, 0.0f});
    }
}

void RobotUnit::setFormationDrawOrder(const UserData& userData, GameObject* body) {
    // Lower rows in front; the leader above the tutorial's cover until it is done. Lane-bound
    // robots all draw at one order.
    if (policy_.lanes.own) {
        setDrawOrder(-98);
    } else if (policy_.formation.mirrored) {
        // Subtracting y makes lower rows draw later: y = -20 gives -80, y = 30 gives -130.
        setDrawOrder(-100 - static_cast<int>(StartPos.y));
    } else {
        // Added before setDrawOrder, which looks for this component on the skeleton's object to
        // set its depth.
        if (body) body->addComponent<UiModelRenderer>();
        int order = -98 - static_cast<int>(StartPos.y);
        if (policy_.tutorial && mainRobo && userData.t2 == 0) order = 100;
        setDrawOrder(order);
    }
}

void RobotUnit::addPilot(GameObject* body) {
    // Only the main robot uses items automatically, and a period of 0 or less turns that off.
    if (mainRobo && policy_.items.pilotItemPeriod > 0)
        invokeRepeating("pilotskill", policy_.items.pilotItemPeriod, policy_.items.pilotItemPeriod);
    // pilotbuff walks the robot layer when it fires, so the delay lets robots added shortly after
    // this one share the bonus.
    invoke("pilotbuff", 0.2f);
    GameObject* portrait = engine::Templates::instantiate("Prefabs/pilot/pilot" + pilotKey_);
    if (portrait) {
        portrait->setName("pilot" + pilotKey_);
        // The portrait hangs on the body when there is one, so it moves with it; otherwise it
        // hangs on the unit itself.
        GameObject* parent = body ? body : &gameObject();
        portrait->setParent(parent, false);
        portrait->transform().setLocalScale(1.0f);
        portrait->transform().setLocalPosition({0.0f, headendYpos + 102.0f, 0.0f});
        pilotSkeleton = portrait->getComponentInChildren<engine::SkeletonAnimation>(true);
        if (engine::SkeletonAnimation* ps = pilotSkeleton.get()) {
            if (skeletonHero && skeletonHero->meshRenderer() && ps->meshRenderer())
                ps->meshRenderer()->setSortingOrder(skeletonHero->meshRenderer()->sortingOrder());
            engine::Ref<RobotUnit> self(this);
            ps->state().onComplete.add([self](engine::TrackEntry& t) {
                if (RobotUnit* r = self.get()) r->pilotAniCompleteEvent(t);
            });
            SetPilotAnimation(0, "battle", true);
        }
    }
    // The main robot's pilot also replaces the skeleton in the field's bomb scene, so both show
    // the same pilot.
    BattleField* field = gameScene.get();
    if (mainRobo && field)
        if (SkeletonAniDone* cut = field->bombPilot())
            if (cut->skeleton && pilotSkeleton)
                cut->skeleton->setSkeletonData(pilotSkeleton->skeletonData());
}

void RobotUnit::startUnit(float g) {
    setHp(MaxHealth);
    updateTimeBuf();
    // A unit that waits for the fight gets no tick here; FightStart begins it.
    if (!policy_.entry.haltedUntilFight)
        invokeRepeating("playerUpdate", BattleField::updateSec, BattleField::updateSec);
    SetAnimation("idle", true);
    // A unit that runs in is not put on its place here, since InitPlayer brings it in.
    if (!policy_.entry.runsIn) transform().setLocalPosition(StartPos);
    InitPlayer(0.0f);
    if (policy_.formation.nameTag) invoke("CheckName", 0.1f);
    if (engine::CircleCollider2D* c = collider()) {
        // Taken before the radius grows, so collidersize keeps the scaled but ungrown size: radius
        // 20 with g = 1 and growth 1.5 gives collidersize 20 and a collider of 30.
        collidersize = c->radius() * g;
        if (!policy_.body.growsAtEntry) c->setRadius(c->radius() * policy_.body.colliderGrowth);
    }
    if (def > kMaxDefence) def = kMaxDefence;
}

void RobotUnit::addNameTag() {
    if (!engine::Templates::has("Prefabs/UserName")) return;
    GameObject* tag = engine::Templates::instantiate("Prefabs/UserName");
    if (!tag) return;
    tag->setName("UserName");
    tag->setParent(&gameObject(), false);
    tag->transform().setLocalScale(1.0f);
    // Starts at the unit's origin; CheckName lifts it to the head height shortly afterwards.
    tag->transform().setLocalPosition({});
    BattleField* field = gameScene.get();
    if (auto* label = tag->getComponentInChildren<engine::UILabel>(true))
        label->setText(field ? field->leaderName() : std::string());
}

void RobotUnit::CheckName() {
    GameObject* tag = gameObject().find("UserName");
    if (!tag) return;
    tag->setActive(true);
    tag->transform().setLocalY(headendYpos);
}

void RobotUnit::setDrawOrder(int order) {
    drawOrder_ = order;
    if (auto* panel = gameObject().getComponent<engine::UIPanel>()) {
        panel->setSortingOrder(order);
        panel->setDepth(order);
    }
    if (skeletonHero) {
        if (auto* w = skeletonHero->gameObject().getComponent<UiModelRenderer>())
            w->setDepth(order);
        if (engine::MeshRenderer* m = skeletonHero->meshRenderer()) m->setSortingOrder(order);
    }
    // The pilot portrait keeps the body's order (a leader lifted over the tutorial and put
    // back would otherwise leave its portrait above every panel).
    if (pilotSkeleton)
        if (engine::MeshRenderer* m = pilotSkeleton->meshRenderer()) m->setSortingOrder(order);
}

void RobotUnit::placeOnLane(const UserData& userData, const std::string& herokey) {
    BattleField* field = gameScene.get();
    const std::vector<std::string> keys =
        field ? field->fieldRobotKeys() : std::vector<std::string>{};
    const int count = static_cast<int>(keys.size());
    const auto at = std::find(keys.begin(), keys.end(), herokey);
    // A key that is not in the list gets the index count, one past the last robot, and still
    // receives a lane.
    const int index = static_cast<int>(at - keys.begin());
    const bool leader = !userData.teamlist.empty() && userData.teamlist.front() == herokey;
    // With fewer than three robots the leader takes the middle lane instead of the one its order
    // would give.
    if (count < 3 && leader) {
        floor = 2;
        StartPos.x = -100.0f;
    } else {
        // Robots fill three lanes in turn, then start a new column 76 further right. With 5
        // robots, index 4 gets lane 2 and x = 76 - 100 - 38 = -62, while index 0 gets -138, so the
        // two columns lie evenly around -100.
        floor = index % 3 + 1;
        StartPos.x =
            static_cast<float>(index / 3) * 76.0f - 100.0f - static_cast<float>(count / 3) * 38.0f;
    }
    // Needs the lane chosen above; without a field the height is 0.
    StartPos.y = field ? field->laneY(floor) : 0.0f;
    StartPos.z = 0.0f;
}

void RobotUnit::pilotbuff() {
    BattleField* field = gameScene.get();
    if (!field || pilotBuff_.empty()) return;
    GameObject* layer = field->robotLayer();
    if (!layer) return;
    // Goes over the whole layer, including this robot if it stands there, and skips children that
    // are not robots.
    for (GameObject* c : layer->children()) {
        RobotUnit* r = c->getComponent<RobotUnit>();
        if (!r) continue;
        const std::string stat = applyPilotBuff(pilotBuff_, r->MaxHealth, r->atk, r->def, r->crt);
        // A health bonus refills the robot to its maximum; other bonuses leave the current health
        // alone.
        if (stat == "hp") r->setHp(r->MaxHealth);
    }
}
