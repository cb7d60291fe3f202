// The end of a raid: the deaths that decide it, the result decided once, the defeat popup, and
// the victory's loot, unlock, bolt bonus, save and loot list.

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/templates.h"
#include "engine/text/format.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/sprite.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/data/record_json.h"
#include "game/core/manager/game_manager.h"
#include "game/core/manager/ui_popup.h"
#include "game/raid/boss_scene.h"
#include "game/raid/raid_paths.h"
#include "game/raid/raid_rules.h"

namespace {

constexpr const char* kLostText = "보스 레이드에서 패배하였습니다.";

raid_rules::LootTarget lootTarget() {
    raid_rules::LootTarget t;
    if (GameManager* gm = GameManager::Instance()) {
        t.userData = &gm->userData;
        t.lobbyData = &gm->lobbyData;
        t.nowSeconds = gm->serverSeconds();
        t.addRuby = [](std::int32_t n) {
            if (GameManager* m = GameManager::Instance()) m->addRuby(n);
        };
    }
    return t;
}

// A result popup stays until one of its buttons leaves the scene.
void showFinal(engine::GameObject* popupObj) {
    if (!popupObj) return;
    popupObj->setActive(true);
    if (auto* popup = popupObj->getComponent<UIPopup>())
        popup->checkBeforeCloseCallback = [] { return true; };
}

}  // namespace

void BossScene::PlayerDie(engine::GameObject& robot) {
    if (RobotLayer && RobotLayer->children().size() > 1) {
        engine::destroy(robot);
        return;
    }
    robot.setActive(false);
    gameOver(false);
}

void BossScene::BossDie(engine::GameObject& boss) {
    boss.setActive(false);
    gameOver(true);
}

void BossScene::gameOver(bool win) {
    cancelInvoke("timeStep");
    if (game_over) return;
    game_over = true;
    if (GameManager* gm = GameManager::Instance()) gm->Effect_sound("Sounds/impact");
    pendingWin_ = win;
    invoke("resultStep", 0.3f);
}

void BossScene::addLoot(const std::string& key, std::int32_t amount) {
    raid_rules::LootTarget t = lootTarget();
    raid_rules::addLoot(key, amount, t, rootList);
}

void BossScene::resultStep(bool win) {
    GameManager* gm = GameManager::Instance();
    if (!win) {
        showFinal(Game_Over.get());
        if (Game_Over)
            if (engine::GameObject* t = Game_Over->find(raid_paths::kLostText))
                if (auto* l = t->getComponent<engine::UILabel>())
                    l->setText(gm ? gm->getString(kLostText) : kLostText);
        return;
    }
    if (gm) {
        raid_rules::LootTarget t = lootTarget();
        // The loot's rubies and the record with the rest of the win (unlock, bolts, boxes) are
        // written in one request, so a quit in between never keeps one without the other.
        std::int32_t rubies = 0;
        t.addRuby = [&rubies](std::int32_t n) { rubies += n; };
        raid_rules::creditWin(rewards, gm->boss_stage, gm->TreasureList, gm->TreasureExcels, t,
                              rootList, raid_rules::Draws::engine());
        std::vector<backend::CurrencyDelta> credit;
        if (rubies != 0) credit.push_back({"RB", rubies});
        gm->saveWithPayment(
            std::move(credit), {{"userData", RecordJson::write(gm->userData)}}, [] {},
            [rubies](const backend::Error&) {
                // Not written (no connection, or the account is in use elsewhere): the win
                // stays in memory and goes out the usual ways, the save loop and the ruby
                // change.
                GameManager* m = GameManager::Instance();
                if (!m) return;
                battle_scene::saveUserData(*m);
                if (rubies != 0) m->addRuby(rubies);
            });
    }
    showFinal(Game_clear.get());
    showLoot();
}

void BossScene::showLoot() {
    if (!Game_clear) return;
    engine::GameObject* grid = Game_clear->find(raid_paths::kLootGrid);
    if (!grid) return;
    BrelkoUtils::DestroyAllChild(grid->transform());
    engine::GameObject* scroll = grid->parent();
    engine::GameObject* item = scroll ? scroll->find(raid_paths::kItem) : nullptr;
    if (item) {
        for (const auto& [key, amount] : rootList) {
            engine::GameObject* row = engine::Templates::instantiate(*item, grid);
            if (!row) continue;
            row->setActive(true);
            row->setName(key);
            row->transform().setLocalScale(0.8f);
            row->transform().setLocalPosition({});
            if (engine::GameObject* image = row->find(raid_paths::kImage))
                if (auto* s = image->getComponent<engine::UISprite>()) {
                    s->setAtlasName(Images);
                    s->setSpriteName(key);
                    s->makePixelPerfect();
                    const int w = s->spriteWidth();
                    const int h = s->spriteHeight();
                    s->setSize(68, w > 0 ? static_cast<int>(68.0f * h / w) : 68);
                }
            if (engine::GameObject* num = row->find(raid_paths::kNum))
                if (auto* l = num->getComponent<engine::UILabel>())
                    l->setText(engine::format("x {0}", amount));
        }
    }
    if (auto* layout = grid->getComponent<engine::UIGrid>()) layout->reposition();
    if (scroll)
        if (auto* view = scroll->getComponent<engine::UIScrollView>()) view->setDragAmount(0, 0);
}
