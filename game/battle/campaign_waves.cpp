// The campaign scene's side of the waves: the wave manager on the scene's "WaveManager"
// object, and what the waves and enemies ask of the scene, served from GameScene's fields.

#include "engine/core/object.h"
#include "engine/ui/label.h"
#include "game/battle/battle_field.h"
#include "game/battle/game_scene.h"
#include "game/battle/scene_units.h"
#include "game/battle/wave_field.h"
#include "game/battle/wave_manager.h"
#include "game/core/widgets/skeleton_ani_done.h"

namespace {

// Lives on the wave manager's object, so it goes with it.
class CampaignWaves : public engine::Behaviour, public WaveField {
  public:
    engine::Ref<GameScene> scene;

    BattleField* unitField() override {
        GameScene* s = scene.get();
        return s ? &s->field() : nullptr;
    }
    engine::GameObject* enemyLayer() override {
        GameScene* s = scene.get();
        return s ? s->EnemyLayer.get() : nullptr;
    }
    bool passing() const override {
        GameScene* s = scene.get();
        return s && s->passing;
    }
    void setPassing(bool on) override {
        if (GameScene* s = scene.get()) s->passing = on;
    }
    OrderedMap<std::string, std::int32_t>* stageTally() override {
        GameScene* s = scene.get();
        return s ? &s->rootList : nullptr;
    }
    void backToHub() override {
        if (GameScene* s = scene.get()) s->robyBtnClick(nullptr);
    }
};

}  // namespace

namespace scene_units {

WaveManager* addWaveManager(engine::GameObject& obj, GameScene& scene, engine::UILabel* enemyNum,
                            SkeletonAniDone* bossWarning) {
    auto& field = obj.addComponent<CampaignWaves>();
    field.scene = &scene;
    auto& waves = obj.addComponent<WaveManager>();
    waves.gameScene = &scene;
    waves.field = &field;
    waves.enemyNum = enemyNum;
    waves.BossWarning = bossWarning;
    scene.waveManager = &waves;
    return &waves;
}

void startWaves(WaveManager& waves) {
    waves.Init();
}

engine::Behaviour* asBehaviour(WaveManager* w) {
    return w;
}

}  // namespace scene_units
