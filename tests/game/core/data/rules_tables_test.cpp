/*
 * Feeds small XML tables to RulesTables and checks which rows arrive, how the reading ends and
 * what is alerted. Helpers build rows whose values pass, and a test then spoils one detail. The
 * first tests use readText on a string, where the status tells a bad row (RowFailed) from a
 * malformed document (Broken). The later ones write whole resources through a fixture and run the
 * manager's path over all six tables, where the first failure stops the rest. Rows read before a
 * failure stay in the map, which is why the keys are checked after failures too.
 */
#include "game/core/data/rules_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "excel_tables.h"
#include "temp_resources.h"

namespace {

// Builds one robot row whose other columns hold passing values; extra goes in just before the
// closing "/>". Tests search this text for pieces such as rank="3" and cut it at fixed offsets, so
// its start, "<t " followed by index, and its number formats cannot change freely.
std::string robotRow(const std::string& index, int rank, const std::string& extra = "",
                     const std::string& element = "t") {
    return "<" + element + " index=\"" + index + "\" title=\"로봇\" des=\"설명\" rank=\"" +
           std::to_string(rank) +
           "\" job=\"1\" hp=\"100\" hpcost=\"g:100\" atk=\"10\" atkcost=\"g:100\" def=\"0.1\" "
           "defcost=\"b:10\" mspd=\"10\" avoid=\"0.05\" crtpwr=\"0.5\" crt=\"0.1\" "
           "pierce=\"0.1\" range=\"120\" aspd=\"80\" skillpwr=\"50\" " +
           extra + "/>";
}

std::string table(const std::string& rows) {
    return "<root>" + rows + "</root>";
}

// Collects alert texts in the order they come. The callback from fn() keeps a pointer to this
// object, so the object must stay alive and in place while the callback is in use.
struct Alerts {
    std::vector<std::string> texts;
    TableAlert fn() {
        return [this](const std::string& t) { texts.push_back(t); };
    }
};

// The reading rule on the robot table.
TEST(RulesTableTest, RowRule) {
    struct Case {
        const char* name;
        std::string xml;
        TableStatus status;
        std::vector<std::string> keys;
    };
    // A bad row ends the reading: the rows before it stay and the rows after it are not looked at,
    // which is why a good row "3" or "2" behind the fault is missing from the expected keys. The
    // nested case strips "<t" and "/>" from a row, two characters at each end, and reopens it with
    // ">" so that it can hold a child; the parent is counted first. The replace calls swap an
    // attribute of known length, such as the 8 characters of rank="3".
    const Case cases[] = {
        {"lower and upper case t rows",
         table(robotRow("1", 3) + robotRow("2", 3, "", "T")),
         TableStatus::Ok,
         {"1", "2"}},
        {"other elements are no rows",
         table(robotRow("1", 3, "", "row") + robotRow("2", 3)),
         TableStatus::Ok,
         {"2"}},
        {"nested rows count in document order",
         "<root><t" + robotRow("1", 3).substr(2, robotRow("1", 3).size() - 4) + ">" +
             robotRow("2", 3) + "</t>" + robotRow("3", 3) + "</root>",
         TableStatus::Ok,
         {"1", "2", "3"}},
        {"comments and text are skipped",
         table("<!-- " + robotRow("9", 3) + " -->text" + robotRow("1", 3)),
         TableStatus::Ok,
         {"1"}},
        {"attribute names are exact",
         table(robotRow("1", 3) +
               "<t index=\"2\" title=\"x\" des=\"x\" rank=\"3\" job=\"1\" "
               "HP=\"100\" atk=\"1\" def=\"0\" mspd=\"1\" avoid=\"0\" "
               "crtpwr=\"0\" crt=\"0\" pierce=\"0\" range=\"1\" aspd=\"1\" "
               "skillpwr=\"1\"/>" +
               robotRow("3", 3)),
         TableStatus::RowFailed,
         {"1"}},
        {"an integer column holding 1.0",
         table(robotRow("1", 3) +
               robotRow("2", 3).replace(robotRow("2", 3).find("rank=\"3\""), 8, "rank=\"1.0\"")),
         TableStatus::RowFailed,
         {"1"}},
        {"an unparsable float",
         table(robotRow("1", 3) +
               robotRow("2", 3).replace(robotRow("2", 3).find("hp=\"100\""), 8, "hp=\"1OO\"")),
         TableStatus::RowFailed,
         {"1"}},
        {"a missing key",
         table("<t title=\"x\" rank=\"3\" job=\"1\" hp=\"1\" atk=\"1\" def=\"0\" "
               "mspd=\"1\" avoid=\"0\" crtpwr=\"0\" crt=\"0\" pierce=\"0\" "
               "range=\"1\" aspd=\"1\" skillpwr=\"1\"/>"),
         TableStatus::RowFailed,
         {}},
        {"a repeated key",
         table(robotRow("1", 3) + robotRow("1", 4) + robotRow("2", 3)),
         TableStatus::RowFailed,
         {"1"}},
        {"an empty key is a key", table(robotRow("", 3)), TableStatus::Ok, {""}},
        {"an attack rate of 0 (an endless attack period)",
         table(robotRow("1", 3) +
               robotRow("2", 3).replace(robotRow("2", 3).find("aspd=\"80\""), 9, "aspd=\"0\"")),
         TableStatus::RowFailed,
         {"1"}},
    };
    for (const auto& c : cases) {
        OrderedMap<std::string, RobotExcel> robots;
        EXPECT_EQ(c.status, RulesTables::readText(c.xml, robots)) << c.name;
        // Checked for failed tables as well, because the status alone would not show whether
        // earlier rows were kept or a bad row slipped in.
        EXPECT_EQ(c.keys, robots.keys()) << c.name;
    }
}

TEST(RulesTableTest, RowFieldsTakeTheirAttributes) {
    OrderedMap<std::string, RobotExcel> robots;
    // The extra attribute offers a skillspd of 9, so the check on that field below shows that the
    // column is ignored and not merely absent.
    ASSERT_EQ(TableStatus::Ok,
              RulesTables::readText(table(robotRow("21", 4, "skillspd=\"9\"")), robots));
    const RobotExcel& r = robots.at("21");
    EXPECT_EQ("21", r.index);
    EXPECT_EQ("로봇", r.title);
    EXPECT_EQ(4, r.rank);
    EXPECT_EQ(1, r.job);
    EXPECT_EQ(100.0f, r.hp);
    EXPECT_EQ("g:100", r.hpcost);
    EXPECT_EQ(0.1f, r.def);
    EXPECT_EQ(80.0f, r.aspd);
    EXPECT_EQ(1.4f, r.skillspd);  // never read from the table

    OrderedMap<std::string, QuestExcel> quests;
    ASSERT_EQ(TableStatus::Ok,
              RulesTables::readText(table("<t name=\"0\" title=\"퀘스트\" hour=\"0\" init=\"10\" "
                                          "increase=\"a:5\" reward=\"r:10\" rplus=\"1\"/>"),
                                    quests));
    // The row has no des attribute. A missing text column leaves an empty string, unlike the
    // missing hp in the robot cases, which fails its row.
    EXPECT_EQ("", quests.at("0").des);
    EXPECT_EQ(10, quests.at("0").init);
}

TEST(RulesTableTest, PilotItemSpeedsOfZeroFailTheRow) {
    const std::string good =
        "<t name=\"1\" rank=\"3\" boy=\"1\" title=\"x\" des=\"x\" buff=\"atk_5\" hp=\"10\" "
        "hpcost=\"b:1\" atk=\"1\" atkcost=\"b:1\" def=\"0.01\" defcost=\"g:1\" bombpwr=\"10\" "
        "bombnum=\"3\" bombspd=\"2\" shieldduraiton=\"5\" shieldspd=\"2\" boosterduraiton=\"5\" "
        "boosterspd=\"2\"/>";
    // Each speed in turn is set to 0 while the other two keep 2, so a check that is dropped for
    // one of them is reported by name.
    for (const char* speed : {"bombspd", "shieldspd", "boosterspd"}) {
        std::string bad = good;
        // The bad row needs its own key; with "1" again it would fail as a repeated key and prove
        // nothing about the speed.
        bad.replace(bad.find("name=\"1\""), 8, "name=\"2\"");
        const std::string attr = std::string(speed) + "=\"2\"";
        bad.replace(bad.find(attr), attr.size(), std::string(speed) + "=\"0\"");
        OrderedMap<std::string, PilotExcel> pilots;
        EXPECT_EQ(TableStatus::RowFailed, RulesTables::readText(table(good + bad), pilots))
            << speed;
        EXPECT_EQ(pilots.keys(), std::vector<std::string>{"1"}) << speed;
    }
}

TEST(RulesTableTest, NumberTexts) {
    struct IntCase {
        const char* text;
        std::optional<std::int32_t> value;
    };
    // Table integers are stricter than JSON ones: surrounding spaces and a plus sign are fine, but
    // "1.0" and "1e3" are refused. The minimum is spelt -2147483647 - 1 because 2147483648 is not
    // an int literal, and negating it would give a wider type.
    const IntCase ints[] = {{"12", 12},         {" -7 ", -7},
                            {"+3", 3},          {"1.0", {}},
                            {"1e3", {}},        {"", {}},
                            {"12a", {}},        {"2147483647", 2147483647},
                            {"2147483648", {}}, {"-2147483648", -2147483647 - 1},
                            {"-", {}}};
    for (const auto& c : ints) EXPECT_EQ(c.value, number_text::parseTableInt(c.text)) << c.text;

    struct FloatCase {
        const char* text;
        std::optional<float> value;
    };
    // A digit may be missing on one side of the point, as in "+.5" and "5.", but not on both. Too
    // small becomes 0, too large fails, and the words and hexadecimal forms that C number parsers
    // accept are refused.
    const FloatCase floats[] = {{"1.5", 1.5f}, {" 0.1 ", 0.1f}, {"-2", -2.0f},     {"+.5", 0.5f},
                                {"5.", 5.0f},  {"1e-2", 0.01f}, {"1E+3", 1000.0f}, {"1e-60", 0.0f},
                                {"1e39", {}},  {"inf", {}},     {"nan", {}},       {"1,5", {}},
                                {"", {}},      {".", {}},       {"1e", {}},        {"0x10", {}}};
    for (const auto& c : floats) {
        EXPECT_EQ(c.value, number_text::parseTableFloat(c.text)) << c.text;
    }

    // Too large or too small is told by the value, whatever letters the text holds.
    const std::string zeros(400, '0');
    struct LongCase {
        std::string text;
        std::optional<float> value;
    };
    // The 400 zeros push the digits far from the point, so the written exponent alone says little
    // about the size. In the last case but one, 15 ends at decimal place 402, which makes it
    // 15e-402, and e+402 brings it back to exactly 15.
    const LongCase longs[] = {
        {"1" + zeros + "e-10", {}},         // 1e390: too large despite "e-"
        {"-1" + zeros + "e-10", {}},        // and its negative
        {"0." + zeros + "1", 0.0f},         // 1e-401: too small, no exponent written
        {"0." + zeros + "1e+300", 0.0f},    // still 1e-101
        {"0." + zeros + "1e+500", {}},      // 1e99
        {"1" + zeros + "e-390", 1e10f},     // back in range
        {"0." + zeros + "15e+402", 15.0f},  // likewise
        {"0" + zeros, 0.0f},
    };
    for (const auto& c : longs) {
        // Only the first 8 characters are printed, since these texts run to hundreds of digits.
        EXPECT_EQ(c.value, number_text::parseTableFloat(c.text)) << c.text.substr(0, 8);
    }
}

TEST(RulesTableTest, RobotsOrderByRankKeepingTableOrderWithinARank) {
    OrderedMap<std::string, RobotExcel> robots;
    ASSERT_EQ(TableStatus::Ok, RulesTables::readText(table(robotRow("a", 3) + robotRow("b", 5) +
                                                           robotRow("c", 4) + robotRow("d", 5)),
                                                     robots));
    // readText leaves the rows in table order; ranking is a separate step. Ranks 3, 5, 4, 5 for a
    // to d become b, d, c, a, with b ahead of d because it came first in the table.
    RulesTables::orderRobotsByRank(robots);
    EXPECT_EQ((std::vector<std::string>{"b", "d", "c", "a"}), robots.keys());
    // A lookup by key after the reordering shows that the keys still lead to their own rows.
    EXPECT_EQ(5, robots.at("d").rank);
}

// A document that is not well-formed: rows whose start tag was read before the fault count,
// the reading fails without an alert.
TEST(RulesTableTest, BrokenDocuments) {
    struct Case {
        const char* name;
        std::string xml;
        std::vector<std::string> keys;
    };
    const std::string r1 = robotRow("1", 3), r2 = robotRow("2", 3), r3 = robotRow("3", 3);
    // What counts is whether the start tag was complete. In the mismatched case r2 loses its "/>"
    // and gets "></x>", so its start tag is whole and "2" is kept although the end tag is wrong.
    // In the repeated attribute case a second rank is inserted after the 3 characters "<t ", so
    // the fault lies inside the tag and "2" is dropped. Row 3 never appears, as nothing after the
    // fault is read.
    const Case cases[] = {
        {"fault inside a start tag",
         "<root>" + r1 + "<t index=\"2\" rank=\"3\" <" + r3 + "</root>",
         {"1"}},
        {"quote running into the next row",
         "<root>" + r1 + "<t index=\"2\" title=\"x/>" + r3 + "</root>",
         {"1"}},
        {"mismatched end tag after a whole row",
         "<root>" + r1 + r2.substr(0, r2.size() - 2) + "></x>" + r3 + "</root>",
         {"1", "2"}},
        {"document cut off after its rows", "<root>" + r1 + r2, {"1", "2"}},
        {"attribute without a value",
         "<root>" + r1 + "<t index=\"2\" rank>" + r3 + "</root>",
         {"1"}},
        {"bad tag after a whole row", "<root>" + r1 + "< t/>" + r3 + "</root>", {"1"}},
        {"broken comment after rows", "<root>" + r1 + r2 + "<!-- x", {"1", "2"}},
        {"repeated attribute",
         "<root>" + r1 + r2.substr(0, 3) + "rank=\"3\" " + r2.substr(3) + r3 + "</root>",
         {"1"}},
        {"byte order mark and a fault", "\xEF\xBB\xBF<root>" + r1 + "<t index=\"2\" <" + r3, {"1"}},
    };
    engine::LogCapture quiet;
    for (const auto& c : cases) {
        OrderedMap<std::string, RobotExcel> robots;
        // Broken must stay distinct from RowFailed, because the manager alerts for a failed row
        // but not for a malformed document.
        EXPECT_EQ(TableStatus::Broken, RulesTables::readText(c.xml, robots)) << c.name;
        EXPECT_EQ(c.keys, robots.keys()) << c.name;
    }
}

TEST(RulesTableTest, ByteOrderMarkIsAccepted) {
    OrderedMap<std::string, RobotExcel> robots;
    // The mark comes before the XML declaration, which must otherwise stand at the very start of a
    // document, so it has to be skipped before parsing.
    EXPECT_EQ(TableStatus::Ok,
              RulesTables::readText("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>" +
                                        table(robotRow("1", 3)),
                                    robots));
    EXPECT_EQ(1u, robots.size());
}

// Fixture for reading tables from resources. Inheriting ExcelTables makes the six maps members
// that the tests use by name. GoogleTest builds a new fixture for each test, so maps and alerts
// start empty, but they carry over between several reads within one test.
class ManagerTablesTest : public ::testing::Test, protected ExcelTables {
  protected:
    static std::string quest(const char* name, const char* extra = "") {
        return std::string("<t name=\"") + name +
               "\" title=\"q\" des=\"d\" hour=\"0\" init=\"1\" increase=\"a:1\" reward=\"g:1\" "
               "rplus=\"1\" " +
               extra + "/>";
    }
    // Writes a passing document for each of the six tables. Tests call this first and then
    // overwrite one resource, so that table is the only possible cause of a failure. The robots
    // are deliberately out of rank order, which makes the manager's reordering visible.
    void writeAll() {
        res.write("XmlData/robot",
                  table(robotRow("a", 3) + robotRow("b", 5) + robotRow("c", 4) + robotRow("d", 5)));
        res.write("XmlData/quest", table(quest("0") + quest("1")));
        res.write("XmlData/equipment",
                  table("<t name=\"cpu_1_1\" title=\"p\" rate=\"0.1\" stat=\"1~2\" cost=\"g:1\" "
                        "bonus=\"1\" crt=\"0.01\"/>"));
        res.write("XmlData/treasure",
                  table("<t name=\"1\" title=\"t\" des=\"{0}\" value=\"1\" max=\"10\"/>"));
        res.write("XmlData/draw", table("<t name=\"5\" title=\"d\" price=\"100\" star6=\"0\" "
                                        "star5=\"3\" star4=\"17\" star3=\"80\" star2=\"0\"/>"));
        res.write("XmlData/pilot",
                  table("<t name=\"1\" rank=\"3\" boy=\"1\" title=\"p\" des=\"d\" buff=\"hp_5\" "
                        "hp=\"10\" hpcost=\"g:1\" atk=\"1\" atkcost=\"g:1\" def=\"0.01\" "
                        "defcost=\"g:1\" bombpwr=\"10\" bombnum=\"3\" bombspd=\"2\" "
                        "shieldduraiton=\"5\" shieldspd=\"2\" boosterduraiton=\"5\" "
                        "boosterspd=\"2\"/>"));
    }
    bool readExels() { return readAll(alerts.fn()); }

