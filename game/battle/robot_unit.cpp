#include "game/battle/robot_unit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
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
#include "game/battle/unit_services.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/data/number_text.h"
#include "game/core/widgets/cooling_btn.h"
#include "game/core/widgets/health_bar.h"
#include "game/core/widgets/skeleton_ani_done.h"
#include "game/core/widgets/ui_model_renderer.h"

using engine::GameObject;
using engine::Vec3;

namespace {

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

std::vector<std::string> split(std::string_view text, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(sep, start);
        out.emplace_back(text.substr(start, at == std::string_view::npos ? text.npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return out;
}

float number(std::string_view text) {
    auto v = number_text::parseTableFloat(text);
    return v ? *v : 0.0f;
}

UnitTarget* targetOf(GameObject* obj) {
    return obj ? obj->getComponent<UnitTarget>() : nullptr;
}

// The projectile types a robot launches, with their speed factor and whether they fly an arc.
struct Launch {
    bool arc = false;
    float speed = 0;
};
std::optional<Launch> robotLaunch(std::string_view type) {
    auto in = [&](std::string_view prefix) {
        if (type.size() != prefix.size() + 1 || type.substr(0, prefix.size()) != prefix)
            return false;
        const char n = type.back();
        return n >= '1' && n <= '4';
    };
    if (in("rarrow")) return Launch{true, 0.064f};
    if (in("rbullet")) return Launch{false, 1120.0f};
    if (in("rlaser")) return Launch{false, 1200.0f};
    return std::nullopt;
}

constexpr engine::Color kCyan{0.0f, 1.0f, 1.0f, 1.0f};
constexpr engine::Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};
constexpr engine::Color kRed{1.0f, 0.0f, 0.0f, 1.0f};

}  // namespace

// ---- construction -----------------------------------------------------------------------------

RobotUnit::RobotUnit(const RobotPolicy& policy) : policy_(policy) {
    minX = policy.minX;
    maxX = policy.maxX;
}

RobotUnit::~RobotUnit() = default;

void RobotUnit::awake() {
    handle("playerUpdate", &RobotUnit::playerUpdate);
    handle("AiSkill", &RobotUnit::AiSkill);
    handle("CoolingAttack", &RobotUnit::CoolingAttack);
    handle("pilotbuff", &RobotUnit::pilotbuff);
    handle("updateTimeBuf", &RobotUnit::updateTimeBuf);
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
    return policy_.body.scaled && f ? f->unitScale() : 1.0f;
}

bool RobotUnit::onOwnLane(int targetFloor) const {
    return !policy_.lanes.own || targetFloor == floor;
}

int RobotUnit::laneAt(const BattleField& field, float y) {
    const int n = field.laneCount();
    for (int lane = 1; lane < n; ++lane)
        if (y > field.laneY(lane) - 60.0f) return lane;
    return n;
}

engine::CircleCollider2D* RobotUnit::collider() const {
    return gameObject().getComponent<engine::CircleCollider2D>();
}

bool RobotUnit::fieldHalts() const {
    BattleField* f = gameScene.get();
    if (!f) return false;
    return f->gameOverShown() || (policy_.halts.darkCover && f->darkEffectShown());
}

bool RobotUnit::decisionHalts() const {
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
    BattleField* field = gameScene.get();
    boosterT = gameObject().find("booster");
    shieldT = gameObject().find("sheild");
    if (policy_.display.overHead() && healthBar) healthBar->gameObject().setActive(false);
    charidx = herokey;

    const StatTables tables = field ? field->fieldTables() : StatTables{};
    auto stats = buildRobotStats(tables, herokey, robo, invenList, TreasureList, pilotList);
    if (!stats) {
        engine::log("robot " + herokey + " has no row in the robot table");
        return;
    }
    applyStats(*stats);
    const float g = geometry();
    if (policy_.body.scaled) range *= g;

    // The body.
    GameObject* body = engine::Templates::instantiate("Prefabs/char/char" + herokey);
    if (body) {
        if (auto* box = body->getComponent<engine::BoxCollider2D>()) engine::destroyImmediate(box);
        body->setName("char" + herokey);
        body->setParent(&gameObject(), false);
        body->transform().setLocalScale(1.0f);
        body->transform().setLocalPosition({});
        skeletonHero = body->getComponentInChildren<engine::SkeletonAnimation>(true);
    }
    if (engine::SkeletonAnimation* sk = skeletonHero.get()) {
        engine::Ref<RobotUnit> self(this);
        sk->state().onEvent.add([self](engine::TrackEntry& t, const engine::SkeletonEvent& e) {
            if (RobotUnit* r = self.get()) r->HandleEvent(t, e);
        });
        sk->state().onComplete.add([self](engine::TrackEntry& t) {
            if (RobotUnit* r = self.get()) r->AniCompleteEvent(t);
        });
        // The skill area from the first "skill_end" event.
        if (const auto& data = sk->skeletonData()) {
            for (const auto& ev : data->events()) {
                if (!contains(ev.name, "skill_end")) continue;
                std::string rest = ev.name;
                const auto at = rest.find("skill_end_");
                if (at != std::string::npos) rest.erase(at, 10);
                auto parts = split(rest, '_');
                skillfront = number(parts[0]) * data->scale() * g;
                skillback =
                    parts.size() > 1 ? std::fabs(number(parts[1]) * data->scale() * g) : 0.0f;
                break;
            }
        }
    }
    // The head marker.
    if (body)
        if (GameObject* lv = body->find("lv")) {
            headendYpos = lv->transform().localPosition().y;
            lv->setActive(false);
        }

    // The unit's own health bar, hidden while the unit is unhurt.
    if (policy_.display.whileHurt() && engine::Templates::has("Prefabs/hp"))
        if (GameObject* hp = engine::Templates::instantiate("Prefabs/hp")) {
            hp->setName("hp");
            hp->setParent(&gameObject(), false);
            hp->transform().setLocalScale(1.0f);
            hp->transform().setLocalPosition({0.0f, -20.0f, 0.0f});
            healthBar = hp->getComponent<HealthBar>();
            hp->setActive(false);
        }

    // The formation place.
    if (policy_.lanes.own) {
        placeOnLane(userData, herokey);
    } else if (policy_.formation.mirrored) {
        StartPos.x = mainRobo ? 500.0f : 550.0f - static_cast<float>(job) * 35.0f;
    } else if (mainRobo) {
        StartPos.x = policy_.formation.leaderX;
        if (policy_.formation.nameTag) {
            addNameTag();
        } else if (robo.pilot == 0 && engine::Templates::has("Prefabs/meArrow")) {
            if (GameObject* me = engine::Templates::instantiate("Prefabs/meArrow")) {
                me->setName("meArrow");
                me->setParent(&gameObject(), false);
                me->transform().setLocalScale(1.0f);
                me->transform().setLocalPosition({0.0f, headendYpos + 22.0f, 0.0f});
            }
        }
    } else if (policy_.formation.friendSpots) {
        StartPos.x = 60.0f * static_cast<float>(engine::Random::range(-3, 0)) - 300.0f;
    } else {
        StartPos.x = static_cast<float>(job) * 35.0f - 500.0f;
    }
    const auto& team = userData.teamlist;
    const auto it = std::find(team.begin(), team.end(), herokey);
    teamIdx = it == team.end() ? -1 : static_cast<std::int32_t>(it - team.begin());
    if (!policy_.lanes.own) StartPos.y = static_cast<float>(teamIdx) * 25.0f - 20.0f;

    if (SkillBtn) SkillBtn->cooltime = 1.0f / (skillspd * 0.01f);
    setAniDirection(!policy_.formation.mirrored);

    // Draw order: lower rows in front; the leader above the tutorial's cover until it is done.
    // Lane-bound robots all draw at one order.
    if (policy_.lanes.own) {
        setDrawOrder(-98);
    } else if (policy_.formation.mirrored) {
        setDrawOrder(-100 - static_cast<int>(StartPos.y));
    } else {
        if (body) body->addComponent<UiModelRenderer>();
        int order = -98 - static_cast<int>(StartPos.y);
        if (policy_.tutorial && mainRobo && userData.t2 == 0) order = 100;
        setDrawOrder(order);
    }

    // The pilot.
    if (stats->hasPilot) {
        if (mainRobo && policy_.items.pilotItemPeriod > 0)
            invokeRepeating("pilotskill", policy_.items.pilotItemPeriod,
                            policy_.items.pilotItemPeriod);
        invoke("pilotbuff", 0.2f);
        GameObject* portrait = engine::Templates::instantiate("Prefabs/pilot/pilot" + pilotKey_);
        if (portrait) {
            portrait->setName("pilot" + pilotKey_);
            GameObject* parent = body ? body : &gameObject();
            portrait->setParent(parent, false);
            portrait->transform().setLocalScale(1.0f);
            portrait->transform().setLocalPosition({0.0f, headendYpos + 102.0f, 0.0f});
            pilotSkeleton = portrait->getComponentInChildren<engine::SkeletonAnimation>(true);
            if (engine::SkeletonAnimation* ps = pilotSkeleton.get()) {
                if (skeletonHero && skeletonHero->meshRenderer() && ps->meshRenderer())
                    ps->meshRenderer()->setSortingOrder(
                        skeletonHero->meshRenderer()->sortingOrder());
                engine::Ref<RobotUnit> self(this);
                ps->state().onComplete.add([self](engine::TrackEntry& t) {
                    if (RobotUnit* r = self.get()) r->pilotAniCompleteEvent(t);
                });
                SetPilotAnimation(0, "battle", true);
            }
        }
        if (mainRobo && field)
            if (SkeletonAniDone* cut = field->bombPilot())
                if (cut->skeleton && pilotSkeleton)
                    cut->skeleton->setSkeletonData(pilotSkeleton->skeletonData());
    }

    setHp(MaxHealth);
    updateTimeBuf();
    if (!policy_.entry.haltedUntilFight)
        invokeRepeating("playerUpdate", BattleField::updateSec, BattleField::updateSec);
    SetAnimation("idle", true);
    if (!policy_.entry.runsIn) transform().setLocalPosition(StartPos);
    InitPlayer(0.0f);
    if (policy_.formation.nameTag) invoke("CheckName", 0.1f);
    if (engine::CircleCollider2D* c = collider()) {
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
    const int index = static_cast<int>(at - keys.begin());
    const bool leader = !userData.teamlist.empty() && userData.teamlist.front() == herokey;
    if (count < 3 && leader) {
        floor = 2;
        StartPos.x = -100.0f;
    } else {
        floor = index % 3 + 1;
        StartPos.x =
            static_cast<float>(index / 3) * 76.0f - 100.0f - static_cast<float>(count / 3) * 38.0f;
    }
    StartPos.y = field ? field->laneY(floor) : 0.0f;
    StartPos.z = 0.0f;
}

void RobotUnit::pilotbuff() {
    BattleField* field = gameScene.get();
    if (!field || pilotBuff_.empty()) return;
    GameObject* layer = field->robotLayer();
    if (!layer) return;
    for (GameObject* c : layer->children()) {
        RobotUnit* r = c->getComponent<RobotUnit>();
        if (!r) continue;
        const std::string stat = applyPilotBuff(pilotBuff_, r->MaxHealth, r->atk, r->def, r->crt);
        if (stat == "hp") r->setHp(r->MaxHealth);
    }
}

// ---- run-in and run-off -----------------------------------------------------------------------

void RobotUnit::refreshItemButtons() {
    BattleField* field = gameScene.get();
    if (!field || !mainRobo) return;
    UserData* ud = field->fieldUserData();
    CoolingBtn* buttons[] = {field->boosterBtn(), field->shieldBtn(), field->bombBtn()};
    const long long counts[] = {ud ? ud->booster : 0, ud ? ud->shield : 0, ud ? ud->bomb : 0};
    for (int i = 0; i < 3; ++i) {
        if (!buttons[i]) continue;
        buttons[i]->clearCooldown();
        buttons[i]->setDisable(!pilotData || counts[i] <= 0);
    }
}

void RobotUnit::InitPlayer(float _sec) {
    if (!policy_.entry.runsIn) {
        // No run-in: full health where the unit stands, halted for 2 s after `_sec`.
        drag = false;
        kick = false;
        dragNum = 0;
        setHp(MaxHealth);
        if (skeletonHero) skeletonHero->setAlpha(1.0f);
        stopupdate = true;
        const float ps = playSpeed();
        engine::Ref<RobotUnit> self(this);
        engine::tweens().delay(2.0f / ps).setDelay(_sec / ps).onComplete([self] {
            if (RobotUnit* r = self.get()) r->stopupdate = false;
        });
        SetAnimation("idle", true);
        return;
    }
    BattleField* field = gameScene.get();
    const bool refill = !policy_.entry.haltedUntilFight;
    drag = false;
    if (refill) kick = false;
    dragNum = 0;
    if (refill) setHp(MaxHealth);
    refreshItemButtons();
    if (SkillBtn) SkillBtn->clearCooldown();
    if (skeletonHero) skeletonHero->setAlpha(1.0f);
    if (field && refill) field->clearRootList();
    stopupdate = true;
    SetAnimation("run", true);
    if (pilotSkeleton && refill) pilotSkeleton->gameObject().setActive(true);
    if (policy_.display.overHead() && healthBar) healthBar->transform().setLocalY(headendYpos);

    engine::Transform& t = transform();
    if (_sec != 0.0f) {
        t.setLocalX(StartPos.x + policy_.entry.from);
    } else {
        t.setLocalPosition({StartPos.x + policy_.entry.from, StartPos.y, StartPos.z});
        _sec = 1.6f;
    }
    const float ps = playSpeed();
    const float wait = policy_.entry.delay / ps;
    if (policy_.entry.haltedUntilFight)
        unitSound("Sounds/run", engine::Random::range(0.0f, 0.2f));
    else
        unitSound("Sounds/run", engine::Random::range(wait - 0.4f, wait - 0.2f));
    engine::Ref<RobotUnit> self(this);
    engine::tweens()
        .moveLocalX(t, StartPos.x, _sec / ps)
        .setDelay(wait)
        .setEase(engine::Ease::Linear)
        .onComplete([self] {
            RobotUnit* r = self.get();
            if (!r) return;
            if (!r->policy_.entry.haltedUntilFight) {
                r->stopupdate = false;
                r->playerUpdate();
            } else {
                r->SetAnimation("idle", true);
            }
        });
    if (SkillBtn) {
        if (policy_.skill.startsRandom)
            SkillBtn->coolDown(engine::Random::range(0.4f, 0.8f));
        else
            SkillBtn->coolDown(static_cast<float>(5 - teamIdx) * 0.16f - 0.1f);
    }
    if (policy_.body.growsAtEntry)
        if (engine::CircleCollider2D* c = collider())
            c->setRadius(c->radius() * policy_.body.colliderGrowth);
}

void RobotUnit::FightStart() {
    stopupdate = false;
    invokeRepeating("playerUpdate", BattleField::updateSec, BattleField::updateSec);
}

void RobotUnit::runToEnd(float _sec) {
    const float ps = playSpeed();
    engine::Ref<RobotUnit> self(this);
    engine::tweens().delay(0.5f / ps, &gameObject()).onComplete([self, _sec, ps] {
        RobotUnit* r = self.get();
        if (!r) return;
        r->stopupdate = true;
        unitSound("Sounds/run", engine::Random::range(0.0f, 0.2f));
        r->SetAnimation("run", true);
        r->setAniDirection(true);
        engine::Transform& t = r->transform();
        engine::tweens()
            .moveLocalX(t, t.localPosition().x + 1100.0f, _sec / ps)
            .setEase(engine::Ease::Linear)
            .onComplete([self] {
                if (RobotUnit* u = self.get())
                    u->transform().setLocalX(u->StartPos.x + u->policy_.entry.from);
            });
    });
}

// ---- the tick, targets and basic attacks -------------------------------------------------------

void RobotUnit::FindNearEnemy() {
    nearEnemy = nullptr;
    nearEnemyUnit_ = nullptr;
    BattleField* field = gameScene.get();
    if (!field) return;
    const float x = transform().localPosition().x;
    float best = 0.0f;
    GameObject* found = nullptr;
    UnitTarget* foundUnit = nullptr;
    const std::size_t n = field->targetCount();
    for (std::size_t i = 0; i < n; ++i) {
        GameObject* e = field->targetAt(i);
        if (!e || (policy_.target.mustBeShown && !e->activeInHierarchy())) continue;
        UnitTarget* t = field->targetUnitAt(i);
        if (!t || t->targetDead() || (policy_.target.skipDragged && t->targetDragged())) continue;
        if (policy_.lanes.own &&
            (!onOwnLane(t->targetFloor()) ||
             std::fabs(e->transform().localPosition().y - transform().localPosition().y) > 5.0f))
            continue;
        const float d = std::fabs(x - e->transform().localPosition().x);
        if (!found || d < best) {
            found = e;
            foundUnit = t;
            best = d;
        }
    }
    nearEnemy = found;
    nearEnemyUnit_ = foundUnit;
}

bool RobotUnit::EmemyExist() {
    BattleField* field = gameScene.get();
    if (!field) return false;
    const std::size_t n = field->targetCount();
    for (std::size_t i = 0; i < n; ++i) {
        GameObject* e = field->targetAt(i);
        if (!e || !e->activeInHierarchy()) continue;
        UnitTarget* t = field->targetUnitAt(i);
        if (!t || t->targetDead() || (policy_.target.insideField && t->targetStopped())) continue;
        if (!onOwnLane(t->targetFloor())) continue;
        return true;
    }
    return false;
}

bool RobotUnit::attackValid() {
    if (stopupdate) return false;
    BattleField* field = gameScene.get();
    if (!field) return false;
    if (policy_.target.insideField && !(transform().localPosition().x < maxX)) return false;
    const std::size_t n = field->targetCount();
    for (std::size_t i = 0; i < n; ++i) {
        UnitTarget* t = field->targetUnitAt(i);
        if (!t || t->targetDead() || (policy_.target.insideField && t->targetStopped())) continue;
        if (!onOwnLane(t->targetFloor())) continue;
        return true;
    }
    return false;
}

void RobotUnit::playerUpdate() {
    if (dead || drag || stopupdate || fieldHalts()) return;
    const std::string anim = currentAnimation();
    if (contains(anim, "skill") || contains(anim, "attack")) return;
    FindNearEnemy();
    GameObject* target = nearEnemy.get();
    if (!target) {
        SetAnimation("idle", true);
        return;
    }
    const float x = transform().localPosition().x;
    const float d = x - target->transform().localPosition().x;
    const float ps = playSpeed();
    float step = mspd * ps * policy_.move.step;
    if (d > 0) step = -step;
    const float nx = std::clamp(x + step, minX, maxX);
    setAniDirection(d <= 0);
    if (std::fabs(d) <= range) {
        AttackClick();
        return;
    }
    if (contains(anim, "kick") || contains(anim, "punch")) return;
    SetAnimation(std::string(policy_.move.animation), true);
    engine::tweens()
        .moveLocalX(transform(), nx, BattleField::updateSec)
        .setEase(engine::Ease::Linear);
}

void RobotUnit::AttackClick() {
    if (!AttackCoolded) return;
    AttackCoolded = false;
    invoke("CoolingAttack", 1.0f / (aspd * 0.01f) / (playSpeed() * boosterSpeed));
    if (dead || drag || stopupdate) return;
    if (contains(currentAnimation(), "skill") || !attackValid()) return;
    FindNearEnemy();
    GameObject* target = nearEnemy.get();
    if (!target) return;
    const float d = transform().localPosition().x - target->transform().localPosition().x;
    const bool mirrored = skeletonHero && skeletonHero->flipX();
    const bool facing = mirrored ? d < 0 : d > 0;
    if (!(range > std::fabs(d) && (facing || std::fabs(d) < 50.0f))) return;
    if (job >= 2 && std::fabs(d) > 200.0f * geometry()) {
        if (skeletonHero) skeletonHero->state().clearTrack(0);
        SetAnimation("attack_range", false);
    } else {
        SetAnimation(kick ? "kick" : "punch", false);
        kick = !kick;
    }
}

void RobotUnit::CoolingAttack() {
    AttackCoolded = true;
}

void RobotUnit::AttackEnemysInRange(float reach) {
    BattleField* field = gameScene.get();
    if (!field) return;
    const float x = transform().localPosition().x;
    const bool mirrored = skeletonHero && skeletonHero->flipX();
    bool hit = false;
    const std::size_t n = field->targetCount();
    for (std::size_t i = 0; i < n; ++i) {
        GameObject* e = field->targetAt(i);
        if (!e || (policy_.target.mustBeShown && !e->activeInHierarchy())) continue;
        const float r = engine::Random::value();
        UnitTarget* t = field->targetUnitAt(i);
        if (!t || !onOwnLane(t->targetFloor())) continue;
        const float dx = x - e->transform().localPosition().x;
        const bool facing = mirrored ? dx < 0 : dx > 0;
        if (!(reach > std::fabs(dx) && (facing || std::fabs(dx) < collidersize * 0.5f))) continue;
        float damage = atk;
        const bool critical = crt > r;
        if (critical) damage = atk + atk * crtpwr;
        t->targetHit("", damage, pierce, critical);
        hit = true;
    }
    if (hit) unitSound(std::string(policy_.hits.meleeSound));
}

void RobotUnit::SetAnimation(const std::string& animationName, bool loop) {
    engine::SkeletonAnimation* sk = skeletonHero.get();
    if (!sk) return;
    if (sk->animationName() == animationName) return;
    if (contains(animationName, "attack") || animationName == "skill" || animationName == "kick" ||
        animationName == "punch" || animationName == "death")
        engine::tweens().kill(gameObject());
    sk->state().clearTrack(0);
    if (auto entry = sk->state().setAnimation(0, animationName, loop)) entry->timeScale = 1.6f;
}

void RobotUnit::setAniDirection(bool rignt) {
    if (!skeletonHero) return;
    if (policy_.move.turnsOnlyIdle) {
        const std::string anim = currentAnimation();
        if (anim != "run" && anim != "idle") return;
    }
    skeletonHero->setFlipX(rignt);
}

void RobotUnit::HandleEvent(engine::TrackEntry&, const engine::SkeletonEvent& e) {
    const std::string& name = e.name;
    if (name == "punch" || name == "kick") {
        AttackEnemysInRange(job >= 2 ? 200.0f : range);
    } else if (contains(name, "skill_end")) {
        SkillAttackEnemyInRange(skillfront, skillback);
    } else if (contains(name, "range")) {
        fireShot(name);
    }
}

void RobotUnit::fireShot(const std::string& eventName) {
    if (policy_.lanes.own) {
        fireLaneShot(eventName);
        return;
    }
    if (!policy_.shots.unguarded &&
        (dead || contains(currentAnimation(), "skill") || !attackValid()))
        return;
    BattleField* field = gameScene.get();
    if (!field) return;
    const auto parts = split(eventName, '_');
    if (parts.size() < 4) return;
    const std::string type = parts[1];
    const float s =
        skeletonHero && skeletonHero->skeletonData() ? skeletonHero->skeletonData()->scale() : 1.0f;
    const float dx = number(parts[2]) * s;
    const float dy = std::max(number(parts[3]) * s, 50.0f);
    const Vec3 p = transform().localPosition();
    FindNearEnemy();
    GameObject* target = nearEnemy.get();
    Vec3 aim;
    if (target) {
        const Vec3 tp = target->transform().localPosition();
        setAniDirection(p.x - tp.x <= 0);
        UnitTarget* t = nearEnemyUnit();
        aim.y = (t ? t->targetAimHeight() : 0.0f) + tp.y;
        aim.z = tp.z;
        aim.x = tp.x;
        if (std::fabs(p.x - tp.x) > range) aim.x = tp.x > p.x ? p.x + range : p.x - range;
    }
    const bool mirrored = skeletonHero && skeletonHero->flipX();
    if (!target) {
        aim.x = mirrored ? p.x + range : p.x - range;
        aim.y = p.y + dy;
        aim.z = p.z;
    }
    const float launchX = mirrored ? -dx : dx;
    if (target && std::fabs(p.x - target->transform().localPosition().x) < 200.0f) {
        SetAnimation(kick ? "kick" : "punch", false);
        kick = !kick;
        return;
    }
    // Only the types the robots launch make a projectile, and a homing-less arc needs a
    // target: nothing is left in the projectile layer that would never fly or end.
    const auto launch = robotLaunch(type);
    if (!launch || (launch->arc && !target)) return;
    GameObject* layer = field->arrowLayer();
    GameObject* obj = engine::Templates::instantiate("Prefabs/range/" + type, layer);
    if (!obj) return;
    obj->setName(std::string(policy_.shots.shotTag) + "_" + type);
    obj->transform().setLocalPosition({p.x + launchX, p.y + dy, p.z});
    obj->transform().setLocalScale(1.0f);
    Arrow* arrow = obj->getComponent<Arrow>();
    if (!arrow) {
        engine::destroy(*obj);
        return;
    }
    arrow->pierce = pierce;
    arrow->crtpwr = crtpwr;
    arrow->critical = engine::Random::value() < crt;
    const float ps = playSpeed();
    if (launch->arc && policy_.shots.unguarded) {
        UnitTarget* t = nearEnemyUnit();
        const float raise = 0.001f * (t ? t->targetAimHeight() : 0.0f);
        arrow->shoot(type, target->transform().position() + Vec3{0.0f, raise, 0.0f}, atk,
                     ps * launch->speed);
    } else if (launch->arc)
        arrow->shoot(type, target->transform().position(), atk, ps * launch->speed);
    else
        arrow->shoot(type, aim, atk, ps * launch->speed);
}

void RobotUnit::fireLaneShot(const std::string& eventName) {
    if (policy_.shots.needFight &&
        (dead || contains(currentAnimation(), "skill") || !attackValid()))
        return;
    BattleField* field = gameScene.get();
    if (!field) return;
    const auto parts = split(eventName, '_');
    if (parts.size() < 4) return;
    const std::string type = parts[1];
    const float g = geometry();
    const float s =
        skeletonHero && skeletonHero->skeletonData() ? skeletonHero->skeletonData()->scale() : 1.0f;
    const bool mirroredAtEvent = skeletonHero && skeletonHero->flipX();
    float offset = number(parts[2]) * s * g;
    if (mirroredAtEvent) offset = -offset;
    const float dy = std::max(number(parts[3]) * s * g, 50.0f * g);
    const Vec3 p = transform().localPosition();
    FindNearEnemy();
    GameObject* target = nearEnemy.get();
    UnitTarget* t = nearEnemyUnit();
    Vec3 aim;
    if (target) {
        const Vec3 tp = target->transform().localPosition();
        setAniDirection(p.x - tp.x <= 0);
        aim.x = tp.x;
        if (std::fabs(p.x - tp.x) > range) aim.x = tp.x > p.x ? p.x + range : p.x - range;
        aim.y = tp.y + (t ? t->targetAimHeight() : 0.0f);
        aim.z = tp.z;
    } else {
        const bool mirrored = skeletonHero && skeletonHero->flipX();
        aim.x = mirrored ? p.x + range : p.x - range;
        aim.y = p.y + dy;
        aim.z = p.z;
    }
    if (target && std::fabs(p.x - target->transform().localPosition().x) < 200.0f * g) {
        SetAnimation(kick ? "kick" : "punch", false);
        kick = !kick;
        return;
    }
    // Only the launched types make a projectile; an arc without a target is not shot.
    const auto launch = robotLaunch(type);
    if (!launch || (launch->arc && !target)) return;
    GameObject* obj = engine::Templates::instantiate("Prefabs/range/" + type, field->arrowLayer());
    if (!obj) return;
    obj->setName(std::string(policy_.shots.shotTag) + "_" + type);
    obj->transform().setLocalPosition({p.x + offset, p.y + dy, p.z});
    obj->transform().setLocalScale(g);
    Arrow* arrow = obj->getComponent<Arrow>();
    if (!arrow) {
        engine::destroy(*obj);
        return;
    }
    arrow->pierce = pierce;
    arrow->crtpwr = crtpwr;
    arrow->critical = engine::Random::value() < crt;
    arrow->scaleSize = 0.6f * g;
    arrow->explodeY = field->laneY(floor) + 20.0f;
    arrow->floor = floor;
    const float ps = playSpeed();
    if (launch->arc) {
        // Raised a thousandth of the aim height in scene units of the arc's formula.
        Vec3 to = target->transform().position();
        to.y += (t ? t->targetAimHeight() : 0.0f) * 0.001f * arrow->arcUnit;
        arrow->shoot(type, to, atk, ps * launch->speed);
    } else {
        arrow->shoot(type, aim, atk, ps * launch->speed);
    }
}

void RobotUnit::AniCompleteEvent(engine::TrackEntry& trackEntry) {
    const std::string& name = trackEntry.animationName();
    if (name == "death") {
        if (BattleField* f = gameScene.get()) f->PlayerDie(gameObject());
        return;
    }
    if (dead || name == "walk" || name == "run" || name == "idle") return;
    SetAnimation("idle", true);
}

// ---- drag ---------------------------------------------------------------------------------------

void RobotUnit::onDragDropStart() {
    if (stopupdate || dragNum >= policy_.drag.max) return;
    UIDragDropItem::onDragDropStart();
    SetAnimation("idle", true);
    if (policy_.drag.stopsTweens) engine::tweens().kill(gameObject());
    drag = true;
    ++dragNum;
    if (skeletonHero) skeletonHero->setColor(kCyan);
}

void RobotUnit::onDragDropRelease(GameObject* surface) {
    UIDragDropItem::onDragDropRelease(surface);
    drag = false;
    const float x = std::clamp(transform().localPosition().x, minX, maxX);
    BattleField* field = gameScene.get();
    if (policy_.lanes.own && field && field->laneCount() > 0) {
        // The drop height picks the lane.
        floor = laneAt(*field, transform().localPosition().y);
        transform().setLocalPosition({x, field->laneY(floor), 0.0f});
        if (skeletonHero) skeletonHero->setColor(engine::Color::white());
        return;
    }
    if (skeletonHero) skeletonHero->setColor(engine::Color::white());
    if (policy_.tutorial && mainRobo && field) {
        UserData* ud = field->fieldUserData();
        if (ud && ud->t2 == 0) {
            setDrawOrder(-98 - static_cast<int>(StartPos.y));
            field->ShowTutorial(0.0f, 1.0f);
        }
    }
    transform().setLocalPosition({x, StartPos.y, StartPos.z});
}

// ---- skills -------------------------------------------------------------------------------------

bool RobotUnit::inSkillArea(float x, float p, float front, float back) const {
    const bool mirrored = skeletonHero && skeletonHero->flipX();
    if (mirrored) return x > p - back && x < p + front;
    return x > p - front && x < p + back;
}

void RobotUnit::SkillClick(GameObject*) {
    if (dead || drag || stopupdate || (policy_.skill.clickChecksField && fieldHalts()) ||
        contains(currentAnimation(), "skill")) {
        if (SkillBtn) SkillBtn->clearCooldown();
        return;
    }
    if (policy_.tutorial && mainRobo)
        if (BattleField* f = gameScene.get()) f->ShowTutorial(0.0f, 1.0f);
    unitSound(policy_.hits.pilotVoices && pilotData && boy == 0 ? "Sounds/voice_girlskill"
                                                                : "Sounds/skill");
    SetAnimation("skill", false);
}

bool RobotUnit::SkillValidInRange(float front, float back) {
    BattleField* field = gameScene.get();
    if (!field) return false;
    const float p = transform().localPosition().x;
    if (job != 3) {
        if (policy_.target.insideField && !(p < maxX)) return false;
        const std::size_t n = field->targetCount();
        for (std::size_t i = 0; i < n; ++i) {
            UnitTarget* t = field->targetUnitAt(i);
            GameObject* e = t ? field->targetAt(i) : nullptr;
            if (e && !t->targetDead() && onOwnLane(t->targetFloor()) &&
                inSkillArea(e->transform().localPosition().x, p, front, back))
                return true;
        }
        return false;
    }
    if (!EmemyExist()) return false;
    GameObject* layer = field->robotLayer();
    if (!layer) return false;
    for (GameObject* c : layer->children()) {
        RobotUnit* r = c->getComponent<RobotUnit>();
        if (r && !r->dead && onOwnLane(r->floor) &&
            inSkillArea(c->transform().localPosition().x, p, front, back))
            return true;
    }
    return false;
}

void RobotUnit::SkillAttackEnemyInRange(float front, float back) {
    BattleField* field = gameScene.get();
    if (!field) return;
    const float p = transform().localPosition().x;
    if (job == 3) {
        unitSound("Sounds/heal");
        GameObject* layer = field->robotLayer();
        if (!layer) return;
        std::vector<engine::Ref<RobotUnit>> healed;
        for (GameObject* c : layer->children()) {
            RobotUnit* r = c->getComponent<RobotUnit>();
            if (r && !r->dead && onOwnLane(r->floor) &&
                inSkillArea(c->transform().localPosition().x, p, front, back))
                healed.emplace_back(r);
        }
        for (auto& r : healed)
            if (r) r->onHeal(skillpwr);
        return;
    }
    unitSound("Sounds/impact");
    std::vector<engine::Ref<GameObject>> hit;
    const std::size_t n = field->targetCount();
    for (std::size_t i = 0; i < n; ++i) {
        GameObject* e = field->targetAt(i);
        if (!e || !e->activeInHierarchy()) continue;
        UnitTarget* t = field->targetUnitAt(i);
        if (!t || t->targetDead() || !onOwnLane(t->targetFloor())) continue;
        if (inSkillArea(e->transform().localPosition().x, p, front, back)) hit.emplace_back(e);
    }
    engine::Ref<RobotUnit> self(this);
    for (auto& ref : hit) {
        GameObject* e = ref.get();
        if (!e) continue;
        UnitTarget* t = targetOf(e);
        if (!t) continue;
        if (job == 2) {
            t->targetMagic(charidx, skillpwr * 0.33f);
            engine::tweens().delay(0.25f, e).setLoops(2).onStepComplete([self, ref] {
                RobotUnit* r = self.get();
                UnitTarget* u = targetOf(ref.get());
                if (r && u) u->targetMagic(r->charidx, r->skillpwr * 0.33f);
            });
        } else {
            const float skillatk = (atk + skillpwr) * 0.33f;
            t->targetHit(charidx, skillatk, pierce, false);
            engine::tweens().delay(0.25f, e).setLoops(2).onStepComplete([self, ref, skillatk] {
                RobotUnit* r = self.get();
                UnitTarget* u = targetOf(ref.get());
                if (r && u) u->targetHit(r->charidx, skillatk, r->pierce, false);
            });
        }
    }
}

void RobotUnit::AiSkill() {
    if (dead || drag || stopupdate || decisionHalts()) return;
    if (!SkillValidInRange(skillfront, skillback)) return;
    if (policy_.skill.ownSchedule || (!SkillBtn && policy_.skill.withoutButton))
        SkillClick(nullptr);
    else if (SkillBtn)
        SkillBtn->ForceBtnClick();
}

void RobotUnit::updateTimeBuf() {
    const float ps = playSpeed();
    if (!policy_.move.fullSpeedContract) {
        // Only the body's animation follows the speed; the walking speed stays as it is.
        if (skeletonHero) skeletonHero->timeScale = ps;
        return;
    }
    mspd = (origin_mspd * ps) * boosterSpeed;
    if (skeletonHero) skeletonHero->timeScale = ps * boosterSpeed;
    if (pilotSkeleton) pilotSkeleton->timeScale = ps * boosterSpeed;
    BattleField* field = gameScene.get();
    if (mainRobo && field) {
        const std::pair<CoolingBtn*, float> items[] = {{field->boosterBtn(), origin_booster_ctime},
                                                       {field->shieldBtn(), origin_shield_ctime},
                                                       {field->bombBtn(), origin_bomb_ctime}};
        for (const auto& [btn, ctime] : items) {
            if (!btn) continue;
            btn->cooltime = ctime;
            btn->SetSpeed(ps);
        }
    }
    if (SkillBtn) SkillBtn->SetSpeed(ps * boosterSpeed);
    cancelInvoke("AiSkill");
    if (policy_.skill.ownSchedule) {
        // The leader tries first, the fifth robot last; the first delay is divided by the speed
        // once more than the period.
        const float speed = ps * boosterSpeed;
        skillcooltime = 1.0f / (skillspd * 0.01f) / speed;
        const float factor = 1.0f - (static_cast<float>(5 - teamIdx) * 0.16f - 0.16f);
        const float first = skillcooltime * factor / speed + 0.1f;
        const float r = engine::Random::range(0.1f, 0.8f);
        invokeRepeating("AiSkill", first, skillcooltime + r);
        return;
    }
    const int autoOnPref = field ? field->storedAutoOn() : 1;
    if (autoOnPref >= 1) {
        const float period = 0.5f / (ps * boosterSpeed);
        invokeRepeating("AiSkill", period, period);
    }
}

void RobotUnit::pilotskill() {
    if (dead || !attackValid()) return;
    if (!(engine::Random::value() < 0.4f)) return;
    switch (engine::Random::range(0, 3)) {
        case 0:
            BoosterBtnClick();
            break;
        case 1:
            ShieldBtnClick();
            break;
        default:
            DropBomb();
            break;
    }
}

void RobotUnit::AiOff(GameObject& t, float time) {
    if (!autoOn) return;
    engine::tweens().kill(t);
    AIOn = false;
    engine::Ref<RobotUnit> self(this);
    engine::tweens().delay(time / playSpeed(), &t).onComplete([self] {
        if (RobotUnit* r = self.get(); r && r->autoOn) r->AIOn = true;
    });
}

// ---- items --------------------------------------------------------------------------------------

void RobotUnit::setItemLabel(engine::UILabel* label, long long count) {
    if (label) label->setText(std::to_string(count));
}

void RobotUnit::BoosterBtnClick() {
    BattleField* field = gameScene.get();
    CoolingBtn* btn = field ? field->boosterBtn() : nullptr;
    if (dead || (policy_.items.needFight && (stopupdate || decisionHalts())) ||
        (policy_.items.stopOnResult && decisionHalts())) {
        if (btn) btn->clearCooldown();
        return;
    }
    unitSound("Sounds/boxopen");
    engine::Ref<RobotUnit> self(this);
    if (GameObject* fx = boosterT.get()) {
        if (policy_.items.restart) engine::tweens().kill(*fx);
        fx->setActive(true);
        engine::tweens().delay(boosterduraiton, fx).onComplete([self] {
            RobotUnit* r = self.get();
            if (!r) return;
            if (r->boosterT) r->boosterT->setActive(false);
            r->boosterSpeed = 1.0f;
            r->updateTimeBuf();
        });
    }
    boosterSpeed = 1.6f;
    updateTimeBuf();
    if (UserData* ud = field ? field->fieldUserData() : nullptr) {
        ud->booster -= 1;
        if (ud->booster == 0 && btn) btn->setDisable(true);
        setItemLabel(field->boosterNum(), ud->booster);
    }
}

void RobotUnit::ShieldBtnClick() {
    BattleField* field = gameScene.get();
    CoolingBtn* btn = field ? field->shieldBtn() : nullptr;
    if (dead || (policy_.items.needFight && (stopupdate || decisionHalts())) ||
        (policy_.items.stopOnResult && decisionHalts())) {
        if (btn) btn->clearCooldown();
        return;
    }
    unitSound("Sounds/shield");
    if (GameObject* fx = shieldT.get()) {
        if (policy_.items.restart) engine::tweens().kill(*fx);
        fx->setActive(true);
        engine::Ref<GameObject> fxRef(fx);
        engine::tweens().delay(shieldduraiton, fx).onComplete([fxRef] {
            if (GameObject* o = fxRef.get()) o->setActive(false);
        });
    }
    if (UserData* ud = field ? field->fieldUserData() : nullptr) {
        ud->shield -= 1;
        if (ud->shield == 0 && btn) btn->setDisable(true);
        setItemLabel(field->shieldNum(), ud->shield);
    }
}

void RobotUnit::BombClick() {
    if (dead || (policy_.items.needFight && (stopupdate || decisionHalts())) ||
        (policy_.items.stopOnResult && decisionHalts()))
        return;
    BattleField* field = gameScene.get();
    if (pilotData && field) {
        if (SkeletonAniDone* cut = field->bombPilot()) {
            cut->gameObject().setActive(true);
            unitSound("Sounds/basehelp");
            if (GameObject* gc = field->gameChild(); gc && gc->transform().localScale().x < 1.0f)
                field->endDarkZoom();
            cut->SkeletonAniDoneSetAnimation("bomb", false, 0.0f,
                                             skeletonHero ? skeletonHero->timeScale : 1.0f);
        }
    }
    DropBomb();
}

void RobotUnit::DropBomb() {
    BattleField* field = gameScene.get();
    if (!field) return;
    unitSound("Sounds/plane");
    if (UserData* ud = field->fieldUserData()) {
        ud->bomb -= 1;
        if (ud->bomb == 0)
            if (CoolingBtn* b = field->bombBtn()) b->setDisable(true);
        setItemLabel(field->bombNum(), ud->bomb);
    }
    if (engine::SkeletonAnimation* plane = field->skeletonPlane()) {
        plane->timeScale = skeletonHero ? skeletonHero->timeScale : 1.0f;
        plane->state().clearTrack(0);
        plane->state().setAnimation(0, "plane", false);
    }
    std::vector<float> E;
    const std::size_t n = field->targetCount();
    for (std::size_t i = 0; i < n; ++i) {
        GameObject* e = field->targetAt(i);
        if (e && e->activeInHierarchy())
            E.push_back(e->transform().localPosition().x + policy_.items.bombAimOffset);
    }
    std::vector<float> F;
    for (int i = 0; i < 20; ++i)
        F.push_back(policy_.items.bombFallbackFrom + 30.0f * static_cast<float>(i));
    std::vector<float> targets;
    for (int b = 0; b < bombnum; ++b) {
        std::vector<float>& L = E.empty() ? F : E;
        // More bombs than places: the surplus is not dropped (there is no place left to draw).
        if (L.empty()) break;
        const int idx = engine::Random::range(0, static_cast<int>(L.size()));
        targets.push_back(L[static_cast<std::size_t>(idx)]);
        L.erase(L.begin() + idx);
    }
    std::sort(targets.begin(), targets.end());
    const float ps = playSpeed();
    GameObject* layer = field->arrowLayer();
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const float x = targets[i];
        GameObject* bomb = engine::Templates::instantiate("Prefabs/range/bomb", layer);
        if (!bomb) continue;
        bomb->setName(std::string(policy_.shots.shotTag) + "_bomb");
        bomb->transform().setLocalPosition({x, 500.0f, 0.0f});
        bomb->transform().setLocalScale(1.0f);
        bomb->transform().setLocalRotationZ(180.0f);
        Arrow* arrow = bomb->getComponent<Arrow>();
        if (arrow && arrow->skeletonArrow)
            if (engine::MeshRenderer* m = arrow->skeletonArrow->meshRenderer())
                m->setSortingOrder(static_cast<int>(x) + 500);
        if (!arrow) {
            engine::destroy(*bomb);
            continue;
        }
        engine::Ref<Arrow> aref(arrow);
        const float power = bombpower;
        const std::size_t turn = policy_.items.bombsRightFirst ? targets.size() - 1 - i : i;
        engine::tweens()
            .delay(static_cast<float>(turn) * 0.06f / ps, bomb)
            .onComplete([aref, x, power, ps] {
                if (Arrow* a = aref.get()) a->shoot("bomb", {x, 0.0f, 0.0f}, power, ps * 800.0f);
            });
    }
}

// ---- damage, healing, death ---------------------------------------------------------------------

void RobotUnit::onTriggerEnter2D(engine::Collider2D& other) {
    // A family whose dragged units stop shots lets the hit refuse them.
    if (!policy_.hits.whileStopped && (stopupdate || (drag && !policy_.shots.draggedStops))) return;
    GameObject& obj = other.gameObject();
    if (!contains(obj.name(), policy_.shots.hitTag)) return;
    Arrow* a = obj.getComponent<Arrow>();
    if (!a || a->dead || !onOwnLane(a->floor)) return;
    if (policy_.shots.splashAndCritical) {
        onDuelContact(obj, *a);
        return;
    }
    const float damage = a->atk;
    const float apierce = a->pierce;
    endProjectile(obj, *a);
    OnAttacked(damage, apierce, false);
}

void RobotUnit::onDuelContact(GameObject& obj, Arrow& a) {
    const float damage = a.atk;
    const float apierce = a.pierce;
    if (contains(obj.name(), "bomb")) {
        // Every robot of the own side within 160 of the bomb, the touched one included.
        BattleField* field = gameScene.get();
        GameObject* layer = field ? field->robotLayer() : nullptr;
        std::vector<engine::Ref<RobotUnit>> struck;
        const float bx = obj.transform().localPosition().x;
        if (layer)
            for (GameObject* c : layer->children())
                if (RobotUnit* r = c->getComponent<RobotUnit>();
                    r && std::fabs(c->transform().localPosition().x - bx) < 160.0f)
                    struck.emplace_back(r);
        for (auto& r : struck)
            if (r) r->OnAttacked(std::string(), static_cast<double>(damage), apierce, false);
    } else {
        double d = damage;
        if (a.critical) d = damage + damage * a.crtpwr;
        OnAttacked(std::string(), d, apierce, a.critical);
    }
    endProjectile(obj, a);
}

void RobotUnit::endProjectile(GameObject& obj, Arrow& a) {
    if (contains(obj.name(), "laser")) {
        BattleField* field = gameScene.get();
        GameObject* layer = field ? field->arrowLayer() : nullptr;
        if (GameObject* copy = engine::Templates::instantiate(obj, layer)) {
            copy->setName("explosion");
            copy->transform().setPosition(obj.transform().position());
            copy->transform().setLocalScale(1.0f);
            for (auto* c : copy->getComponentsInChildren<engine::Collider2D>(true))
                c->setEnabled(false);
            if (auto* ca = copy->getComponent<Arrow>()) ca->dead = true;
            if (auto* sk = copy->getComponentInChildren<engine::SkeletonAnimation>(true)) {
                sk->initialize(true);
                engine::Ref<GameObject> cref(copy);
                sk->state().onComplete.add([cref](engine::TrackEntry& t) {
                    if (t.animationName() == "explosion")
                        if (GameObject* o = cref.get()) engine::destroy(*o);
                });
                sk->state().setAnimation(0, "explosion", false);
            } else {
                engine::destroy(*copy);
            }
        }
    } else {
        a.explosion();
    }
}

void RobotUnit::targetHit(const std::string& charname, double damage, float hitPierce,
                          bool critical) {
    if (policy_.hits.named) {
        OnAttacked(charname, damage, hitPierce, critical);
        return;
    }
    OnAttacked(static_cast<float>(damage), hitPierce, false);
}

void RobotUnit::targetMagic(const std::string& charname, float rate) {
    if (policy_.hits.named) {
        onMagic(charname, rate);
        return;
    }
    OnAttacked(static_cast<float>(curHealth) * rate * 0.01f, 0.0f, false);
}

void RobotUnit::onMagic(const std::string& charname, float _rate) {
    OnAttacked(charname, curHealth * _rate * 0.01, 0.0f, false);
}

void RobotUnit::OnAttacked(const std::string& charname, double damage, float hitPierce,
                           bool critical) {
    if (!policy_.hits.named) {
        OnAttacked(static_cast<float>(damage), hitPierce, false);
        return;
    }
    if (dead || (!policy_.hits.whileStopped && (drag || stopupdate)) ||
        (!policy_.hits.duringSkill && contains(currentAnimation(), "skill")) || fieldHalts())
        return;
    if (engine::Random::value() < avoid) {
        showAttackDamage(policy_.display.dodgeShowsDamage ? damage : 0.0, false,
                         unitString("회피"));
        return;
    }
    if (pilotData) SetPilotAnimation(0, "attacked", false);
    if (healthBar) engine::tweens().kill(healthBar->gameObject());
    double d = damage + damage * (hitPierce - def);
    if (d < 0) d = 0;
    std::optional<std::string> text;
    bool shownCritical = critical && policy_.display.ownCritical;
    if (shieldT && shieldT->activeSelf()) {
        d = d * 0.3;
        text = unitString("보호막");
        shownCritical = false;
    }
    showAttackDamage(d, shownCritical, text);
    addHp(-d);
    VibrateTransform();
    if (curHealth > 0) {
        if (contains(currentAnimation(), "idle")) {
            SetAnimation("attacked", false);
            if (policy_.hits.pilotVoices && mainRobo && pilotData)
                unitSound(boy != 0 ? "Sounds/voice_boyattacked" : "Sounds/voice_girlattacked");
        }
    } else {
        dieNow();
    }
    BattleField* field = gameScene.get();
    if (mainRobo && field)
        if (engine::UISprite* red = field->redEffect()) {
            engine::tweens().kill(*red);
            red->setAlpha(1.0f);
            engine::tweenAlpha(*red, 0.0f, 0.2f / playSpeed());
        }
    if (!charname.empty()) showSkillAttackEffect(charname, {0.0f, headendYpos * 0.5f, 0.0f});
}

void RobotUnit::showSkillAttackEffect(const std::string&, Vec3 pos) {
    if (!engine::Templates::has("Prefabs/battle/skill")) return;
    GameObject* fx = engine::Templates::instantiate("Prefabs/battle/skill", &gameObject());
    if (!fx) return;
    fx->setName("skill");
    fx->transform().setLocalScale(1.0f);
    fx->transform().setLocalPosition(pos);
}

void RobotUnit::OnAttacked(float damage, float hitPierce, bool) {
    // Families with named hits take a plain hit as one without a name.
    if (policy_.hits.named) {
        OnAttacked(std::string(), static_cast<double>(damage), hitPierce, false);
        return;
    }
    if (dead || drag || stopupdate || contains(currentAnimation(), "skill") || fieldHalts()) return;
    const float r = engine::Random::value();
    if (r < avoid) {
        showAttackDamage(policy_.display.dodgeShowsDamage ? damage : 0.0, false,
                         unitString("회피"));
        return;
    }
    if (pilotData) SetPilotAnimation(0, "attacked", false);
    if (healthBar) engine::tweens().kill(healthBar->gameObject());
    float d = damage + damage * (hitPierce - def);
    if (d < 0) d = 0;
    std::optional<std::string> text;
    if (shieldT && shieldT->activeSelf()) {
        d = d * 0.3f;
        text = unitString("보호막");
    }
    showAttackDamage(d, false, text);
    addHp(-static_cast<double>(d));
    VibrateTransform();
    if (curHealth > 0) {
        if (contains(currentAnimation(), "idle")) {
            SetAnimation("attacked", false);
            if (mainRobo && pilotData)
                unitSound(boy != 0 ? "Sounds/voice_boyattacked" : "Sounds/voice_girlattacked");
        }
    } else {
        dieNow();
    }
    BattleField* field = gameScene.get();
    if (mainRobo && field)
        if (engine::UISprite* red = field->redEffect()) {
            engine::tweens().kill(*red);
            red->setAlpha(1.0f);
            engine::tweenAlpha(*red, 0.0f, 0.2f / playSpeed());
        }
}

void RobotUnit::dieNow() {
    stopupdate = true;
    if (policy_.hits.pilotVoices && mainRobo && pilotData)
        unitSound(boy != 0 ? "Sounds/voice_boydeath" : "Sounds/voice_girldeath");
    else
        unitSound("Sounds/hero_death");
    dead = true;
    if (!policy_.display.deathKeepsItemEffects) {
        if (boosterT) boosterT->setActive(false);
        if (shieldT) shieldT->setActive(false);
    }
    if (healthBar) healthBar->gameObject().setActive(false);
    if (SkillBtn) SkillBtn->setDisable(true);
    SetAnimation("death", false);
    cancelInvoke("AiSkill");
    cancelInvoke("playerUpdate");
    BattleField* field = gameScene.get();
    if (!field) return;
    if (policy_.display.deathDimsField && field->allPlayerDead())
        field->BG_blackEffect(transform().position());
    if (mainRobo) {
        if (CoolingBtn* b = field->boosterBtn()) b->setDisable(true);
        if (CoolingBtn* b = field->shieldBtn()) b->setDisable(true);
        if (CoolingBtn* b = field->bombBtn()) b->setDisable(true);
    }
}

void RobotUnit::showAttackDamage(double damage, bool critical, std::optional<std::string> text) {
    BattleField* field = gameScene.get();
    GameObject* layer = field ? field->damageLayer() : nullptr;
    if (!layer) return;
    GameObject* obj = BrelkoUtils::getInActiveObject(layer->transform(), "damageNum");
    if (!obj) return;
    engine::UILabel* label = obj->getComponentInChildren<engine::UILabel>(true);
    engine::tweens().kill(*obj);
    if (label) engine::tweens().kill(*label);
    obj->setActive(true);
    obj->transform().setLocalScale(policy_.display.startScale * geometry());
    const double n = std::ceil(damage);
    if (label) {
        if (text) {
            label->setColor(kGreen);
            if (damage >= 1)
                label->setText(engine::format("{0} {1:F0}", *text, n));
            else if (damage > 0)
                label->setText(engine::format("{0} {1:0.#}", *text, damage));
            else
                label->setText(*text);
        } else {
            label->setColor(critical ? kRed : engine::Color::white());
            // A hit of 0 shows 0 rather than whatever the label showed before.
            std::string number = damage >= 1  ? engine::format("{0:F0}", n)
                                 : damage > 0 ? engine::format("{0:0.#}", damage)
                                              : std::string("0");
            label->setText(critical ? "CRITICAL\n" + number : number);
        }
    }
    const float ps = playSpeed();
    engine::tweens()
        .scale(obj->transform(), policy_.display.endScale, 0.3f / ps)
        .setEase(engine::Ease::InCubic);
    if (label) {
        label->setAlpha(0.0f);
        engine::tweenAlpha(*label, 1.0f, 0.2f / ps);
        label->setDepth(300);
        engine::tweenDepth(*label, 10, 1.0f / ps);
    }
    const Vec3 world = transform().position();
    const float sy = transform().lossyScale().y;
    float y = world.y + (headendYpos + 16.0f) * sy;
    if (policy_.display.heightCapped && sy != 0 && y / sy > 200.0f) y = 200.0f * sy;
    obj->transform().setPosition({world.x, y, world.z});
    engine::Ref<GameObject> oref(obj);
    engine::Ref<engine::UILabel> lref(label);
    engine::tweens().delay(0.6f / ps, obj).onComplete([oref, lref, ps] {
        GameObject* o = oref.get();
        if (!o) return;
        if (engine::UILabel* l = lref.get())
            engine::tweenAlpha(*l, 0.0f, 0.4f / ps).setEase(engine::Ease::InCubic);
        engine::tweens()
            .moveLocalY(o->transform(), o->transform().localPosition().y + 60.0f, 0.4f / ps)
            .setEase(engine::Ease::InCubic)
            .onComplete([oref] {
                if (GameObject* g = oref.get()) g->setActive(false);
            });
    });
}

void RobotUnit::setHp(double _hp) {
    curHealth =
        policy_.health == HealthType::Float ? static_cast<double>(static_cast<float>(_hp)) : _hp;
    if (!healthBar) return;
    healthBar->fillAmount(MaxHealth > 0 ? static_cast<float>(curHealth / MaxHealth) : 0.0f);
    if (!policy_.display.overHead())
        healthBar->setText(std::to_string(static_cast<long long>(curHealth)));
    if (policy_.display.whileHurt() && curHealth == MaxHealth)
        healthBar->gameObject().setActive(false);
}

void RobotUnit::addHp(double _hp) {
    if (policy_.health == HealthType::Float) {
        float h = static_cast<float>(curHealth) + static_cast<float>(_hp);
        if (h > MaxHealth) h = MaxHealth;
        if (h < 0) h = 0;
        curHealth = h;
    } else {
        double h = curHealth + _hp;
        if (h > MaxHealth) h = MaxHealth;
        if (h < 0) h = 0;
        curHealth = h;
    }
    if (!healthBar) return;
    healthBar->fillAmount(MaxHealth > 0 ? static_cast<float>(curHealth / MaxHealth) : 0.0f);
    if (policy_.display.overHead()) {
        healthBar->gameObject().setActive(curHealth != 0);
        return;
    }
    healthBar->setText(std::to_string(static_cast<long long>(curHealth)));
    if (policy_.display.whileHurt())
        healthBar->gameObject().setActive(curHealth != 0 && curHealth != MaxHealth);
    else if (curHealth == 0)
        healthBar->gameObject().setActive(false);
}

void RobotUnit::onHeal(float _rate) {
    const float amount = (MaxHealth * _rate) * 0.01f;
    addHp(amount);
    showAttackDamage(amount, false, std::string("HEAL"));
}

void RobotUnit::VibrateTransform() {
    if (!skeletonHero) return;
    engine::Transform& body = skeletonHero->transform();
    engine::tweens().kill(skeletonHero->gameObject());
    body.setLocalPosition({});
    engine::tweens().shakePosition(body, 0.5f / playSpeed(), Vec3{20.0f, 20.0f, 20.0f}, 20, 90.0f,
                                   true);
}

void RobotUnit::SetPilotAnimation(int trackIndex, const std::string& animationName, bool loop) {
    engine::SkeletonAnimation* ps = pilotSkeleton.get();
    if (!ps || ps->animationName() == animationName) return;
    ps->state().clearTrack(trackIndex);
    ps->state().setAnimation(trackIndex, animationName, loop);
}

void RobotUnit::pilotAniCompleteEvent(engine::TrackEntry& trackEntry) {
    if (trackEntry.animationName() == "attacked") SetPilotAnimation(0, "battle", true);
}
