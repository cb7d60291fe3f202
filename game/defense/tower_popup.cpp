#include "game/defense/tower_popup.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/text/format.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/sprite.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/data/record_json.h"
#include "game/core/manager/game_manager.h"
#include "game/core/scenes/screen_ui.h"
#include "game/core/widgets/health_bar.h"
#include "game/defense/defense_scene.h"

namespace {

float PV(float uppercent, std::int32_t step) {
    return BrelkoUtils::PercentValue(uppercent, step);
}

// The level of row `r` (0 hp, 1 atk, 2 def, 3 aspd) in a tower record.
std::int32_t& levelOf(TowerData& d, int r) {
    switch (r) {
        case 0:
            return d.hp;
        case 1:
            return d.atk;
        case 2:
            return d.def;
        default:
            return d.aspd;
    }
}

// The whole number a label shows (0 when none).
std::int64_t numberIn(engine::GameObject& root, const std::string& path) {
    engine::GameObject* o = root.find(path);
    auto* l = o ? o->getComponent<engine::UILabel>() : nullptr;
    if (!l) return 0;
    return std::strtoll(l->text().c_str(), nullptr, 10);
}

// The icon of a scene counter (the picture the counter's label sits on), or the packaged one.
engine::SpriteImage counterIcon(const engine::UILabel* counter, const char* fallback) {
    if (counter) {
        if (engine::GameObject* p = counter->gameObject().parent())
            if (auto* s = p->getComponent<engine::UISprite>()) return s->image();
    }
    return {"Icons", fallback};
}

}  // namespace

namespace tower_popup {

std::string priceText(const std::string& cost, std::int32_t level) {
    const auto colon = cost.find(':');
    const std::string amount = colon == std::string::npos ? std::string() : cost.substr(colon + 1);
    // The base amount is read as a decimal number and cut to a whole number.
    const double base = std::trunc(std::strtod(amount.c_str(), nullptr));
    return engine::format("{0:F0}", PV(20.0f, level) * static_cast<float>(base));
}

std::int64_t price(const std::string& cost, std::int32_t level) {
    return std::strtoll(priceText(cost, level).c_str(), nullptr, 10);
}

}  // namespace tower_popup

void TowerPopup::awake() {
    handle("upClick", &TowerPopup::upClick);
}

void TowerPopup::start() {
    updateDetail();
}

void TowerPopup::updateDetail() {
    GameManager* gm = GameManager::Instance();
    DefenseScene* scene = gameScene.get();
    if (!gm || !upgradegrid) return;
    // The scene's rows; a screen opened without the scene reads the table itself.
    if (!scene && ownTable_.empty()) tower_rules::readTable(ownTable_, nullptr);
    const auto& table = scene ? scene->TowerExcels : ownTable_;
    auto rowIt = table.find(gm->userData.tower);
    if (rowIt == table.end()) return;
    const TowerExcel& row = rowIt->second;
    TowerData levels;
    if (auto it = gm->towerList.find(gm->userData.tower); it != gm->towerList.end())
        levels = it->second;

    struct Line {
        const char* name;
        std::string detail;
        const std::string& cost;
        std::int32_t level;
    };
    const auto two = [](const char* fmt, float now, float next) {
        return engine::format(fmt, now, next);
    };
    const std::int32_t L[4] = {levels.hp, levels.atk, levels.def, levels.aspd};
    const Line lines[4] = {
        {"0_hp",
         two("[F6FF00FF]{0:0.#} ► {1:0.#}", row.hp * PV(charUpRate, L[0]),
             row.hp * PV(charUpRate, L[0] + 1)),
         row.hpcost, L[0]},
        {"1_attack",
         two("[F6FF00FF]{0:0.##} ► {1:0.##}", row.atk * PV(charUpRate, L[1]),
             row.atk * PV(charUpRate, L[1] + 1)),
         row.atkcost, L[1]},
        {"2_defense",
         two("[F6FF00FF]{0:0.#}% ► {1:0.#}%", row.def * 100.0f * PV(charUpRate, L[2]),
             row.def * 100.0f * PV(charUpRate, L[2] + 1)),
         row.defcost, L[2]},
        {"3_aspd",
         engine::format(gm->getString("[F6FF00FF]{0:0.##}초 ► {1:0.##}초"),
                        100.0f / (row.aspd * PV(charUpRate, L[3])),
                        100.0f / (row.aspd * PV(charUpRate, L[3] + 1))),
         row.aspdcost, L[3]},
    };
    const engine::SpriteImage ruby = counterIcon(scene ? scene->RubyNum.get() : nullptr, "i_ruby");
    const engine::SpriteImage bolt = counterIcon(scene ? scene->boltNum.get() : nullptr, "i_bolt");
    for (int i = 0; i < 4; ++i) {
        const Line& line = lines[i];
        engine::GameObject* r = upgradegrid->gameObject().find(line.name);
        if (!r) continue;
        screen_ui::setText(*r, "des", line.detail);
        successRate[i] = PV(-5.0f, line.level);
        screen_ui::setText(*r, "rate",
                           engine::format("[{0}] : {1:0.##}%", gm->getString("성공 확률"),
                                          successRate[i] * 100.0f));
        if (engine::GameObject* g = r->find("hp"))
            if (auto* bar = g->getComponent<HealthBar>())
                bar->fillAmount(static_cast<float>(line.level + 1) /
                                static_cast<float>(MaxLevel + 1));
        screen_ui::setText(*r, "level", engine::format("lv {0}", line.level));
        const auto colon = line.cost.find(':');
        const std::string letter = line.cost.substr(0, colon);
        if (engine::GameObject* icon = r->find("up/item")) {
            if (auto* s = icon->getComponent<engine::UISprite>()) {
                if (letter == "r") s->setImage(ruby);
                if (letter == "b") s->setImage(bolt);
                // The picture at 80 % of its natural size, in whole pixels.
                s->makePixelPerfect();
                s->setSize(static_cast<int>(s->width() * 0.8f),
                           static_cast<int>(s->height() * 0.8f));
            }
        }
        screen_ui::setText(*r, "up/num", tower_popup::priceText(line.cost, line.level));
        if (line.level < MaxLevel) {
            screen_ui::setText(*r, "level", engine::format("lv {0}", line.level));
            screen_ui::setActive(*r, "up", true);
        } else {
            screen_ui::setText(*r, "level", "Max");
            screen_ui::setActive(*r, "up", false);
        }
    }
}