    TempResources res;
    Alerts alerts;
};

TEST_F(ManagerTablesTest, ReadsAllSixTablesAndOrdersTheRobots) {
    writeAll();
    EXPECT_TRUE(readExels());
    EXPECT_TRUE(alerts.texts.empty());
    // The rows were written as a, b, c, d, so this order shows that a complete read also ranks the
    // robots.
    EXPECT_EQ((std::vector<std::string>{"b", "d", "c", "a"}), robots.keys());
    EXPECT_EQ(2u, quests.size());
    EXPECT_EQ(1u, parts.size());
    EXPECT_EQ(1u, treasures.size());
    EXPECT_EQ(80.0f, draws.at("5").star3);
    EXPECT_EQ("hp_5", pilots.at("1").buff);
}

TEST_F(ManagerTablesTest, ARepeatedQuestKeyStopsTheLaterTables) {
    writeAll();
    res.write("XmlData/quest", table(quest("0") + quest("0") + quest("1")));
    EXPECT_FALSE(readExels());
    // A repeated key is reported like any other bad row, with the file name of the table that
    // holds it.
    EXPECT_EQ((std::vector<std::string>{"Error : quest.xml"}), alerts.texts);
    // The first "0" stays, and "1" is absent because it follows the repeat.
    EXPECT_EQ((std::vector<std::string>{"0"}), quests.keys());
    // Robots are read before quests, so they are complete; the four tables checked below come
    // after quests and are not reached.
    EXPECT_EQ(4u, robots.size());
    EXPECT_TRUE(parts.empty());
    EXPECT_TRUE(treasures.empty());
    EXPECT_TRUE(draws.empty());
    EXPECT_TRUE(pilots.empty());
}

TEST_F(ManagerTablesTest, AFailedTableAlertsWithItsOwnFileName) {
    struct Case {
        const char* resource;
        std::string xml;
        const char* alert;
    };
    // Each document breaks through a missing or unparsable number in a well-formed row, since a
    // malformed document would fail without an alert.
    const Case cases[] = {
        {"XmlData/robot", table(robotRow("a", 3) + robotRow("b", 5, "", "t") + "<t index=\"x\"/>"),
         "Error : robot.xml"},
        {"XmlData/equipment", table("<t name=\"a\" rate=\"x\"/>"), "Error : equipment.xml"},
        {"XmlData/treasure", table("<t name=\"1\" value=\"1\" max=\"ten\"/>"),
         "Error : treasure.xml"},
        {"XmlData/draw", table("<t name=\"5\" price=\"100\"/>"), "Error : draw.xml"},
        {"XmlData/pilot", table("<t name=\"1\"/>"), "Error : pilot.xml"},
    };
    for (const auto& c : cases) {
        // Restores the table that the previous case spoiled; otherwise an earlier table would fail
        // first and its name would be alerted.
        writeAll();
        res.write(c.resource, c.xml);
        // The maps and alerts outlive a pass of this loop, so they are emptied to keep rows and
        // texts of one case from affecting the next.
        robots.clear();
        quests.clear();
        parts.clear();
        treasures.clear();
        draws.clear();
        pilots.clear();
        alerts.texts.clear();
        EXPECT_FALSE(readExels()) << c.resource;
        // Comparing the whole list also proves that there was a single alert: the tables after the
        // failed one added none.
        EXPECT_EQ((std::vector<std::string>{c.alert}), alerts.texts) << c.resource;
    }
}

TEST_F(ManagerTablesTest, AFailedRobotTableIsNotReordered) {
    writeAll();
    res.write("XmlData/robot", table(robotRow("a", 3) + robotRow("b", 5) + "<t index=\"c\"/>"));
    EXPECT_FALSE(readExels());
    // Ranking would have put b, with rank 5, ahead of a, with rank 3. Table order shows that the
    // ordering step runs only after the whole table was read.
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), robots.keys());
    EXPECT_TRUE(quests.empty());
}

