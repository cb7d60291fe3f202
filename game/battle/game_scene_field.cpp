// The campaign scene as the battle field of its units.

#include "engine/ui/label.h"
#include "engine/ui/widget.h"
#include "game/battle/game_scene.h"
#include "game/battle/wave_manager.h"

// Answers the battle units' questions and passes on their requests by forwarding each call to the
// scene that owns this field, so no battle state is kept here. The target queries read the wave
// manager's live enemyList on each call, so a count or index taken earlier can be out of date once
// that list changes.
bool CampaignField::darkEffectShown() const {
    return scene_.DarkEffect && scene_.DarkEffect->gameObject().activeSelf();
}

bool CampaignField::allPlayerDead() const {
    return scene_.allPlayerDead();
}

std::size_t CampaignField::targetCount() const {
    WaveManager* w = scene_.waveManager.get();
    return w ? w->enemyList.size() : 0;
}

const std::vector<engine::Ref<engine::GameObject>>* CampaignField::targetList() const {
    WaveManager* w = scene_.waveManager.get();
    // Points at the wave manager's own vector, not a copy, so adding or removing enemies during a
    // loop over it can invalidate the iterators.
    return w ? &w->enemyList : nullptr;
}

engine::GameObject* CampaignField::targetAt(std::size_t index) const {
    WaveManager* w = scene_.waveManager.get();
    // With three enemies, index 3 gives null, as does any index while there is no wave manager.
    if (!w || index >= w->enemyList.size()) return nullptr;
    return w->enemyList[index].get();
}

void CampaignField::endDarkZoom() {
    scene_.DeleteBGBlackEffect(GameScene::allSkeletons());
}

void CampaignField::ShowTutorial(float y, float delay) {
    scene_.ShowTutorial(y, delay);
}

void CampaignField::clearRootList() {
    scene_.rootList.clear();
}

void CampaignField::dropItem(std::string_view item, int num, engine::Vec3 localPos) {
    scene_.getItem(std::string(item), num, localPos);
}