void TowerPopup::upClick(engine::GameObject& obj) {
    GameManager* gm = GameManager::Instance();
    engine::GameObject* rowObj = obj.parent();
    // One attempt at a time: a tap while one is on its way pays nothing.
    if (!gm || !rowObj || busy_ || rowObj->name().empty()) return;
    std::string currency;
    if (engine::GameObject* icon = obj.find("item"))
        if (auto* s = icon->getComponent<engine::UISprite>()) currency = s->spriteName();
    if (auto at = currency.find("(Clone)"); at != std::string::npos) currency.erase(at, 7);
    const std::int64_t price = numberIn(obj, "num");

    if (currency == "i_ruby") {
        if (gm->RB < price) {
            NotEnoughRuby();
            return;
        }
    } else if (currency == "i_gold") {
        if (gm->userData.gold < price) {
            NotEnoughMaterial();
            return;
        }
    } else if (currency == "i_bolt") {
        if (gm->userData.bolt < price) {
            NotEnoughMaterial();
            return;
        }
    } else {
        // A row priced in nothing the game knows is not sold.
        return;
    }
    const int r = rowObj->name()[0] - '0';
    if (r < 0 || r > 3) return;
    const std::string key = gm->userData.tower;
    TowerData levels;
    if (auto it = gm->towerList.find(key); it != gm->towerList.end()) levels = it->second;
    if (levelOf(levels, r) >= MaxLevel) return;

    const bool success = engine::Random::value() <= successRate[r];

    // The payment and what it buys leave in one request, built on copies; the manager's records
    // change only once the backend took it.
    UserData user = gm->userData;
    std::vector<backend::CurrencyDelta> changes;
    if (currency == "i_ruby") {
        if (price > 0) changes.push_back({"RB", -static_cast<std::int32_t>(price)});
    } else if (currency == "i_gold") {
        user.gold -= price;
    } else {
        user.bolt -= price;
    }
    std::map<std::string, std::string> records{{"userData", RecordJson::write(user)}};
    if (success) {
        TowerMap towers = gm->towerList;
        TowerData raised = levels;
        levelOf(raised, r) += 1;
        towers.insert_or_assign(key, raised);
        records.emplace("towerList", RecordJson::writeMap(towers));
    }
    busy_ = true;
    const engine::Ref<TowerPopup> self(this);
    const engine::Ref<DefenseScene> sceneRef = gameScene;
    gm->saveWithPayment(
        std::move(changes), std::move(records),
        [self, sceneRef, currency, price, success, key, r] {
            GameManager* g = GameManager::Instance();
            if (!g) return;
            // Applied as changes: bolts credited by the run meanwhile stay.
            if (currency == "i_gold") g->userData.gold -= price;
            if (currency == "i_bolt") g->userData.bolt -= price;
            if (success) {
                TowerData d;
                if (auto it = g->towerList.find(key); it != g->towerList.end()) d = it->second;
                levelOf(d, r) += 1;
                g->towerList.insert_or_assign(key, d);
            }
            // The scene's counters and the tower follow even when the screen has closed.
            if (DefenseScene* scene = sceneRef.get()) {
                if (currency == "i_ruby") scene->UpdateRuby();
                if (currency == "i_bolt" && scene->boltNum)
                    scene->boltNum->setText(std::to_string(g->userData.bolt));
                if (success && r == 0) scene->updateTowerHP();
            }
            if (success) {
                g->Effect_sound("Sounds/upsuccess");
                g->Toast(g->getString("강화에 성공하였습니다."));
            } else {
                g->Effect_sound("Sounds/upfail");
                g->Toast(g->getString("강화에 실패하였습니다."));
            }
            if (!self) return;
            self->busy_ = false;
            if (success) self->updateDetail();
        },
        [self, currency](const backend::Error& e) {
            if (self) self->busy_ = false;
            GameManager* g = GameManager::Instance();
            if (!g) return;
            // A refused payment gives nothing; the shortage is shown as the local check would.
            if (e.code == backend::errc::InsufficientFunds) {
                if (self) {
                    if (currency == "i_ruby")
                        self->NotEnoughRuby();
                    else
                        self->NotEnoughMaterial();
                }
                return;
            }
            if (e.code == backend::errc::DataChanged) return;
            g->OnApiCallError(e);
        });
}

void TowerPopup::NotEnoughRuby() {
    if (GameManager* gm = GameManager::Instance())
        gm->Dialog("", gm->getString("루비가 충분하지 않습니다."));
}

void TowerPopup::NotEnoughMaterial() {
    if (GameManager* gm = GameManager::Instance())
        gm->Dialog("", gm->getString("재료가 충분하지 않습니다."));
}