TEST_F(ManagerTablesTest, BrokenOrMissingTablesFailWithoutAnAlert) {
    engine::LogCapture quiet;
    writeAll();
    // The document stops in the middle of its second start tag, so it is malformed, but its first
    // row is whole and is still counted below.
    res.write("XmlData/treasure", "<root><t name=\"1\" value=\"1\" max=\"1\"/><t name=");
    EXPECT_FALSE(readExels());
    EXPECT_TRUE(alerts.texts.empty());
    EXPECT_EQ(1u, treasures.size());
    EXPECT_TRUE(draws.empty());

    OrderedMap<std::string, TowerExcel> towers;
    // writeAll provides no tower table, so this read finds no resource: it returns false and stays
    // silent.
    EXPECT_FALSE(RulesTables::readTowers(towers, alerts.fn()));
    EXPECT_TRUE(alerts.texts.empty());
}

TEST_F(ManagerTablesTest, EnemyAndBossTables) {
    engine::LogCapture quiet;
    // The ampersand joining two attack parts has to be written as &amp; in XML; the check below
    // expects the plain character back.
    const std::string enemies = table(
        "<t enemy=\"1\" hp=\"100\" atk=\"10\" def=\"0.1\" pierce=\"0\" aspd=\"50\" "
        "mspd=\"20\" attack_type=\"n150\"/>"
        "<t enemy=\"111\" hp=\"1000\" atk=\"50\" def=\"0.2\" pierce=\"0.1\" aspd=\"40\" "
        "mspd=\"15\" attack_type=\"n150&amp;r600_2\"/>");
    res.write("XmlData/enemy", enemies);
    OrderedMap<std::int32_t, EnemyExcel> map;
    // The second argument supplies the name used in the alert text and the first one the resource
    // to read. The two are independent, so the alert shows "eneny.xml" exactly as passed here.
    EXPECT_TRUE(RulesTables::readEnemies("XmlData/enemy", "eneny.xml", map, alerts.fn(), true));
    EXPECT_EQ("n150&r600_2", map.at(111).attack_type);
    EXPECT_EQ(50.0f, map.at(1).aspd);

    // A repeated enemy number fails with the enemy table's own alert text.
    map.clear();
    // These rows have no attack_type, yet the first one is taken, so the repeated number is what
    // makes the second fail.
    res.write("XmlData/enemy", table("<t enemy=\"1\" hp=\"1\" atk=\"1\" def=\"0\" pierce=\"0\" "
                                     "aspd=\"1\" mspd=\"1\"/><t enemy=\"1\" hp=\"1\" atk=\"1\" "
                                     "def=\"0\" pierce=\"0\" aspd=\"1\" mspd=\"1\"/>"));
    EXPECT_FALSE(RulesTables::readEnemies("XmlData/enemy", "eneny.xml", map, alerts.fn(), true));
    EXPECT_EQ((std::vector<std::string>{"Error : eneny.xml"}), alerts.texts);
    EXPECT_EQ(1u, map.size());

    // A missing enemy table alerts too; a missing boss table does not.
    alerts.texts.clear();
    map.clear();
    EXPECT_FALSE(RulesTables::readEnemies("XmlData/none", "eneny.xml", map, alerts.fn(), true));
    EXPECT_FALSE(RulesTables::readEnemies("XmlData/boss", "boss.xml", map, alerts.fn(), false));
    // Both reads failed but only one text is left, so the second call, which passes false, added
    // none.
    EXPECT_EQ((std::vector<std::string>{"Error : eneny.xml"}), alerts.texts);
}

}  // namespace
