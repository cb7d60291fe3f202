// The wave manager's stage clear: the robots stop, the stage advances, gold and the first-clear
// milestones are credited and saved, the clear panel shows the grade and the items gathered,
// and moving on takes one fuel and brings the next stage in behind the title card.

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/prefs.h"
#include "engine/core/templates.h"
#include "engine/core/tween.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/text/format.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"
#include "game/battle/battle_hud.h"
#include "game/battle/campaign_paths.h"
#include "game/battle/game_scene.h"
#include "game/battle/scene_units.h"
#include "game/battle/stage_rules.h"
#include "game/battle/wave_manager.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/data/record_json.h"
#include "game/core/manager/game_manager.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/widgets/health_bar.h"

namespace {

namespace paths = campaign_paths;

// The Korean text is passed to getString and also serves as the shown text when there is no game
// manager; F1 asks for one decimal of the seconds.
constexpr const char* kPlayTimeText = "{0:F1} 초";
constexpr const char* kEpisodeWord = "에피소드";

using battle_scene::saveUserData;

// Returns null both for a missing object and for one without a label, so callers test one result
// and skip template parts that are absent.
engine::UILabel* labelAt(engine::GameObject& root, std::string_view path) {
    engine::GameObject* obj = root.find(path);
    return obj ? obj->getComponent<engine::UILabel>() : nullptr;
}

// The grade label pops in after `after` seconds: shown with a thump, grown and shrunk back.
void popIn(engine::GameObject& obj, float after, float playSpeed) {
    // The callbacks run later, when the panel may already be destroyed, so each one resolves this
    // reference again instead of keeping the raw pointer.
    engine::Ref<engine::GameObject> ref(&obj);
    engine::tweens().delay(after, &obj).onComplete([ref, playSpeed] {
        engine::GameObject* o = ref.get();
        if (!o) return;
        o->setActive(true);
        if (GameManager* gm = GameManager::Instance()) gm->Effect_sound("Sounds/impact");
        // The shrink starts from the growth's completion, so two tweens never pull on the scale at
        // once. Each half lasts 0.1 / playSpeed: at speed 2 the whole pop takes 0.1 seconds.
        engine::tweens()
            .scale(o->transform(), 1.5f, 0.1f / playSpeed)
            .setEase(engine::Ease::OutBounce)
            .onComplete([ref, playSpeed] {
                if (engine::GameObject* p = ref.get())
                    engine::tweens().scale(p->transform(), 1.0f, 0.1f / playSpeed);
            });
    });
}

// Calls `f` for robots that are shown and not dead; hidden children and children that carry no
// robot are passed over. Without a robot layer nothing is called.
template <class F>
void forEachLiveRobot(GameScene& scene, F&& f) {
    if (!scene.RobotLayer) return;
    // The child list is copied first, so `f` may change the layer without upsetting the walk.
    const std::vector<engine::GameObject*> robots = scene.RobotLayer->children();
    for (engine::GameObject* c : robots) {
        if (!c->activeSelf()) continue;
        if (Player* p = scene_units::robotOn(*c); p && !scene_units::isDead(*p)) f(*p);
    }
}

// ---- the clear panel's steps ------------------------------------------------------------------

// The clear panel "Day_clear" under the dark cover: its yes moves on, its no goes to the hub,
// and only they close it.
engine::GameObject* openClearPanel(WaveManager& waves, GameScene& scene, engine::GameObject& dark) {
    engine::GameObject* panel = engine::instantiate(paths::kDayClearTemplate, &dark);
    if (!panel) return nullptr;
    // nextBtnClick looks the panel up under the dark cover by this exact name, so the two must
    // stay in step or the panel would remain on screen.
    panel->setName(paths::kDayClear);
    panel->transform().setLocalScale(1.0f);
    if (auto* popup = panel->getComponent<UIPopup>()) {
        popup->checkBeforeCloseCallback = [] { return true; };
        // The popup's callbacks hold references rather than `waves` and `scene` themselves, and do
        // nothing once the manager or the scene is gone.
        engine::Ref<WaveManager> self(&waves);
        popup->OnYesCallback = [self](engine::GameObject& g) {
            if (self) self->nextBtnClick(&g);
        };
        engine::Ref<GameScene> sceneRef(&scene);
        popup->OnNoCallback = [sceneRef](engine::GameObject& g) {
            if (sceneRef) sceneRef->robyBtnClick(&g);
        };
    }
    return panel;
}

// The grade of the clock: its comment and stamp pop in one after the other, the clock shows.
void showGrade(engine::GameObject& panel, const StageGrade& grade, float lapsecs, float ps,
               GameManager* gm) {
    const std::pair<std::string_view, const char*> marks[] = {{paths::kScoreComment, grade.comment},
                                                              {paths::kScoreStamp, grade.stamp}};
    // Both labels get their text while hidden and start at scale 1, so nothing shows before its
    // popIn. The comment follows 0.5 / ps and the stamp 1.5 / ps seconds later: at speed 2, after
    // 0.25 and 0.75 seconds.
    for (const auto& [path, mark] : marks) {
        engine::UILabel* l = labelAt(panel, path);
        if (!l) continue;
        l->setText(mark);
        l->gameObject().setActive(false);
        l->transform().setLocalScale(1.0f);
    }
    if (engine::UILabel* l = labelAt(panel, paths::kScoreComment))
        popIn(l->gameObject(), 0.5f / ps, ps);
    if (engine::UILabel* l = labelAt(panel, paths::kScoreStamp))
        popIn(l->gameObject(), 1.5f / ps, ps);
    if (engine::UILabel* l = labelAt(panel, paths::kScorePlaytime))
        l->setText(engine::format(gm ? gm->getString(kPlayTimeText) : kPlayTimeText, lapsecs));
}

// The bolt bonus of the artefact that pays on the bolts gathered, credited and listed.
void creditBoltBonus(GameManager& gm, GameScene& scene) {
    // The bonus is worked out from the tally before it is added there, so it does not count
    // itself. A bonus of 0 adds no row to the list.
    const std::int64_t bonus =
        artefactBoltBonus(gm.TreasureList, gm.TreasureExcels, scene.rootList);
    gm.userData.bolt += bonus;
    gm.userData.bolts += bonus;
    if (bonus >= 1) addToTally(scene.rootList, "i_bolt", static_cast<std::int32_t>(bonus));
}

// One row of the items gathered: the item's picture, larger, and its count.
void fillItemRow(engine::GameObject& item, const std::string& atlas, const std::string& icon,
                 std::int32_t count) {
    // The row is copied from a hidden one, so the copy has to be switched on before it can be
    // seen.
    item.setActive(true);
    item.setName(icon);
    item.transform().setLocalScale(0.8f);
    item.transform().setLocalPosition({});
    if (engine::GameObject* image = item.find(paths::kImage))
        if (auto* s = image->getComponent<engine::UISprite>()) {
            s->setAtlasName(atlas);
            s->setSpriteName(icon);
            // The size is first reset to the picture's own and only then enlarged, so the factor
            // applies to the new icon and not to the size left from the template. The cast drops
            // the fraction: a 33 pixel side gives 52.8 and becomes 52.
            s->makePixelPerfect();
            s->setSize(static_cast<int>(static_cast<float>(s->width()) * 1.6f),
                       static_cast<int>(static_cast<float>(s->height()) * 1.6f));
        }
    if (engine::UILabel* num = labelAt(item, paths::kNum))
        num->setText(engine::format("x {0}", count));
}

// The items gathered, in the order first gathered, copied from the panel's hidden row.
void listGatheredItems(engine::GameObject& panel, const GameScene& scene) {
    engine::GameObject* gridObj = panel.find(paths::kListGrid);
    engine::GameObject* row = panel.find(paths::kListItem);
    if (!gridObj || !row) return;
    // Earlier rows are destroyed at once, before new ones are added, so the grid below lays out
    // only the rows of this clear.
    BrelkoUtils::DestroyAllChild(gridObj->transform());
    for (const auto& [icon, count] : scene.rootList) {
        engine::GameObject* item = engine::Templates::instantiate(*row, gridObj);
        // If the row cannot be copied, a bare object takes its place; fillItemRow finds no picture
        // or count in it and just names and places it.
        if (!item) item = &engine::GameObject::create("item", gridObj);
        fillItemRow(*item, scene.Images, icon, count);
    }
    // The layout runs after the last row is in, and the scroll view is reset after that, since its
    // start position depends on where the rows ended up.
    if (auto* grid = gridObj->getComponent<engine::UIGrid>()) grid->reposition();
    if (engine::GameObject* scroll = panel.find(paths::kListScroll))
        if (auto* sv = scroll->getComponent<engine::UIScrollView>()) sv->resetPosition();
}

}  // namespace

