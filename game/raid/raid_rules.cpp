/*
 * Turns a won raid into credit: creditWin passes the boss row's reward, the drops and the part box
 * through addLoot, which changes the player's record and the list of loot in one step. A missing
 * record or ruby callback skips the credit but still lists the item. The bolt bonus comes last
 * because it is worked out from the bolts listed by then. Chances and box numbers depend on the
 * stage alone, and random numbers come in through Draws, so a fixed sequence of draws gives a
 * fixed result.
 */
#include "game/raid/raid_rules.h"

#include <cmath>

#include "engine/core/random.h"
#include "engine/text/format.h"
#include "game/core/data/number_text.h"

namespace raid_rules {

std::string timerText(std::int32_t left, std::int32_t timeout) {
    return engine::format("{0}/{1}", left, timeout);
}

// The lead byte gives the length of a UTF-8 character: "가나." is 3 + 3 + 1 bytes, so three
// characters, and shows as "가나". A character cut short at the end is clamped by substr, and the
// loop stops because i is then past the size.
std::string shownName(std::string_view name) {
    // Counted in characters: a Korean name of three syllables is three characters.
    std::vector<std::string_view> chars;
    for (std::size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        chars.push_back(name.substr(i, n));
        i += n;
    }
    if (chars.size() == 3 && chars[2] == ".") return std::string(chars[0]) + std::string(chars[1]);
    return std::string(name);
}

Draws Draws::engine() {
    return {[] { return engine::Random::value(); },
            [](int from, int to) { return engine::Random::range(from, to); }};
}

namespace {

// The end second itself no longer counts as running.
bool passRuns(std::int64_t end, std::int64_t now) {
    return now < end;
}

}  // namespace

std::int32_t addLoot(const std::string& key, std::int32_t amount, LootTarget& t,
                     OrderedMap<std::string, std::int32_t>& rootList) {
    UserData* u = t.userData;
    const LobbyData* l = t.lobbyData;
    if (key == "box_1" || key == "box_2" || key == "box_3" || key == "box_4") {
        // The box list holds the bare number: "box_3" is stored as "3".
        if (u) u->boxlist.push_back(key.substr(4));
    } else if (key == "i_ruby") {
        // Doubles `amount` itself, so the credit, the list and the returned value agree: 10 rubies
        // during the pass become 20 in all three.
        if (l && passRuns(l->month_ruby2, t.nowSeconds)) amount *= 2;
        if (t.addRuby) t.addRuby(amount);
    } else if (key == "i_gold") {
        if (l && passRuns(l->month_gold2, t.nowSeconds)) amount *= 2;
        if (u) u->gold += amount;
    } else if (key == "i_bolt") {
        if (l && passRuns(l->month_bolt2, t.nowSeconds)) amount *= 2;
        if (u) u->bolt += amount;
    } else if (u) {
        if (key == "i_oopats")
            u->treasures += amount;
        else if (key == "i_fuel")
            u->fuel += amount;
        else if (key == "i_shield")
            u->shield += amount;
        else if (key == "i_booster")
            u->booster += amount;
        else if (key == "i_bomb")
            u->bomb += amount;
    }
    // Repeated keys add up: two undoubled gold drops of 10 are listed as one entry of 20.
    if (std::int32_t* have = rootList.get(key))
        *have += amount;
    else
        rootList.insert_or_assign(key, amount);
    return amount;
}

std::vector<std::string> splitReward(std::string_view reward) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // "i_gold:100" gives two parts, a text without ":" gives one, and an empty text gives one
    // empty part, so the result is never empty.
    while (true) {
        const std::size_t at = reward.find(':', start);
        out.emplace_back(
            reward.substr(start, at == std::string_view::npos ? reward.npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return out;
}

bool parseReward(const std::vector<std::string>& rewards, std::string& key, std::int32_t& amount) {
    // Parts after the second are ignored. `key` and `amount` are written only once the number has
    // parsed, so a refused reward leaves the caller's values as they were.
    if (rewards.size() < 2) return false;
    const auto n = number_text::parseTableInt(rewards[1]);
    if (!n) return false;
    key = rewards[0];
    amount = *n;
    return true;
}

// At stage 10 the stage adds 0.08, so a draw below about 0.12 hits.
bool dropFalls(float r, std::int64_t stage) {
    return r + static_cast<float>(stage) * 0.008f < 0.2f;
}

// Stage 1 gives 0.10, stage 5 gives 0.18, and stage 6 starts again at 0.10.
float boxChance(std::int64_t stage) {
    return 0.1f + 0.02f * static_cast<float>((stage - 1) % 5);
}

// Integer division moves the number up at multiples of 5: stage 4 gives 1, stage 5 gives 2, and
// stage 15 and later give 4.
std::int32_t boxNumber(std::int64_t stage) {
    const std::int64_t n = stage / 5 + 1;
    return static_cast<std::int32_t>(n > 4 ? 4 : n);
}

// A value of 1.5 at level 3 with 270 bolts gives 1.5 × 810 × 0.01 = 12.15, so 12.
std::int32_t boltBonus(float value, std::int32_t lv, std::int32_t bolts) {
    const float b = value * static_cast<float>(lv * bolts) * 0.01f;
    return static_cast<std::int32_t>(std::floor(b));
}

void creditWin(const std::vector<std::string>& rewards, std::int64_t stage,
               const TreasureMap& TreasureList,
               const OrderedMap<std::string, TreasureExcel>& TreasureExcels, LootTarget& target,
               OrderedMap<std::string, std::int32_t>& rootList, const Draws& draws) {
    // 1. The boss row's reward.
    std::string key;
    std::int32_t amount = 0;
    if (parseReward(rewards, key, amount)) addLoot(key, amount, target, rootList);

    // 2. Five drop rolls.
    for (int i = 0; i < 5; ++i) {
        // A miss uses one draw. A hit uses a second for the kind, and case 5 a third, so a
        // scripted source must supply its numbers in that order.
        if (!dropFalls(draws.value(), stage)) continue;
        // The upper bound is excluded, so the kinds are 0 to 6 and 6 lands in the default case.
        switch (draws.range(0, 7)) {
            case 0:
                addLoot("i_bomb", 1, target, rootList);
                break;
            case 1:
                addLoot("i_fuel", 1, target, rootList);
                break;
            case 2:
                addLoot("i_booster", 1, target, rootList);
                break;
            case 3:
                addLoot("i_shield", 1, target, rootList);
                break;
            case 4:
                addLoot("i_gold", 10, target, rootList);
                break;
            case 5:
                if (draws.value() < 0.02f) addLoot("i_oopats", 1, target, rootList);
                break;
            default:
                addLoot("i_bolt", 50, target, rootList);
                break;
        }
    }

    // 3. The part box.
    UserData* u = target.userData;
    // The size already counts a box credited as the boss row's reward. With no record or a full
    // list the condition stops early and takes no draw.
    if (u && u->boxlist.size() < kBoxLimit && draws.value() < boxChance(stage))
        addLoot(engine::format("box_{0}", boxNumber(stage)), 1, target, rootList);

    // 4. The next stage.
    if (u && stage == u->max_boss_stage) u->max_boss_stage += 1;

    // 5. The bolt bonus of artefact "25".
    if (const TreasureData* owned = TreasureList.get(std::string("25"))) {
        // Reads the total in `rootList`, which covers this win's reward and drops with their
        // doubling. Without a table row the value is 0 and so is the bonus.
        const std::int32_t* listed = rootList.get(std::string("i_bolt"));
        const std::int32_t bolts = listed ? *listed : 0;
        const TreasureExcel* row = TreasureExcels.get(std::string("25"));
        const std::int32_t bonus = boltBonus(row ? row->value : 0.0f, owned->lv, bolts);
        if (u) {
            // Added directly and not through addLoot, so a running pass does not double the bonus
            // a second time.
            u->bolt += bonus;
            u->bolts += bonus;
        }
        // Without this check a bonus of 0 could list a bolt entry of 0.
        if (bonus >= 1) {
            if (std::int32_t* b = rootList.get(std::string("i_bolt")))
                *b += bonus;
            else
                rootList.insert_or_assign("i_bolt", bonus);
        }
    }
}

}  // namespace raid_rules
