/*
 * Steps a sprite through a list of images on a timer in update. Running past either end of the
 * list turns the direction round, wraps to the first frame or finishes the run, depending on the
 * loop flags.
 */
#include "game/core/widgets/sprite_ani.h"

#include "engine/core/engine.h"

void SpriteAni::start() {
    mUiSprite = getComponent<engine::UISprite>();
}

void SpriteAni::onEnable() {
    mUiSprite = getComponent<engine::UISprite>();
}

void SpriteAni::onDisable() {
    mIndex = 0;
    showFrame(0);
}

void SpriteAni::showFrame(std::int32_t index) {
    if (!mUiSprite || index < 0 || index >= static_cast<std::int32_t>(frames.size())) return;
    mUiSprite->setImage(frames[static_cast<std::size_t>(index)]);
}

void SpriteAni::update() {
    if (updatedone || !startAni || frames.size() < 2 || !(framerate > 0.0f)) return;
    mDelta += engine::Time::deltaTime();
    if (!(framerate < mDelta)) return;
    // The surplus time is dropped, so an update advances by one frame at most, even after a long
    // hitch.
    mDelta = 0.0f;

    const auto count = static_cast<std::int32_t>(frames.size());
    std::int32_t index = (IsPingPong && m_isPingPongReverse) ? mIndex - 1 : mIndex + 1;
    if (index < 0 || index >= count) {
        if (loop && IsPingPong) {
            m_isPingPongReverse = !m_isPingPongReverse;
            // The end frames are not shown twice: four frames run 0 1 2 3 2 1 0 1.
            index = index < 0 ? 1 : count - 2;
        } else if (loop) {
            index = 0;
        } else {
            updatedone = true;
            engine::GameObject& self = gameObject();
            if (OnAniFinishedCallback) OnAniFinishedCallback(self);
            // The callback may have destroyed the object, so this is checked before the object is
            // used again.
            if (!isAlive()) return;
            if (destoryAfterAni) {
                engine::destroy(self);
                return;
            }
            if (InVisibleAfterAni) {
                // Clearing the flag lets the animation play again when the object is next shown.
                updatedone = false;
                mIndex = 0;
                self.setActive(false);
            }
            return;
        }
    }
    mIndex = index;
    showFrame(mIndex);
}