bool WaveManager::allPlayerDead() const {
    // A missing scene counts as everyone dead, which keeps nextDay from clearing a stage that has
    // no scene.
    GameScene* scene = gameScene.get();
    return !scene || scene->allPlayerDead();
}

// With `start` set this only hides the boss bar and hands over to nextdayStart. Otherwise it halts
// the robots, books the reward immediately, and opens the panel through WaveClear after `delay`
// seconds. Booking does not wait for the panel, so leaving during the delay does not undo it.
void WaveManager::nextDay(float delay, bool start) {
    GameScene* scene = gameScene.get();
    if (scene && scene->BossHealthBar) scene->BossHealthBar->gameObject().setActive(false);
    if (start) {
        nextdayStart(delay);
        return;
    }
    // A stage whose last robot has died is lost, not cleared: no reward is booked and no panel
    // opens.
    if (allPlayerDead() || !scene) return;
    forEachLiveRobot(*scene, [](Player& p) { scene_units::haltForClear(p); });

    GameManager* gm = GameManager::Instance();
    if (gm) {
        UserData& u = gm->userData;
        const std::int64_t now = gm->serverSeconds();
        const bool goldPass = gm->lobbyData.month_gold2 > now;
        const bool rubyPass = gm->lobbyData.month_ruby2 > now;
        // Taken before applyStageClear changes the record; WaveClear needs the number of the stage
        // that was played for its par time.
        playedStage = u.stage;
        // The reward is computed from the untouched stage and max_stage, then applied. In the
        // other order the first-clear test would see the record already updated. A pass counts
        // only while its end lies after the server time; one ending this very second gives
        // nothing.
        const StageClearReward reward =
            stageClearReward(u.stage, u.max_stage, gm->repeatBattle == 1, goldPass, rubyPass);
        applyStageClear(reward, u, scene->rootList);
        gm->client().updateStatistics(
            {{std::string(RankBoard::RANK_DAY), static_cast<std::int32_t>(reward.stage)}});
        if (reward.firstClear) {
            // The stage reached and the milestone's rubies are stored together at once, so a
            // quit never lets the stage pay again nor keeps it unpaid.
            gm->saveReward(reward.rubies, {"userData"});
        } else if (reward.rubies > 0) {
            gm->addRuby(reward.rubies);  // a replay's rubies: no record marks them
        }
    }

    engine::Ref<WaveManager> self(this);
    engine::tweens().delay(delay, &gameObject()).onComplete([self] {
        WaveManager* w = self.get();
        if (!w) return;
        if (GameScene* s = w->gameScene.get()) s->passing = false;
        // The list is emptied before the panel opens, while the enemy objects themselves are
        // destroyed later, in WaveClear.
        w->enemyList.clear();
        w->WaveClear();
    });
}

