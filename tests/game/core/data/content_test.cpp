// The packaged rules tables and localization table: they load without alerts and hold what
// the game's screens and battles rely on.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/resources.h"
#include "engine/text/utf16.h"
#include "game/core/data/number_text.h"
#include "game/core/data/rules_tables.h"
#include "game/core/data/translation.h"
#include "tests/game/core/data/excel_tables.h"

namespace {

// The attribute names looked for in each localization row. Completeness is judged by the length of
// this list, so a language added here is at once demanded of every row.
const char* kLanguages[] = {"English", "Japanese", "ChineseSimplified", "ChineseTraditional",
                            "Spanish"};

struct Tables : ExcelTables {
    std::vector<std::string> alerts;
    bool ok = false;

    Tables() {
        // A failed read does not stop the constructor: the result and the alert texts are kept,
        // and the first test below reports them.
        ok = readAll([this](const std::string& a) { alerts.push_back(a); });
    }
};

// Reads the tables on the first call and hands the same constant object to every later caller, so
// the tests share one load and cannot change it for each other.
const Tables& tables() {
    static Tables t;
    return t;
}

// Accepts only the spelling that std::to_string gives for a number that is not negative: "0" and
// "21" pass, "" and "07" fail. Lookups by std::to_string(k) depend on this form.
bool isDecimalKey(const std::string& k) {
    if (k.empty() || (k.size() > 1 && k[0] == '0')) return false;
    for (char c : k) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// A cost string: letter r, g or b, a colon and a decimal amount; several joined by "&".
bool isCostString(const std::string& text, bool allowSeveral) {
    std::stringstream ss(text);
    std::string item;
    int count = 0;
    // Empty text yields no item, leaves count at 0 and is refused at the end. "r:5&g:10" yields
    // two items and passes only where several are allowed.
    while (std::getline(ss, item, '&')) {
        ++count;
        // The length is tested first, so a letter, a colon and at least one more character exist
        // before the later conditions look at them.
        if (item.size() < 3 || (item[0] != 'r' && item[0] != 'g' && item[0] != 'b') ||
            item[1] != ':' || !number_text::parseTableFloat(item.substr(2))) {
            return false;
        }
    }
    return count == 1 || (allowSeveral && count > 1);
}

std::string trimmed(const std::string& s) {
    auto b = s.find_first_not_of(" \t");
    // Text made only of spaces and tabs has no first character to keep; without this exit the
    // substr below would start past the end and throw.
    if (b == std::string::npos) return "";
    auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// A range text: "a" or "a~b" with a <= b.
bool isRangeText(const std::string& text) {
    auto tilde = text.find('~');
    // Without a tilde the position is npos and substr takes the whole text, so this one parse
    // serves both forms. "3~5" then compares 3 with 5, and "5~3" is refused.
    auto a = number_text::parseTableFloat(text.substr(0, tilde));
    if (!a) return false;
    if (tilde == std::string::npos) return true;
    auto b = number_text::parseTableFloat(text.substr(tilde + 1));
    return b && *a <= *b;
}

// The randomizer's check: every weight taken to seven significant decimal digits, summed
// exactly, must give 1.
bool weightsSumToOne(const std::vector<float>& weights) {
    // Integers keep the sum free of float rounding. In this unit a total of 1 is 10^13, the number
    // compared at the end.
    long long total = 0;  // in units of 1e-13
    for (float w : weights) {
        if (w == 0) continue;  // left out by the randomizer
        char buf[32];
        // One digit before the point and six after it make the seven digits. 0.15f prints as
        // 1.500000e-01, which gives the digits 1500000 and the exponent -1 - 6 = -7.
        std::snprintf(buf, sizeof buf, "%.6e", static_cast<double>(w));
        std::string s(buf);
        auto e = s.find('e');
        std::string digits;
        for (char c : s.substr(0, e)) {
            if (c >= '0' && c <= '9') digits += c;
        }
        int exponent = std::stoi(s.substr(e + 1)) - 6;  // value = digits × 10^exponent
        long long v = std::stoll(digits);
        // Brings the digits to the common unit. For 0.15 the exponent -7 is six above -13, so
        // 1500000 grows by 10^6 to 1.5 * 10^12. Only weights below 1e-7 take the dividing loop,
        // where the last digits are cut off.
        for (int i = exponent; i < -13; ++i) v /= 10;
        for (int i = -13; i < exponent; ++i) v *= 10;
        // The digit filter above dropped a minus sign along with the point, so it is applied again
        // here.
        total += (s[0] == '-') ? -v : v;
    }
    return total == 10000000000000LL;
}

TEST(PackagedTablesTest, TheManagersTablesLoadWithoutAlerts) {
    const Tables& t = tables();
    EXPECT_TRUE(t.ok);
    EXPECT_TRUE(t.alerts.empty());
}

TEST(PackagedTablesTest, Robots) {
    const auto& robots = tables().robots;
    EXPECT_GE(robots.size(), 30u);
    std::set<int> jobs, grades;
    // 99 lies above the highest allowed rank, so the first robot passes. Each later one is
    // compared with the robot before it, which makes this a check of the table's order and not
    // only of its values.
    int firstPick = 0, previousRank = 99;
    for (const auto& [key, r] : robots) {
        EXPECT_TRUE(isDecimalKey(key)) << key;
        EXPECT_EQ(key, r.index);
        EXPECT_GE(r.rank, 3) << key;
        EXPECT_LE(r.rank, 5) << key;
        EXPECT_LE(r.rank, previousRank) << "robots enumerate highest grade first";
        previousRank = r.rank;
        EXPECT_GE(r.job, 0) << key;
        EXPECT_LE(r.job, 4) << key;
        jobs.insert(r.job);
        grades.insert(r.rank);
        if (r.rank == 4 && r.job <= 1) ++firstPick;
        EXPECT_GT(r.aspd, 0) << key;
        EXPECT_GT(r.hp, 0) << key;
        EXPECT_GT(r.atk, 0) << key;
        EXPECT_GT(r.mspd, 0) << key;
        EXPECT_GT(r.range, 0) << key;
        EXPECT_GE(r.def, 0) << key;
        EXPECT_LT(r.def, 0.95f) << key;
        EXPECT_LT(r.avoid, 1.0f) << key;
        EXPECT_LT(r.crt, 1.0f) << key;
        EXPECT_FALSE(r.title.empty()) << key;
        EXPECT_FALSE(r.des.empty()) << key;
        for (const std::string* cost : {&r.hpcost, &r.atkcost, &r.defcost}) {
            EXPECT_TRUE(isCostString(*cost, false)) << key << " " << *cost;
        }
        // A ranged robot must be able to reach past the melee distance it punches at.
        if (r.job >= 2) {
            EXPECT_GT(r.range, 200.0f) << key;
        }
    }
    EXPECT_EQ((std::set<int>{0, 1, 2, 3, 4}), jobs);
    EXPECT_EQ((std::set<int>{3, 4, 5}), grades);
    EXPECT_GT(firstPick, 0) << "the first pick lists grade-4 robots of job 0 or 1";
    for (int k = 21; k <= 30; ++k) {
        EXPECT_TRUE(robots.contains(std::to_string(k))) << "weekly pickup robot " << k;
    }
    // Each grade offers every job, so a draw of any grade can give any kind of robot.
    for (int grade = 3; grade <= 5; ++grade) {
        std::set<int> jobsOfGrade;
        for (const auto& [key, r] : robots) {
            if (r.rank == grade) jobsOfGrade.insert(r.job);
        }
        // Every job was already held to 0 to 4 above, so five different values mean that none is
        // missing from the grade.
        EXPECT_EQ(5u, jobsOfGrade.size()) << grade;
    }
}

TEST(PackagedTablesTest, Pilots) {
    const auto& pilots = tables().pilots;
    std::set<int> grades;
    std::set<std::string> buffStats;
    int expected = 1;
    for (const auto& [key, p] : pilots) {
        // Checks order and gaps together: the first row must be "1", the next "2" and so on, so a
        // missing, repeated or misplaced pilot shows at the first key that is off.
        EXPECT_EQ(std::to_string(expected++), key) << "pilot keys count up from 1";
        EXPECT_EQ(key, p.name);
        grades.insert(p.rank);
        // A buff is a stat name, an underscore and a number, as in "atk_10". The test stops when
        // the underscore is missing, because both halves below are cut at its position.
        auto underscore = p.buff.find('_');
        ASSERT_NE(std::string::npos, underscore) << key;
        std::string stat = p.buff.substr(0, underscore);
        EXPECT_TRUE(stat == "hp" || stat == "atk" || stat == "def" || stat == "crt") << p.buff;
        EXPECT_TRUE(number_text::parseTableFloat(p.buff.substr(underscore + 1))) << p.buff;
        buffStats.insert(stat);
        EXPECT_GT(p.bombspd, 0) << key;
        EXPECT_GT(p.shieldspd, 0) << key;
        EXPECT_GT(p.boosterspd, 0) << key;
        EXPECT_GT(p.bombnum, 0) << key;
        EXPECT_LE(p.bombnum, 20) << key;
        EXPECT_GT(p.shieldduraiton, 0) << key;
        EXPECT_GT(p.boosterduraiton, 0) << key;
        for (const std::string* cost : {&p.hpcost, &p.atkcost, &p.defcost}) {
            EXPECT_TRUE(isCostString(*cost, false)) << key << " " << *cost;
        }
    }
    for (const char* k : {"1", "3", "9", "15"}) {
        EXPECT_TRUE(pilots.contains(k)) << "weekly pickup pilot " << k;
    }
    EXPECT_EQ((std::set<int>{3, 4, 5}), grades);
    // Only four stat names are accepted above, so a count of four means each of them is used by at
    // least one pilot.
    EXPECT_EQ(4u, buffStats.size());
}

TEST(PackagedTablesTest, QuestsArtefactsPartsAndDraws) {
    const Tables& t = tables();
    EXPECT_EQ((std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7"}), t.quests.keys());
    for (const auto& [key, q] : t.quests) {
        // Compares two truth values, so it works both ways: quests 2 and 3 must have an hour above
        // 0, and no other quest may have one.
        EXPECT_EQ(key == "2" || key == "3", q.hour > 0) << "only 2 and 3 are time attacks";
        EXPECT_GT(q.init, 0) << key;
        auto colon = q.increase.find(':');
        ASSERT_NE(std::string::npos, colon) << key;
        EXPECT_TRUE(q.increase[0] == 'a' || q.increase[0] == 'm') << key;
        EXPECT_TRUE(isCostString(q.reward, false)) << key << " " << q.reward;
        EXPECT_NE(std::string::npos, q.des.find("{0}")) << key;
    }
    EXPECT_NE(std::string::npos, t.quests.at("0").des.find("{1}"));

    // With the size fixed at 25, finding all the keys 1 to 25 below also proves that there is no
    // other key.
    ASSERT_EQ(25u, t.treasures.size());
    for (int k = 1; k <= 25; ++k) {
        const TreasureExcel* a = t.treasures.get(std::to_string(k));
        ASSERT_NE(nullptr, a) << k;
        EXPECT_GT(a->value, 0) << k;
        EXPECT_GT(a->max, 0) << k;
        EXPECT_NE(std::string::npos, a->des.find("{0}")) << k;
    }

    // 4 kinds * 6 grades * 3 variants = 72, so this count and the lookups below together rule out
    // a part with any other key.
    EXPECT_EQ(72u, t.parts.size());
    for (const char* kind : {"engine", "battery", "cpu", "metal"}) {
        for (int grade = 1; grade <= 6; ++grade) {
            for (int variant = 1; variant <= 3; ++variant) {
                std::string f =
                    std::string(kind) + "_" + std::to_string(grade) + "_" + std::to_string(variant);
                const EquipmentExcel* p = t.parts.get(f);
                ASSERT_NE(nullptr, p) << f;
                EXPECT_TRUE(isRangeText(p->stat)) << f << " " << p->stat;
                EXPECT_TRUE(isRangeText(p->crt)) << f << " " << p->crt;
                EXPECT_TRUE(isCostString(p->cost, true)) << f << " " << p->cost;
                EXPECT_GE(p->bonus, 0) << f;
            }
        }
    }

    EXPECT_EQ((std::vector<std::string>{"1", "2", "3", "4", "5"}), t.draws.keys());
    for (const auto& [key, d] : t.draws) {
        EXPECT_GT(d.price, 0) << key;
        // The shares of this draw are multiplied by 0.01f, those of the others divided by 100.0f.
        // The two can round to different floats, so each branch has to keep its own form.
        if (key == "5") {
            // The robot and pilot draw picks grades 5, 4 and 3 only.
            EXPECT_TRUE(weightsSumToOne({d.star5 * 0.01f, d.star4 * 0.01f, d.star3 * 0.01f}));
        } else {
            // What the five named shares leave of 100 is a share of its own: 1, 4, 15, 30 and 40
            // leave 10, which enters the sum as 0.1. A negative rest means the named shares
            // already exceed 100.
            float rest = 100 - ((((d.star6 + d.star5) + d.star4) + d.star3) + d.star2);
            EXPECT_GE(rest, 0) << key;
            // As the box roll weighs them: percent / 100, the nearest float of each share.
            EXPECT_TRUE(weightsSumToOne({d.star6 / 100.0f, d.star5 / 100.0f, d.star4 / 100.0f,
                                         d.star3 / 100.0f, d.star2 / 100.0f, rest / 100.0f}))
                << key;
        }
    }
}

TEST(PackagedTablesTest, WeightCheckCatchesSumsThatMissOne) {
    EXPECT_TRUE(weightsSumToOne({0.01f, 0.04f, 0.15f, 0.3f, 0.5f}));
    // Adding 0.1f ten times in float gives slightly more than 1, but here each weight counts as
    // exactly 10^12 units and the sum is exactly 10^13.
    EXPECT_TRUE(weightsSumToOne(std::vector<float>(10, 0.1f)));
    EXPECT_FALSE(weightsSumToOne({0.5f, 0.49f}));
}

// The battle tables: enemies for every type a stage plan names, a plan for stages 1 to 100,
// raid bosses, the tower.
TEST(PackagedTablesTest, BattleTables) {
    std::vector<std::string> alerts;
    // The enemy and tower reads both report into this one list, which is checked once at the end
    // of the test.
    auto alert = [&](const std::string& a) { alerts.push_back(a); };
    OrderedMap<std::int32_t, EnemyExcel> enemies;
    // Stops the test on failure, since the stage plans below are checked against the enemies read
    // here.
    ASSERT_TRUE(RulesTables::readEnemies("XmlData/enemy", "eneny.xml", enemies, alert, true));
    for (int t = 1; t <= 30; ++t) EXPECT_TRUE(enemies.contains(t)) << t;
    for (int t = 101; t <= 160; ++t) EXPECT_TRUE(enemies.contains(t)) << t;
    for (const auto& [type, e] : enemies) {
        EXPECT_GT(e.hp, 0) << type;
        EXPECT_GT(e.aspd, 0) << type;
        EXPECT_GT(e.mspd, 0) << type;
        EXPECT_FALSE(e.attack_type.empty()) << type;
        std::stringstream ss(e.attack_type);
        std::string attack;
        // An enemy can have several attacks joined by "&", as in "n&r_2". One starting with r must
        // carry a number above 0 after its underscore, while one starting with n needs nothing
        // more.
        while (std::getline(ss, attack, '&')) {
            ASSERT_FALSE(attack.empty()) << type;
            EXPECT_TRUE(attack[0] == 'n' || attack[0] == 'r') << type << " " << attack;
            if (attack[0] == 'r') {
                auto us = attack.find('_');
                ASSERT_NE(std::string::npos, us) << attack;
                auto divisor = number_text::parseTableFloat(attack.substr(us + 1));
                ASSERT_TRUE(divisor) << attack;
                EXPECT_GT(*divisor, 0) << attack;
            }
        }
    }

    auto stageText = RulesTables::loadResource("XmlData/stage");
    ASSERT_TRUE(stageText);
    std::set<int> days;
    // The callback answers false for a row it refuses, and the status check after the loop relies
    // on that. A missing attribute is read as empty text and so goes the same way as an unreadable
    // one.
    TableStatus status = forEachTableRow(*stageText, [&](const TableRow& row) {
        auto day = number_text::parseTableInt(row.attribute("day").value_or(""));
        if (!day) return false;
        days.insert(*day);
        std::stringstream items(std::string(row.attribute("enemys").value_or("")));
        std::string item;
        int count = 0;
        // A plan is a list parted by commas, each item a type and a number, with B or S in front
        // for some. "3:10,B:101:1" means ten of type 3 and one of type 101, so count ends at 11.
        while (std::getline(items, item, ',')) {
            std::vector<std::string> parts;
            std::stringstream ps(item);
            std::string p;
            while (std::getline(ps, p, ':')) parts.push_back(trimmed(p));
            bool boss = !parts.empty() && (parts[0] == "B" || parts[0] == "S");
            // The leading letter moves type and number one place on, so such an item needs exactly
            // three parts and a plain one exactly two. The size check must come before the parts
            // are indexed.
            std::size_t typeAt = boss ? 1 : 0;
            if (parts.size() != typeAt + 2) return false;
            auto type = number_text::parseTableInt(parts[typeAt]);
            auto n = number_text::parseTableInt(parts[typeAt + 1]);
            if (!type || !n || *n <= 0 || !enemies.contains(*type)) return false;
            count += *n;
        }
        // A row whose plan names no enemy at all is refused too.
        return count > 0;
    });
    EXPECT_EQ(TableStatus::Ok, status);
    // Days are gathered in a set, so the order of the rows does not matter and stages beyond 100
    // may exist; only a gap between 1 and 100 fails.
    for (int d = 1; d <= 100; ++d) EXPECT_TRUE(days.count(d)) << "stage " << d;

    OrderedMap<std::int32_t, EnemyExcel> raid;
    auto bossText = RulesTables::loadResource("XmlData/boss");
    ASSERT_TRUE(bossText);
    int bossRows = 0;
    EXPECT_EQ(TableStatus::Ok, forEachTableRow(*bossText, [&](const TableRow& row) {
                  EnemyExcel boss;
                  auto day = number_text::parseTableInt(row.attribute("day").value_or(""));
                  auto tmpl = number_text::parseTableInt(row.attribute("enemy").value_or(""));
                  std::string reward(row.attribute("reward").value_or(""));
                  auto colon = reward.find(':');
                  // The colon is tested before the reward is cut: npos + 1 wraps round to 0, and
                  // the whole text would be parsed as the amount.
                  if (!day || !tmpl || !readTableRow(row, boss) || colon == std::string::npos ||
                      !number_text::parseTableInt(reward.substr(colon + 1))) {
                      return false;
                  }
                  ++bossRows;
                  return *tmpl >= 101 && *tmpl <= 120;
              }));
    EXPECT_GE(bossRows, 20);

    OrderedMap<std::string, TowerExcel> towers;
    EXPECT_TRUE(RulesTables::readTowers(towers, alert));
    // The cost strings below are taken from this row, so the test cannot go on without it.
    ASSERT_TRUE(towers.contains("1"));
    for (const std::string* cost : {&towers.at("1").hpcost, &towers.at("1").atkcost,
                                    &towers.at("1").aspdcost, &towers.at("1").defcost}) {
        EXPECT_TRUE(isCostString(*cost, false)) << *cost;
    }
    EXPECT_TRUE(alerts.empty());
}

// ---- localization ----------------------------------------------------------------------

struct Localization {
    // Korean key -> the languages it has a non-empty or deliberate translation for.
    std::map<std::string, std::set<std::string>> rows;
    // The rows of each key as the translation looks it up (its first 100 characters).
    std::map<std::string, int> rowsOfKey;
    bool ok = false;
    Localization() {
        auto text = RulesTables::loadResource("XmlData/localization");
        // Leaves ok false when the resource cannot be loaded, which the tests below check before
        // they trust the rows.
        if (!text) return;
        ok = forEachElement(*text, [&](const TableRow& e) {
                 auto ko = e.attribute("Korean");
                 // An element without a Korean text is passed over and does not count as an error.
                 if (!ko) return true;
                 // Counted apart from rows because that map merges repeated texts. Two long texts
                 // that agree in their first 100 UTF-16 units are separate entries in rows but add
                 // up to 2 here.
                 rowsOfKey[engine::utf16Cut(*ko, 100)] += 1;
                 // Creates the entry even when no language follows, so an untranslated text stays
                 // visible with an empty set and fails the completeness check.
                 auto& langs = rows[std::string(*ko)];
                 for (const char* lang : kLanguages) {
                     if (e.attribute(lang)) langs.insert(lang);
                 }
                 return true;
             }) == TableStatus::Ok;
    }
    bool complete(const std::string& ko) const {
        auto it = rows.find(ko);
        // Comparing sizes is enough, because the set holds only names taken from kLanguages and
        // each of them once.
        return it != rows.end() && it->second.size() == std::size(kLanguages);
    }
};

const Localization& localization() {
    static Localization l;
    return l;
}

TEST(PackagedLocalizationTest, LoadsForEveryLanguage) {
    ASSERT_TRUE(localization().ok);
    for (int code : {Translation::English, Translation::Japanese, Translation::Spanish,
                     Translation::ChineseSimplified, Translation::ChineseTraditional}) {
        Translation t;
        EXPECT_TRUE(t.lanuageInit(code)) << code;
        // Each language must load as many entries as there are different Korean texts, so a row
        // dropped for a single language shows up here.
        EXPECT_EQ(localization().rows.size(), t.size()) << code;
    }
    for (const auto& [ko, langs] : localization().rows) {
        EXPECT_EQ(std::size(kLanguages), langs.size()) << ko;
    }
}

TEST(PackagedLocalizationTest, EveryKeyHasOneRow) {
    // A second row of a key is never used: only the first one is looked up.
    ASSERT_TRUE(localization().ok);
    for (const auto& [ko, n] : localization().rowsOfKey) EXPECT_EQ(n, 1) << ko;
}

TEST(PackagedLocalizationTest, TableTextsAreTranslated) {
    const Tables& t = tables();
    std::vector<std::string> texts;
    // The titles and descriptions in the tables are themselves the Korean keys of the
    // localization, so each is looked up as it stands.
    for (const auto& [k, r] : t.robots) texts.insert(texts.end(), {r.title, r.des});
    for (const auto& [k, p] : t.pilots) texts.insert(texts.end(), {p.title, p.des});
    for (const auto& [k, q] : t.quests) texts.insert(texts.end(), {q.title, q.des});
    for (const auto& [k, a] : t.treasures) texts.insert(texts.end(), {a.title, a.des});
    for (const auto& [k, p] : t.parts) texts.push_back(p.title);
    for (const auto& [k, d] : t.draws) texts.push_back(d.title);
    for (const auto& text : texts) EXPECT_TRUE(localization().complete(text)) << text;

    Translation en;
    ASSERT_TRUE(en.lanuageInit(Translation::English));
    EXPECT_EQ("Iron Guard", en.getString(t.robots.at("1").title));
}

bool hasHangul(const std::string& text) {
    std::u16string units = engine::toUtf16(text);
    for (char16_t c : units) {
        // The three ranges are the Unicode blocks of Hangul syllables, jamo and compatibility
        // jamo. All lie below 0x10000, so looking at single UTF-16 units is enough and surrogate
        // pairs cannot match.
        if ((c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) ||
            (c >= 0x3130 && c <= 0x318F)) {
            return true;
        }
    }
    return false;
}

// The Korean literal of a C++ string literal body.
std::string unescape(const std::string& body) {
    std::string out;
    for (std::size_t i = 0; i < body.size(); ++i) {
        // A backslash that ends the text has nothing to escape and is copied as it is; without
        // this test the step below would read past the last character.
        if (body[i] != '\\' || i + 1 == body.size()) {
            out += body[i];
            continue;
        }
        char c = body[++i];
        switch (c) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            // Covers the escaped quote and the escaped backslash, where dropping the first
            // backslash is all that is needed.
            default:
                out += c;
        }
    }
    return out;
}

// Every Korean literal the code passes to getString has a row for every language. Add the
// row to resources/XmlData/localization.xml when this names a literal.
TEST(PackagedLocalizationTest, EveryLiteralPassedToGetStringHasARow) {
    // Group 1 is the literal's body, in which a backslash takes the next character with it, so an
    // escaped quote does not end the match. Only a single literal directly followed by the closing
    // bracket matches; variables and joined texts do not. The raw string needs its own delimiter
    // because the pattern contains a bracket followed by a quote.
    const std::regex call(R"re(getString\s*\(\s*"((?:[^"\\]|\\.)*)"\s*\))re");
    namespace fs = std::filesystem;
    std::vector<std::string> missing;
    int literals = 0;
    for (const char* dir : {"app", "game", "engine"}) {
        fs::path root = fs::path(RB_SOURCE_DIR) / dir;
        if (!fs::exists(root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            // The whole file is read at once, so a call broken over several lines is still found.
            // The match iterators point into this string, which has to stay unchanged while they
            // run.
            std::string source((std::istreambuf_iterator<char>(in)), {});
            for (std::sregex_iterator it(source.begin(), source.end(), call), end; it != end;
                 ++it) {
                std::string ko = unescape((*it)[1].str());
                // Stored preferences have a getString of their own, keyed by ASCII names.
                std::size_t at = static_cast<std::size_t>(it->position());
                // "Prefs::" has seven characters and the match starts at getString, so the prefix
                // sits just before it. Testing at >= 7 first keeps the subtraction from wrapping
                // at the start of a file.
                if (at >= 7 && source.compare(at - 7, 7, "Prefs::") == 0) continue;
                if (!hasHangul(ko)) continue;
                ++literals;
                if (!localization().complete(
                        engine::utf16Cut(ko, Translation::maxlanguageLength))) {
                    // Gathered instead of failing at once, so that one run names every gap. The
                    // literal is shown as it is written in the source, escapes included, which
                    // lets it be found by a text search.
                    missing.push_back(fs::relative(entry.path(), RB_SOURCE_DIR).string() + ": \"" +
                                      (*it)[1].str() + "\"");
                }
            }
        }
    }
    std::string report;
    for (const auto& m : missing) report += "\n  " + m;
    EXPECT_TRUE(missing.empty()) << "getString literals without a localization row (" << literals
                                 << " literals checked):" << report;
}

}  // namespace
