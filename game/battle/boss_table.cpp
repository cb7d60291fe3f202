/*
 * Turns a raid stage into the table row that describes its boss. The stage-only overload reads the
 * packaged text and passes it to the parsing overload, which walks the root's children until the
 * first match. The result carries a status instead of throwing, and its row is filled only when
 * that status is Found.
 */
#include "game/battle/boss_table.h"

#include <algorithm>
#include <cctype>

#include <pugixml.hpp>

#include "engine/core/resources.h"
#include "game/core/data/number_text.h"

bool bossRowMatches(std::int32_t day, std::int64_t stage) {
    // Stage 20 matches day 20 through the equality; stage 25 matches both a day 25 row and the day
    // 20 row, so file order decides between them.
    return day == stage || (day == 20 && stage >= 21);
}

BossRowLookup findBossRow(std::string_view xml, std::int64_t stage, BossRowFields fields) {
    BossRowLookup out;
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size())) return out;
    for (pugi::xml_node node : doc.document_element().children()) {
        std::string name = node.name();
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (name != "t") continue;
        const auto day = number_text::parseTableInt(node.attribute("day").value());
        // An unreadable day ends the search even if a later row would match, and badDay stays 0.
        if (!day) {
            out.status = BossRowLookup::Status::Malformed;
            return out;
        }
        if (!bossRowMatches(*day, stage)) continue;
        out.badDay = *day;
        // Set ahead of the field checks, so each early return below reports Malformed with this
        // day; only a complete row changes it to Found.
        out.status = BossRowLookup::Status::Malformed;
        BossRow row;
        row.day = *day;
        const auto enemy = number_text::parseTableInt(node.attribute("enemy").value());
        if (!enemy) return out;
        row.enemy = *enemy;
        if (fields == BossRowFields::Full) {
            float* stats[] = {&row.stats.hp,     &row.stats.atk,  &row.stats.def,
                              &row.stats.pierce, &row.stats.aspd, &row.stats.mspd};
            const char* names[] = {"hp", "atk", "def", "pierce", "aspd", "mspd"};
            for (int i = 0; i < 6; ++i) {
                const auto v = number_text::parseTableFloat(node.attribute(names[i]).value());
                if (!v) return out;
                *stats[i] = *v;
            }
            // The two texts need only be present: an empty value passes.
            const pugi::xml_attribute attack = node.attribute("attack_type");
            const pugi::xml_attribute reward = node.attribute("reward");
            if (!attack || !reward) return out;
            row.stats.attack_type = attack.value();
            row.reward = reward.value();
        }
        out.status = BossRowLookup::Status::Found;
        out.row = std::move(row);
        return out;
    }
    return out;
}

BossRowLookup findBossRow(std::int64_t stage, BossRowFields fields) {
    auto text = engine::Resources::readText("XmlData/boss", ".xml");
    if (!text) return {};
    return findBossRow(*text, stage, fields);
}