void WaveManager::WaveClear() {
    GameScene* scene = gameScene.get();
    GameManager* gm = GameManager::Instance();
    // Everything the panel depends on is checked before the screen is touched, so a failed check
    // leaves the dark cover as it was.
    if (!scene || !scene->DarkEffect || !engine::Templates::has(paths::kDayClearTemplate)) return;
    const float ps = scene->playSpeed;
    engine::GameObject& dark = scene->DarkEffect->gameObject();
    dark.setActive(true);
    engine::GameObject* panel = openClearPanel(*this, *scene, dark);
    if (!panel) return;
    // The par time comes from playedStage, because nextDay has already updated userData.stage by
    // now.
    showGrade(*panel, stageGrade(stageParTime(playedStage), scene->lapsecs), scene->lapsecs, ps,
              gm);
    // The bolt bonus goes into the tally before the list is built, so it appears among the items
    // gathered.
    if (gm) creditBoltBonus(*gm, *scene);
    listGatheredItems(*panel, *scene);

    // The title card waits off the left for the next stage; the field is cleared.
    engine::tweens().kill(dark);
    if (scene->DarkImage) {
        // One screen step to the left of centre; nextBtnClick later slides the card from here to 0
        // and on to 1280.
        scene->DarkImage->transform().setLocalX(-1280.0f);
        scene->DarkImage->setActive(true);
    }
    if (scene->EnemyLayer) BrelkoUtils::DestroyAllChild(scene->EnemyLayer->transform());

    // Automatic continue is on unless the player has turned it off, as a missing setting reads as
    // 1.
    if (engine::Prefs::getInt("autoOn", 1) >= 1) {
        engine::Ref<WaveManager> self(this);
        // The wait is tied to the dark cover so that nextBtnClick can cancel it by killing the
        // cover's tweens. It lasts 4 / ps seconds: 2 at speed 2.
        engine::tweens().delay(4.0f / ps, &dark).onComplete([self] {
            if (self) self->nextBtnClick(nullptr);
        });
    }
    // Saved last, so the bolt bonus credited above is included.
    if (gm) saveUserData(*gm);
}

