/*
 * Splits part identities, works out what a fitted part adds, and rolls new parts from boxes. A box
 * roll starts in boxGrades, which turns the box row into grade weights; rollInto then draws grade,
 * variant and kind, has rollPart fill in the values through rollRange, and files the part under a
 * free key before sortByGrade re-orders the map. The map is touched only once the part exists, so
 * a failed roll leaves it unchanged. Saving is left to rollFromBox, which works on the manager's
 * own inventory.
 */
#include "game/equipment/part_record.h"

#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>

#include "engine/core/random.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/data/record_json.h"
#include "game/core/manager/game_manager.h"
#include "game/summon/weighted_randomizer.h"

namespace part {

namespace {

// Pieces count from 0: for "cpu_4_2" and n = 1 the loop drops "cpu_" and the cut at the next
// separator leaves "4". Too few separators give an empty piece. The result points into `s`, so it
// must not outlive that text.
std::string_view piece(std::string_view s, int n, char sep) {
    for (int i = 0; i < n; ++i) {
        auto at = s.find(sep);
        if (at == std::string_view::npos) return {};
        s.remove_prefix(at + 1);
    }
    return s.substr(0, s.find(sep));
}

float readFloat(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    float v = 0.0f;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

}  // namespace

// Without a "_" the whole text is the kind.
std::string kindOf(std::string_view f) {
    return std::string(f.substr(0, f.find('_')));
}

std::string gradeTextOf(std::string_view f) {
    if (f.find('_') == std::string_view::npos) return {};
    return std::string(piece(f, 1, '_'));
}

int gradeOf(std::string_view f) {
    std::string g = gradeTextOf(f);
    int v = 0;
    std::from_chars(g.data(), g.data() + g.size(), v);
    return v;
}

float growthRate(std::string_view kind) {
    if (kind == "engine" || kind == "metal") return 5.0f;
    if (kind == "battery") return 1.0f;
    if (kind == "cpu") return 2.0f;
    return 0.0f;
}

// A pointer to a member, to be applied to a RobotData. The popups also use its null as the test
// for an unknown kind.
std::string RobotData::*slotOf(std::string_view kind) {
    if (kind == "engine") return &RobotData::wkey;
    if (kind == "battery") return &RobotData::skey;
    if (kind == "cpu") return &RobotData::hkey;
    if (kind == "metal") return &RobotData::akey;
    return nullptr;
}

const EquipmentData* fitted(const InvenMap& inven, const std::string& slotKey) {
    if (slotKey.empty()) return nullptr;
    return inven.get(slotKey);
}

// Level growth and reinforcement both work on the rolled s and do not multiply each other: with s
// = 100 and r1 = 0.6 the second term is 60 at any level.
float mainStat(const EquipmentData& p, float k) {
    return p.s * BrelkoUtils::PercentValue(k, p.l) + p.s * p.r1;
}

float critical(const EquipmentData& p) {
    return p.c + p.c * p.r2;
}

float rangeBonus(const EquipmentData& p, float bonus) {
    return bonus + bonus * p.r3;
}

// Here r3 lowers the amount, so a higher one is better: a bonus of 2 with r3 = 0.2 takes away 1.6.
float speedPenalty(const EquipmentData& p, float bonus) {
    return bonus - bonus * p.r3;
}

// The limits are strict: exactly 2.0 is still "S" and 0 is "C". An r3 has to be multiplied by 10
// first, as it is stored at a tenth of the scale.
std::string reinforceClass(float f) {
    if (f > 2.0f) return "SS";
    if (f > 1.5f) return "S";
    if (f > 0.5f) return "A";
    if (f > 0.0f) return "B";
    return "C";
}

float rollRange(std::string_view text) {
    const auto tilde = text.find('~');
    const float a = readFloat(text.substr(0, tilde));
    if (tilde == std::string_view::npos) return a;
    const float b = readFloat(piece(text, 1, '~'));
    return engine::Random::range(a, b);
}

namespace {

std::optional<WeightedRandomization::WeightedRandomizer<int>> boxGrades(const GameManager& gm,
                                                                        const std::string& boxKey) {
    const DrawExcel* box = gm.DrawExcels.get(boxKey);
    if (box == nullptr) return std::nullopt;
    using WeightedRandomization::percentWeight;
    WeightedRandomization::WeightedRandomizer<int> grades;
    grades.AddOrUpdateWeight(6, percentWeight(box->star6));
    grades.AddOrUpdateWeight(5, percentWeight(box->star5));
    grades.AddOrUpdateWeight(4, percentWeight(box->star4));
    grades.AddOrUpdateWeight(3, percentWeight(box->star3));
    grades.AddOrUpdateWeight(2, percentWeight(box->star2));
    // Grade 1 gets what the others leave of 100: if they take 1, 4, 10, 20 and 30, it has 35.
    grades.AddOrUpdateWeight(
        1, percentWeight(100.0f -
                         ((((box->star6 + box->star5) + box->star4) + box->star3) + box->star2)));
    if (!grades.WeightsAddUpToOne()) return std::nullopt;
    return grades;
}

}  // namespace

// Builds the weights without drawing. It does not look at the part table, so rollInto can still
// return nothing after a true here.
bool boxRolls(const GameManager& gm, const std::string& boxKey) {
    return boxGrades(gm, boxKey).has_value();
}

void sortByGrade(InvenMap& inven) {
    // Highest grade first; parts of one grade keep their order, so a new one comes last.
    std::vector<std::pair<std::string, EquipmentData>> entries;
    for (const auto& [k, v] : inven) entries.emplace_back(k, v);
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        // Compared as text, which orders single digits like numbers. An identity without a grade
        // gives "" and goes last.
        return gradeTextOf(a.second.f) > gradeTextOf(b.second.f);
    });
    InvenMap sorted;
    for (auto& [k, v] : entries) sorted.insert_or_assign(k, std::move(v));
    inven = std::move(sorted);
}

