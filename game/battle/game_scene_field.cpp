// The campaign scene as the battle field of its units.

#include "engine/ui/label.h"
#include "engine/ui/widget.h"
#include "game/battle/game_scene.h"
#include "game/battle/wave_manager.h"

engine::Behaviour& CampaignField::fieldBehaviour() {
    return scene_;
}

float CampaignField::fieldPlaySpeed() const {
    return scene_.playSpeed;
}

bool CampaignField::gameOverShown() const {
    return scene_.Game_Over && scene_.Game_Over->activeSelf();
}

bool CampaignField::darkEffectShown() const {
    return scene_.DarkEffect && scene_.DarkEffect->gameObject().activeSelf();
}

bool CampaignField::allPlayerDead() const {
    return scene_.allPlayerDead();
}

engine::GameObject* CampaignField::robotLayer() const {
    return scene_.RobotLayer.get();
}

engine::GameObject* CampaignField::arrowLayer() const {
    return scene_.ArrowLayer.get();
}

engine::GameObject* CampaignField::damageLayer() const {
    return scene_.DamageLayer.get();
}

engine::GameObject* CampaignField::gameChild() const {
    return scene_.GameChild.get();
}

std::size_t CampaignField::targetCount() const {
    WaveManager* w = scene_.waveManager.get();
    return w ? w->enemyList.size() : 0;
}

engine::GameObject* CampaignField::targetAt(std::size_t index) const {
    WaveManager* w = scene_.waveManager.get();
    if (!w || index >= w->enemyList.size()) return nullptr;
    return w->enemyList[index].get();
}

CoolingBtn* CampaignField::boosterBtn() const {
    return scene_.BoosterBtn.get();
}

CoolingBtn* CampaignField::shieldBtn() const {
    return scene_.ShieldBtn.get();
}

CoolingBtn* CampaignField::bombBtn() const {
    return scene_.BombBtn.get();
}

engine::UILabel* CampaignField::boosterNum() const {
    return scene_.boosterNum.get();
}

engine::UILabel* CampaignField::shieldNum() const {
    return scene_.shieldNum.get();
}

engine::UILabel* CampaignField::bombNum() const {
    return scene_.bombNum.get();
}

SkeletonAniDone* CampaignField::bombPilot() const {
    return scene_.BombPilot.get();
}

engine::SkeletonAnimation* CampaignField::skeletonPlane() const {
    return scene_.skeletonPlane.get();
}

engine::UISprite* CampaignField::redEffect() const {
    return scene_.RedEffect.get();
}

HealthBar* CampaignField::bossHealthBar() const {
    return scene_.BossHealthBar.get();
}

void CampaignField::PlayerDie(engine::GameObject& robot) {
    scene_.PlayerDie(robot);
}

void CampaignField::BG_blackEffect(engine::Vec3 worldPos) {
    scene_.BG_blackEffect(worldPos);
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
