/*
 * Animation events drive the robot: a clip played once reports its completion, DoMove then picks
 * the next action by chance, and that action ends in another call of DoMove. A walk differs, since
 * its clip loops and the position tween reports the end instead. Apart from this cycle, a timer
 * refreshes the sorting order of robot and pilot together. The hub must set key before start runs,
 * because start looks up the pilot by it. The animation and walk callbacks hold a Ref to the robot
 * and test it, so a late one does nothing.
 */
#include "game/lobby/lobby_robot.h"

#include <cmath>

#include "engine/core/random.h"
#include "engine/core/templates.h"
#include "engine/core/tween.h"
#include "engine/skeleton/mesh_renderer.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/camera.h"
#include "game/core/manager/game_manager.h"
#include "game/lobby/lobby_scene.h"
#include "game/roster/robot_upgrade_popup.h"

// A lower y gives a higher order: y = -280 gives -720, while y = 40 gives -1040.
int LobbyRobot::drawOrderAt(float y) {
    return -1000 - static_cast<int>(std::trunc(y));
}

void LobbyRobot::awake() {
    handle("setDrawOrder", [this] { setDrawOrder(); });
}

void LobbyRobot::start() {
    skeletonRobot = getComponent<engine::SkeletonAnimation>();
    if (engine::SkeletonAnimation* s = skeletonRobot.get()) {
        s->timeScale = playspeed;
        engine::Ref<LobbyRobot> self(this);
        completeSubscription_ = s->state().onComplete.add([self](engine::TrackEntry& e) {
            if (self) self->onAnimationComplete(e);
        });
        // Played once, not looped, so that its completion makes the first call of DoMove; the
        // handler above must be in place by then.
        SetAnimation("idle", false);
    }
    invokeRepeating("setDrawOrder", 0.1f, 0.1f);

    GameManager* gm = GameManager::Instance();
    const RobotData* robot = gm ? gm->robotList.get(key) : nullptr;
    engine::GameObject* lv = gameObject().find("lv");
    if (robot && robot->pilot > 0 && lv) {
        const std::string pilotKey = std::to_string(robot->pilot);
        engine::GameObject* parent = lv->parent();
        engine::GameObject* pilot = engine::instantiate("Prefabs/pilot/pilot" + pilotKey, parent);
        if (pilot) {
            pilot->setName("pilot" + pilotKey);
            pilot->transform().setLocalScale(1.0f);
            // The pilot shares the label's parent, so it moves and scales with the robot. The
            // label is only the anchor for its height, 88 units above.
            pilot->transform().setLocalPosition({0, lv->transform().localPosition().y + 88.0f, 0});
            pilotSkeleton = pilot->getComponentInChildren<engine::SkeletonAnimation>(true);
            if (engine::SkeletonAnimation* ps = pilotSkeleton.get()) {
                ps->state().clearTrack(0);
                ps->state().setAnimation(0, "battle", true);
                ps->timeScale = playspeed;
            }
        }
    }
    setDrawOrder();
}

void LobbyRobot::onDestroy() {
    if (engine::SkeletonAnimation* s = skeletonRobot.get())
        s->state().onComplete.remove(completeSubscription_);
}

void LobbyRobot::SetAnimation(const std::string& name, bool loop) {
    engine::SkeletonAnimation* s = skeletonRobot.get();
    if (!s) return;
    s->state().clearTrack(0);
    auto entry = s->state().setAnimation(0, name, loop);
    if (entry && (name == "kick" || name == "punch")) entry->timeScale = 1.6f;
}

void LobbyRobot::onAnimationComplete(engine::TrackEntry& entry) {
    // A walk loop goes on until the walk's own tween ends it.
    if (entry.animationName() == "move") return;
    DoMove();
}

void LobbyRobot::DoMove() {
    // Only the walk ends here: a press or release scale tween runs on to its size.
    walk_.kill();
    // Half the draws idle, three in ten attack and two in ten walk: 0.3 idles, 0.6 attacks, 0.9
    // walks.
    const float r = engine::Random::value();
    if (r < 0.5f) {
        SetAnimation("idle", false);
    } else if (r < 0.8f) {
        SetAnimation(kick ? "kick" : "punch", false);
        kick = !kick;
    } else {
        SetAnimation("move", true);
        const int x = engine::Random::range(-440, 440);
        const int y = engine::Random::range(-280, 40);
        const engine::Vec3 from = transform().localPosition();
        const engine::Vec3 to{static_cast<float>(x), static_cast<float>(y), 0.0f};
        if (engine::SkeletonAnimation* s = skeletonRobot.get()) s->setFlipX(from.x < to.x);
        const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
        // The time grows with the distance, which keeps the walking speed constant: 300 across and
        // 400 down make 500 units, so 9 s.
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        engine::Ref<LobbyRobot> self(this);
        walk_ = engine::tweens().moveLocal(transform(), to, distance * 0.018f).onComplete([self] {
            if (self) self->DoMove();
        });
    }
}

void LobbyRobot::setDrawOrder() {
    const int order = drawOrderAt(transform().localPosition().y);
    if (engine::SkeletonAnimation* s = skeletonRobot.get())
        if (engine::MeshRenderer* mr = s->meshRenderer()) mr->setSortingOrder(order);
    if (engine::SkeletonAnimation* p = pilotSkeleton.get())
        if (engine::MeshRenderer* mr = p->meshRenderer()) mr->setSortingOrder(order);
}

void LobbyRobot::onPress(bool pressed) {
    if (pressed)
        engine::tweens().scale(transform(), scalerate, duration).setEase(engine::Ease::OutBounce);
    else
        engine::tweens().scale(transform(), 1.0f, duration);
}

void LobbyRobot::onDragOut(engine::GameObject&) {
    if (engine::UICamera::hoveredObject() != &gameObject())
        engine::tweens().scale(transform(), 1.0f, duration);
}

// The object's name is the robot's key, given by LobbyScene::getRobots, and the robot screen is
// focused by it. Renaming the object would break this.
void LobbyRobot::onClick() {
    LobbyScene* hub = lobbyScene.get();
    if (!hub) return;
    if (engine::GameObject* screen =
            hub->openScreen("Prefabs/robotupgradePopup", "robotupgradePopup"))
        if (auto* robots = screen->getComponent<RobotUpgradePopup>())
            robots->setFocus(gameObject().name());
}