// Closes the panel, takes the fuel, sends the robots off and slides the title card in. The next
// stage is set up from the card's completion, when the card covers the field, and the card then
// leaves on the right.
void WaveManager::nextBtnClick(engine::GameObject* g) {
    GameScene* scene = gameScene.get();
    GameManager* gm = GameManager::Instance();
    if (!scene || !gm || !scene->DarkEffect) return;
    engine::GameObject& dark = scene->DarkEffect->gameObject();
    // A press cancels the pending automatic continue, which would otherwise fire later and take a
    // second fuel. The automatic call passes null and has nothing left to cancel.
    if (g) engine::tweens().kill(dark);

    // The panel disappears at once but lives 0.4 seconds longer, because this call may still be
    // running inside its popup's callback.
    if (engine::GameObject* panel = dark.find(paths::kDayClear)) {
        panel->setActive(false);
        engine::destroy(*panel, 0.4f);
    }
    // Without fuel the panel is gone and the popup's yes is the way back to the hub.
    if (!hasFuelToMoveOn(gm->userData.fuel)) {
        scene->openNoFuelPopup();
        return;
    }

    const float ps = scene->playSpeed;
    // Fuel is taken only after the check above, so the path to the popup costs nothing.
    gm->userData.fuel -= 1;
    if (scene->fuelNum) scene->fuelNum->setText(std::to_string(gm->userData.fuel));
    // The background is chosen now, because the card names the location, but it is swapped in only
    // once the card hides the field.
    bgidx = scene->changeBgIdx();
    forEachLiveRobot(*scene, [](Player& p) { scene_units::runOff(p, 1.8f); });

    // The clear has already settled userData.stage, so this is the stage being entered, not the
    // one just played.
    const std::int64_t stage = gm->userData.stage;
    currentEpisode = static_cast<std::int32_t>(episodeOf(stage));
    const std::int64_t inEpisode = stageInEpisode(stage);
    if (engine::GameObject* card = scene->DarkImage.get()) {
        if (engine::UILabel* l = labelAt(*card, paths::kText))
            l->setText(engine::format("{0} {1} - {2}", gm->getString(kEpisodeWord), currentEpisode,
                                      inEpisode));
        if (engine::UILabel* l = labelAt(*card, paths::kLocation))
            l->setText(gm->getString(scene->getBgString(bgidx)));
    }

    if (engine::GameObject* wind = scene->wind.get()) {
        wind->setActive(true);
        gm->Effect_sound("Sounds/wind");
        engine::Ref<engine::GameObject> windRef(wind);
        engine::tweens().delay(3.0f / ps, wind).setDelay(0.1f / ps).onComplete([windRef] {
            if (windRef) windRef->setActive(false);
        });
    }

    engine::GameObject* card = scene->DarkImage.get();
    if (!card) return;
    engine::Ref<WaveManager> self(this);
    engine::Ref<engine::GameObject> cardRef(card);
    // At speed 1 the card waits 1.5 seconds, slides in for 1, rests for 1 and slides out for 1, so
    // the field is visible again 4.5 seconds after the call. All four times shrink with the play
    // speed.
    engine::tweens()
        .moveLocalX(card->transform(), 0.0f, 1.0f / ps)
        .setDelay(1.5f / ps)
        .setEase(engine::Ease::InQuad)
        .onComplete([self, cardRef, ps, inEpisode] {
            WaveManager* w = self.get();
            GameScene* s = w ? w->gameScene.get() : nullptr;
            engine::GameObject* c = cardRef.get();
            if (!s || !c) return;
            if (s->dayNum)
                s->dayNum->setText(engine::format("{0} - {1}", w->currentEpisode, inEpisode));
            // The delay is passed undivided because nextdayStart divides it by the play speed
            // itself.
            w->nextdayStart(1.5f);
            // An index outside the list of backgrounds keeps the old one instead of reading past
            // the end.
            if (s->bgSkeleton && w->bgidx >= 0 &&
                w->bgidx < static_cast<std::int32_t>(s->Bgs.size())) {
                s->bgSkeleton->setSkeletonData(s->Bgs[static_cast<std::size_t>(w->bgidx)]);
                s->bgSkeleton->initialize(true);
            }
            forEachLiveRobot(*s, [](Player& p) { scene_units::runIn(p, 1.6f); });
            engine::Ref<GameScene> sceneRef(s);
            engine::tweens()
                .moveLocalX(c->transform(), 1280.0f, 1.0f / ps)
                .setDelay(1.0f / ps)
                .setEase(engine::Ease::InQuad)
                .onComplete([sceneRef] {
                    GameScene* sc = sceneRef.get();
                    if (!sc) return;
                    if (sc->DarkEffect) sc->DarkEffect->gameObject().setActive(false);
                    // The clock restarts once the card has left, so the title sequence does not
                    // count towards the next grade.
                    sc->lapsecs = 0.0f;
                });
        });
}
