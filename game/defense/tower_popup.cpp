#include "game/defense/tower_popup.h"

#include <array>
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
#include "game/defense/defense_paths.h"
#include "game/defense/defense_scene.h"

namespace tower_popup {
// The price of one attempt at `level` as the screen shows it.
std::string priceText(const std::string& cost, std::int32_t level);
}  // namespace tower_popup

namespace {

namespace paths = defense_paths;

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

// A row of the upgrade list: its name, the value now and after the next level, its cost
// string and its level.
struct DetailLine {
    const char* name;
    std::string detail;
    const std::string& cost;
    std::int32_t level;
};

// The player's levels of tower `key` (all 0 before the first attempt).
TowerData towerLevels(const GameManager& gm, const std::string& key) {
    if (auto it = gm.towerList.find(key); it != gm.towerList.end()) return it->second;
    return {};
}

std::array<DetailLine, 4> detailLines(const TowerExcel& row, const TowerData& levels,
                                      const GameManager& gm, float upRate) {
    const auto two = [](const char* fmt, float now, float next) {
        return engine::format(fmt, now, next);
    };
    const std::int32_t L[4] = {levels.hp, levels.atk, levels.def, levels.aspd};
    return {{
        {paths::kHpRow.c_str(),
         two("[F6FF00FF]{0:0.#} ► {1:0.#}", row.hp * PV(upRate, L[0]),
             row.hp * PV(upRate, L[0] + 1)),
         row.hpcost, L[0]},
        {paths::kAttackRow.c_str(),
         two("[F6FF00FF]{0:0.##} ► {1:0.##}", row.atk * PV(upRate, L[1]),
             row.atk * PV(upRate, L[1] + 1)),
         row.atkcost, L[1]},
        {paths::kDefenseRow.c_str(),
         two("[F6FF00FF]{0:0.#}% ► {1:0.#}%", row.def * 100.0f * PV(upRate, L[2]),
             row.def * 100.0f * PV(upRate, L[2] + 1)),
         row.defcost, L[2]},
        {paths::kSpeedRow.c_str(),
         engine::format(gm.getString("[F6FF00FF]{0:0.##}초 ► {1:0.##}초"),
                        100.0f / (row.aspd * PV(upRate, L[3])),
                        100.0f / (row.aspd * PV(upRate, L[3] + 1))),
         row.aspdcost, L[3]},
    }};
}

// A row's value, chance, gauge and level.
void showDetailRow(engine::GameObject& r, const DetailLine& line, float rate, const GameManager& gm,
                   std::int32_t maxLevel) {
    screen_ui::setText(r, paths::kDes, line.detail);
    screen_ui::setText(
        r, paths::kRate,
        engine::format("[{0}] : {1:0.##}%", gm.getString("성공 확률"), rate * 100.0f));
    if (engine::GameObject* g = r.find(paths::kHp))
        if (auto* bar = g->getComponent<HealthBar>())
            bar->fillAmount(static_cast<float>(line.level + 1) / static_cast<float>(maxLevel + 1));
    screen_ui::setText(r, paths::kLevel, engine::format("lv {0}", line.level));
}

// The pictures of the two currencies a row is priced in.
struct PriceIcons {
    engine::SpriteImage ruby;
    engine::SpriteImage bolt;
};

// A row's price: the currency's picture and the amount, or "Max" without a button.
void showPrice(engine::GameObject& r, const DetailLine& line, const PriceIcons& icons,
               std::int32_t maxLevel) {
    const auto colon = line.cost.find(':');
    const std::string letter = line.cost.substr(0, colon);
    if (engine::GameObject* icon = r.find(paths::kUpItem)) {
        if (auto* s = icon->getComponent<engine::UISprite>()) {
            if (letter == "r") s->setImage(icons.ruby);
            if (letter == "b") s->setImage(icons.bolt);
            // The picture at 80 % of its natural size, in whole pixels.
            s->makePixelPerfect();
            s->setSize(static_cast<int>(s->width() * 0.8f), static_cast<int>(s->height() * 0.8f));
        }
    }
    screen_ui::setText(r, paths::kUpNum, tower_popup::priceText(line.cost, line.level));
    if (line.level < maxLevel) {
        screen_ui::setText(r, paths::kLevel, engine::format("lv {0}", line.level));
        screen_ui::setActive(r, "up", true);
    } else {
        screen_ui::setText(r, paths::kLevel, "Max");
        screen_ui::setActive(r, "up", false);
    }
}

// The currency a row's button shows ("i_ruby", "i_gold", "i_bolt").
std::string priceCurrency(engine::GameObject& button) {
    std::string currency;
    if (engine::GameObject* icon = button.find(paths::kItem))
        if (auto* s = icon->getComponent<engine::UISprite>()) currency = s->spriteName();
    if (auto at = currency.find("(Clone)"); at != std::string::npos) currency.erase(at, 7);
    return currency;
}

// One paid attempt: what it costs, whether it succeeds, the tower and the row it raises.
struct Attempt {
    std::string currency;
    std::int64_t price = 0;
    bool success = false;
    std::string key;
    int row = 0;
};

// The payment (into `changes`) and the records it buys, built on copies: the manager's records
// change only once the backend took them.
std::map<std::string, std::string> attemptRecords(const GameManager& gm, const Attempt& a,
                                                  const TowerData& levels,
                                                  std::vector<backend::CurrencyDelta>& changes) {
    UserData user = gm.userData;
    if (a.currency == "i_ruby") {
        if (a.price > 0) changes.push_back({"RB", -static_cast<std::int32_t>(a.price)});
    } else if (a.currency == "i_gold") {
        user.gold -= a.price;
    } else {
        user.bolt -= a.price;
    }
    std::map<std::string, std::string> records{{"userData", RecordJson::write(user)}};
    if (a.success) {
        TowerMap towers = gm.towerList;
        TowerData raised = levels;
        levelOf(raised, a.row) += 1;
        towers.insert_or_assign(a.key, raised);
        records.emplace("towerList", RecordJson::writeMap(towers));
    }
    return records;
}

// The stored attempt on the manager's records, applied as changes: bolts credited by the run
// meanwhile stay.
void applyAttempt(GameManager& g, const Attempt& a) {
    if (a.currency == "i_gold") g.userData.gold -= a.price;
    if (a.currency == "i_bolt") g.userData.bolt -= a.price;
    if (a.success) {
        TowerData d = towerLevels(g, a.key);
        levelOf(d, a.row) += 1;
        g.towerList.insert_or_assign(a.key, d);
    }
}

// The scene's counters and the tower follow (even when the screen has closed); the sound and
// the toast tell the outcome.
void showAttempt(GameManager& g, const Attempt& a, DefenseScene* scene) {
    if (scene) {
        if (a.currency == "i_ruby") scene->UpdateRuby();
        if (a.currency == "i_bolt" && scene->boltNum)
            scene->boltNum->setText(std::to_string(g.userData.bolt));
        if (a.success && a.row == 0) scene->updateTowerHP();
    }
    if (a.success) {
        g.Effect_sound("Sounds/upsuccess");
        g.Toast(g.getString("강화에 성공하였습니다."));
    } else {
        g.Effect_sound("Sounds/upfail");
        g.Toast(g.getString("강화에 실패하였습니다."));
    }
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
    const TowerData levels = towerLevels(*gm, gm->userData.tower);
    const std::array<DetailLine, 4> lines = detailLines(rowIt->second, levels, *gm, charUpRate);
    const PriceIcons icons{counterIcon(scene ? scene->RubyNum.get() : nullptr, "i_ruby"),
                           counterIcon(scene ? scene->boltNum.get() : nullptr, "i_bolt")};
    for (int i = 0; i < 4; ++i) {
        const DetailLine& line = lines[i];
        engine::GameObject* r = upgradegrid->gameObject().find(line.name);
        if (!r) continue;
        successRate[i] = PV(-5.0f, line.level);
        showDetailRow(*r, line, successRate[i], *gm, MaxLevel);
        showPrice(*r, line, icons, MaxLevel);
    }
}

void TowerPopup::upClick(engine::GameObject& obj) {
    GameManager* gm = GameManager::Instance();
    engine::GameObject* rowObj = obj.parent();
    // One attempt at a time: a tap while one is on its way pays nothing.
    if (!gm || !rowObj || busy_ || rowObj->name().empty()) return;
    const std::string currency = priceCurrency(obj);
    const std::int64_t price = numberIn(obj, paths::kNum);
    if (!canPay(*gm, currency, price)) return;
    const int r = rowObj->name()[0] - '0';
    if (r < 0 || r > 3) return;
    const std::string key = gm->userData.tower;
    TowerData levels = towerLevels(*gm, key);
    if (levelOf(levels, r) >= MaxLevel) return;

    const Attempt attempt{currency, price, engine::Random::value() <= successRate[r], key, r};
    busy_ = true;
    const engine::Ref<TowerPopup> self(this);
    const engine::Ref<DefenseScene> sceneRef = gameScene;
    std::vector<backend::CurrencyDelta> changes;
    std::map<std::string, std::string> records = attemptRecords(*gm, attempt, levels, changes);
    gm->saveWithPayment(
        std::move(changes), std::move(records),
        [self, sceneRef, attempt] {
            GameManager* g = GameManager::Instance();
            if (!g) return;
            applyAttempt(*g, attempt);
            showAttempt(*g, attempt, sceneRef.get());
            if (!self) return;
            self->busy_ = false;
            if (attempt.success) self->updateDetail();
        },
        [self, currency](const backend::Error& e) {
            if (self) self->busy_ = false;
            GameManager* g = GameManager::Instance();
            if (!g) return;
            // A refused payment gives nothing; the shortage is shown as the local check would.
            if (e.code == backend::errc::InsufficientFunds) {
                if (self) self->notEnough(currency);
                return;
            }
            if (e.code == backend::errc::DataChanged) return;
            g->OnApiCallError(e);
        });
}

bool TowerPopup::canPay(const GameManager& gm, const std::string& currency, std::int64_t price) {
    // A row priced in nothing the game knows is not sold.
    if (currency != "i_ruby" && currency != "i_gold" && currency != "i_bolt") return false;
    const std::int64_t held = currency == "i_ruby"   ? gm.RB
                              : currency == "i_gold" ? gm.userData.gold
                                                     : gm.userData.bolt;
    if (held >= price) return true;
    notEnough(currency);
    return false;
}

void TowerPopup::notEnough(const std::string& currency) {
    if (currency == "i_ruby")
        NotEnoughRuby();
    else
        NotEnoughMaterial();
}

void TowerPopup::NotEnoughRuby() {
    if (GameManager* gm = GameManager::Instance())
        gm->Dialog("", gm->getString("루비가 충분하지 않습니다."));
}

void TowerPopup::NotEnoughMaterial() {
    if (GameManager* gm = GameManager::Instance())
        gm->Dialog("", gm->getString("재료가 충분하지 않습니다."));
}