std::optional<EquipmentData> rollPart(const GameManager& gm, const std::string& f) {
    const EquipmentExcel* row = gm.EquipmentExcels.get(f);
    if (row == nullptr) return std::nullopt;
    // Only f, s and c are set; level and reinforcement keep the defaults of a new record.
    EquipmentData p;
    p.f = f;
    p.s = rollRange(row->stat);
    p.c = rollRange(row->crt);
    return p;
}

std::optional<std::string> rollInto(const GameManager& gm, InvenMap& inven,
                                    const std::string& boxKey) {
    auto grades = boxGrades(gm, boxKey);
    if (!grades) return std::nullopt;
    const int grade = grades->GetNext();
    // Whole-number ranges leave out the upper end: variants run from 1 to 3, and the kind index
    // below from 0 to 3 to stay inside the array.
    const int variant = engine::Random::range(1, 4);
    static constexpr const char* kKinds[] = {"metal", "cpu", "battery", "engine"};
    const std::string kind = kKinds[engine::Random::range(0, 4)];
    auto p = rollPart(gm, kind + "_" + std::to_string(grade) + "_" + std::to_string(variant));
    if (!p) return std::nullopt;

    std::string key;
    // Repeated until the key is free, because insert_or_assign would replace a part already stored
    // under it.
    do {
        key = BrelkoUtils::RandomString(2);
    } while (inven.contains(key));
    inven.insert_or_assign(key, *p);
    sortByGrade(inven);
    return key;
}

std::optional<std::string> rollFromBox(GameManager& gm, const std::string& boxKey) {
    auto key = rollInto(gm, gm.invenList, boxKey);
    // The whole inventory is written, since the sort may have moved other parts too; a failed roll
    // queues nothing.
    if (key) gm.saveUserDataToServer({{"invenList", RecordJson::writeMap(gm.invenList)}});
    return key;
}

}  // namespace part
