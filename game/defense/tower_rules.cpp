/*
 * Turns a table row and the upgrade levels into stats, and a hit into damage and its label text.
 * The functions keep no state, so the tower, the scene and the upgrade screen get the same numbers
 * from the same input.
 */
#include "game/defense/tower_rules.h"

#include <cmath>

#include "engine/text/format.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/data/rules_tables.h"

namespace tower_rules {

namespace {

float grown(float base, std::int32_t level) {
    return base * BrelkoUtils::PercentValue(TowerUpgradeRates::charUpRate, level);
}

}  // namespace

TowerStats stats(const TowerExcel& row, const TowerData& levels) {
    TowerStats s;
    s.MaxHealth = grown(row.hp, levels.hp);
    s.atk = grown(row.atk, levels.atk);
    s.aspd = grown(row.aspd, levels.aspd);
    s.def = grown(row.def, levels.def);
    return s;
}

float maxHealth(const TowerExcel& row, const TowerData& levels) {
    return grown(row.hp, levels.hp);
}

float damage(float damage, float pierce, float def) {
    // With 100 damage, pierce 0.1 and def 0.5 this gives 100 + 100 × (0.1 - 0.5) = 60; pierce
    // above def gives more than the raw damage.
    const float d = damage + damage * (pierce - def);
    return d < 0 ? 0.0f : d;
}

std::optional<std::string> damageText(double damage) {
    // Rounding up shows 12.3 as 13.
    if (damage >= 1) return engine::format("{0:F0}", std::ceil(damage));
    if (damage > 0) return engine::format("{0:0.#}", damage);
    return std::nullopt;
}

bool readTable(OrderedMap<std::string, TowerExcel>& into,
               const std::function<void(const std::string&)>& alert) {
    into.clear();
    bool alerted = false;
    const bool ok = RulesTables::readTowers(into, [&](const std::string& text) {
        // Set even without an alert callback, and keeps a bad row from being reported a second
        // time below.
        alerted = true;
        if (alert) alert(text);
    });
    // A table that is missing or not XML stops the defense as a bad row does.
    if (!ok && !alerted && alert) alert(RulesTables::alertText("tower.xml"));
    return ok;
}

}  // namespace tower_rules
