// The wave manager's clear: the robots stop, the wave advances, the best wave is saved and the
// "wave" statistic posted, the banner comes in over the dimmed field, one fuel is taken and
// the next wave starts behind the banner.

#include <string>

#include "engine/core/tween.h"
#include "engine/text/format.h"
#include "engine/ui/camera.h"
#include "engine/ui/label.h"
#include "engine/ui/widget.h"
#include "game/battle/robot_unit.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/data/record_json.h"
#include "game/core/data/records.h"
#include "game/core/manager/game_manager.h"
#include "game/defense/defense_manager.h"
#include "game/defense/defense_paths.h"
#include "game/defense/defense_scene.h"

namespace {

constexpr const char* kWaveWord = "웨이브";

using battle_scene::saveUserData;

engine::UILabel* labelAt(engine::GameObject& root, std::string_view path) {
    engine::GameObject* obj = root.find(path);
    return obj ? obj->getComponent<engine::UILabel>() : nullptr;
}

}  // namespace

// For a cleared wave the steps overlap: the robots halt and the wave number advances now, while
// the list is emptied and the banner starts only after `delay`. If wave 7 is cleared with
// repeatBattle 0, the wave is already 8 when nextBtnClick writes the banner; with any other value
// it stays 7.
void DefenseManager::nextDay(float delay, bool start) {
    if (start) {
        nextdayStart(delay);
        return;
    }
    DefenseScene* scene = gameScene.get();
    if (!scene || allPlayerDead()) return;
    for (RobotUnit* r : scene->robots()) {
        if (r->dead) continue;
        r->SetAnimation("idle", true);
        r->stopupdate = true;
    }

    engine::Ref<DefenseManager> self(this);
    // The delay is tied to this object, which is how DefenseScene::gameOver can kill a pending
    // clear through the manager's gameObject.
    engine::tweens().delay(delay, &gameObject()).onComplete([self] {
        DefenseManager* w = self.get();
        if (!w) return;
        if (DefenseScene* s = w->gameScene.get()) s->passing = false;
        // Once passing is false again, the empty list is what keeps checkAliveEnemy from starting
        // a second clear.
        w->enemyList.clear();
        w->WaveClear();
    });

    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    UserData& u = gm->userData;
    if (gm->repeatBattle == 0) u.wave += 1;
    // A new best is saved at once rather than left to the save at the end of WaveClear, which a
    // game over during the delay would prevent.
    if (u.max_wave < u.wave) {
        u.max_wave = u.wave;
        saveUserData(*gm);
    }
    gm->client().updateStatistics(
        {{std::string(RankBoard::RANK_WAVE), static_cast<std::int32_t>(u.wave)}});
}

void DefenseManager::WaveClear() {
    DefenseScene* scene = gameScene.get();
    GameManager* gm = GameManager::Instance();
    if (!scene) return;
    if (engine::UICamera* cam = engine::UICamera::main())
        if (engine::GameObject* popup = cam->gameObject().find(defense_paths::kTowerPopup))
            engine::destroy(*popup);
    if (gm) gm->Effect_sound("Sounds/impact", 1.0f);
    if (scene->DarkEffect) {
        engine::GameObject& dark = scene->DarkEffect->gameObject();
        dark.setActive(true);
        engine::tweens().kill(dark);
    }
    if (engine::GameObject* banner = scene->DarkImage.get()) {
        banner->transform().setLocalPosition({-1280.0f, 0.0f, 0.0f});
        banner->setActive(true);
    }
    if (scene->EnemyLayer) BrelkoUtils::DestroyAllChild(scene->EnemyLayer->transform());
    nextBtnClick(nullptr);
    // Saved after nextBtnClick, so that the fuel it took is in the record.
    if (gm) saveUserData(*gm);
}

void DefenseManager::nextBtnClick(engine::GameObject* g) {
    DefenseScene* scene = gameScene.get();
    GameManager* gm = GameManager::Instance();
    if (!scene || !gm) return;
    if (g && scene->DarkEffect) engine::tweens().kill(scene->DarkEffect->gameObject());
    UserData& u = gm->userData;
    // Without fuel the method ends at the popup: the next wave is not started and the field stays
    // dimmed, which also holds the clock in DefenseScene::playerUpdate.
    if (u.fuel < 1) {
        scene->openNoFuelPopup();
        return;
    }
    u.fuel -= 1;
    if (scene->fuelNum) scene->fuelNum->setText(std::to_string(u.fuel));
    engine::GameObject* banner = scene->DarkImage.get();
    if (banner)
        if (engine::UILabel* l = labelAt(*banner, "text"))
            l->setText(engine::format("{0} {1}", gm->getString(kWaveWord), u.wave));
    if (!banner) return;

    const float ps = playSpeed();
    engine::Ref<DefenseManager> self(this);
    engine::Ref<engine::GameObject> bannerRef(banner);
    // The banner waits 1.5 ÷ ps seconds and slides in for 1 ÷ ps: at speed 2 that is 0.75 s and
    // 0.5 s. The speed is read once, so a change during the slide does not alter these timings.
    engine::tweens()
        .moveLocalX(banner->transform(), 0.0f, 1.0f / ps)
        .setDelay(1.5f / ps)
        .setEase(engine::Ease::InQuad)
        .onComplete([self, bannerRef, ps] {
            DefenseManager* w = self.get();
            DefenseScene* s = w ? w->gameScene.get() : nullptr;
            engine::GameObject* b = bannerRef.get();
            if (!s || !b) return;
            if (GameManager* m = GameManager::Instance())
                if (s->dayNum) s->dayNum->setText(engine::format("{0}", m->userData.wave));
            // nextdayStart divides by the play speed itself, so the plain 2 is passed. At an
            // unchanged speed the first release falls just as the banner has left: at speed 1, 1 s
            // of waiting plus 1 s of sliding.
            w->nextdayStart(2.0f);
            for (RobotUnit* r : s->robots())
                if (!r->dead) r->InitPlayer(0.0f);
            engine::Ref<DefenseScene> sceneRef(s);
            engine::tweens()
                .moveLocalX(b->transform(), 1280.0f, 1.0f / ps)
                .setDelay(1.0f / ps)
                .setEase(engine::Ease::InQuad)
                .onComplete([sceneRef] {
                    DefenseScene* sc = sceneRef.get();
                    if (!sc) return;
                    // With the dimming gone playerUpdate counts again, and from zero, so the clock
                    // measures a single wave.
                    if (sc->DarkEffect) sc->DarkEffect->gameObject().setActive(false);
                    sc->lapsecs = 0.0f;
                });
        });
}
