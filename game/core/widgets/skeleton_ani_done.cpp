#include "game/core/widgets/skeleton_ani_done.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/tween.h"
#include "engine/ui/camera.h"

engine::GameObject* SkeletonAniDone::uiRoot() {
    if (engine::UICamera* cam = engine::UICamera::main()) return &cam->gameObject().root();
    if (engine::UIRoot* root = engine::UIRoot::find()) return &root->gameObject();
    return nullptr;
}

void SkeletonAniDone::SkeletonAniDoneSetAnimation(const std::string& animationName, bool loop,
                                                  float slow, float skeletonTimeScale) {
    skeleton = getComponent<engine::SkeletonAnimation>();
    // Played again before the last run ended: that run gives back the time it slowed, on its
    // own settings, but the object stays, since it plays on.
    if (playing_) {
        playing_ = false;
        restoreTime();
    }
    slowtime = slow;
    skeletonTimeScale_ = skeletonTimeScale;
    if (!skeleton) {
        engine::log("SkeletonAniDone: \"" + name() + "\" has no skeleton to play");
        return;
    }

    if (slowtime < 1.0f) {
        allSkeletons.clear();
        if (engine::GameObject* root = uiRoot()) {
            for (auto* s : root->getComponentsInChildren<engine::SkeletonAnimation>()) {
                if (!s->isActiveAndEnabled()) continue;
                s->timeScale = slowtime;
                allSkeletons.emplace_back(s);
            }
        }
        engine::tweens().setTimeScale(slowtime);
        engine::Time::setTimeScale(slowtime);
    }
    playing_ = true;

    engine::SkeletonAnimation& own = *skeleton;
    own.initialize(true);
    // On a stopped game clock the effect has to run on real time, or it would never end and
    // the game would stay stopped.
    if (slowtime <= 0.0f) own.useUnscaledTime = true;
    engine::Ref<engine::Behaviour> self(this);
    own.state().onComplete.add([self, this](engine::TrackEntry&) {
        if (self && playing_) finish(true);
    });
    own.state().clearTrack(0);
    engine::TrackEntryRef entry = own.state().setAnimation(0, animationName, loop);
    own.timeScale = skeletonTimeScale;
    // An animation the skeleton lacks never completes: end at once rather than leave the game
    // slowed.
    if (!entry) finish(true);
}

void SkeletonAniDone::onDisable() {
    if (playing_) finish(false);
}

void SkeletonAniDone::restoreTime() {
    if (slowtime < 1.0f) {
        engine::tweens().setTimeScale(1.0f);
        engine::Time::setTimeScale(1.0f);
        for (auto& s : allSkeletons)
            if (s) s->timeScale = skeletonTimeScale_;
    }
}

void SkeletonAniDone::finish(bool hide) {
    playing_ = false;
    restoreTime();
    if (skeleton_destroy) {
        engine::destroy(gameObject());
    } else if (hide) {
        gameObject().setActive(false);
    }
}
