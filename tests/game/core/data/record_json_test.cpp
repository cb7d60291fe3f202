/*
 * Checks RecordJson in both directions, and the float texts of number_text that its number fields
 * need. Records are written and compared as whole strings, so member order and number format count
 * as much as the values. Reading is tested from the record rules down to JSON grammar, number
 * ranges and nesting depth, where a failure shows as an empty optional instead of a partly filled
 * record. The last tests join both halves by writing maps and records and reading them back. Most
 * tests are tables of cases run by one loop, so a new rule usually needs only a new row.
 */
#include "game/core/data/record_json.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "game/core/data/number_text.h"

namespace {

TEST(RecordJsonWriteTest, NewRecordsSerialiseTheirDefaultsInDeclarationOrder) {
    struct Case {
        const char* name;
        std::string json;
        const char* expected;
    };
    // Whole texts are compared, so moving, renaming or adding a member in a record breaks its row
    // here. An empty f in EquipmentData is written as null, while the empty wkey, skey, hkey and
    // akey of RobotData are written as "".
    const Case cases[] = {
        {"UserData", RecordJson::write(UserData{}),
         R"({"tower":"1","stage":1,"wave":1,"max_wave":1,"max_stage":1,"max_boss_stage":1,)"
         R"("bolt":0,"bolts":0,"gold":0,"booster":3,"shield":3,"fuel":0,"bomb":3,"ticket4":0,)"
         R"("ticket5":0,"invensize":20,"boxlist":[],"teamlist":[],"treasures":0,"kills":0,)"
         R"("videoday":0,"videonum":0,"pickupnum":0,"recallnum":0,"pvpnum":0,"killsOn24":0,)"
         R"("upgradeOn1":0,"draws":0,"t1":0,"t2":0})"},
        {"LobbyData", RecordJson::write(LobbyData{}),
         R"({"agree":0,"lastCheckInTime":0,"month_ruby2":0,"month_gold2":0,"month_bolt2":0,)"
         R"("month_fuel2":0,"month_speed2":0,"month_speed3":0,"month_speed4":0,"totaltime":0,)"
         R"("checkInDay":0,"pvpday":0,"pvpdaynum":0,"bossday":0,"bossdaynum":0,"pvpversion":0,)"
         R"("pvprewards":0,"usedcouponlist":[],"hideNewslist":[]})"},
        {"RobotData", RecordJson::write(RobotData{}),
         R"({"rank":4,"have":0,"over":0,"pilot":0,"hp":0,"atk":0,"def":0,)"
         R"("wkey":"","skey":"","hkey":"","akey":""})"},
        {"PilotData", RecordJson::write(PilotData{}),
         R"({"rank":0,"have":0,"over":0,"hp":0,"atk":0,"def":0})"},
        {"EquipmentData", RecordJson::write(EquipmentData{}),
         R"({"f":null,"l":0,"s":0,"c":0,"r1":0,"r2":0,"r3":0})"},
        {"TowerData", RecordJson::write(TowerData{}), R"({"hp":0,"atk":0,"aspd":0,"def":0})"},
        {"QuestData", RecordJson::write(QuestData{}), R"({"sec":0,"num":0})"},
        {"TreasureData", RecordJson::write(TreasureData{}), R"({"lv":0,"h":0})"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, c.json) << c.name;
}

TEST(RecordJsonWriteTest, FieldsWriteTheirValues) {
    EquipmentData part;
    part.f = "cpu_4_2";
    part.l = 7;
    part.s = 12.5f;
    // 0.05f is really about 0.0500000007; the expected 0.05 shows that the float's own shortest
    // text is written, not the digits of the value widened to double.
    part.c = 0.05f;
    EXPECT_EQ(R"({"f":"cpu_4_2","l":7,"s":12.5,"c":0.05,"r1":0,"r2":0,"r3":0})",
              RecordJson::write(part));
    part.s = 3;
    // The comma in the searched text matters: it rules out "3.0", so a whole float must be written
    // without a decimal part.
    EXPECT_NE(std::string::npos, RecordJson::write(part).find(R"("s":3,)"));

    UserData user;
    user.gold = -5;
    // Nine billion does not fit 32 bits, so this fails if stage is narrowed anywhere between the
    // record and its text.
    user.stage = 9000000000LL;
    user.teamlist = {"21", "3"};
    std::string json = RecordJson::write(user);
    EXPECT_NE(std::string::npos, json.find(R"("gold":-5,)"));
    EXPECT_NE(std::string::npos, json.find(R"("stage":9000000000,)"));
    EXPECT_NE(std::string::npos, json.find(R"("teamlist":["21","3"])"));
}

// Float texts: the shortest of 7 or 9 digits that reads back to the same float.
TEST(FloatTextTest, WritesTheShortestReadBackForm) {
    struct Case {
        float value;
        const char* text;
    };
    // Seven digits are tried before nine. For 1/3, 0.3333333 reads back as a neighbouring float,
    // so the text grows to 0.333333343, while 0.1f + 0.2f is already told apart by 0.3. The
    // exponent form starts below 0.0001, and at the top when the exponent reaches the digit count
    // in use: 1e9 needs only seven digits and becomes 1E+09, but 123456792 needs nine and stays
    // plain.
    const Case cases[] = {
        {0.1f, "0.1"},
        {1e-5f, "1E-05"},
        {0.0001f, "0.0001"},
        {3.0f, "3"},
        {12.5f, "12.5"},
        {16777217.0f, "16777216"},  // the float nearest 16777217
        {12345678.0f, "12345678"},
        {123456789.0f, "123456792"},
        {1234567.0f, "1234567"},
        {1e9f, "1E+09"},
        {1.5e20f, "1.5E+20"},
        {-2.5f, "-2.5"},
        {1.0f / 3.0f, "0.333333343"},  // 7 digits read back as another float
        {0.1f + 0.2f, "0.3"},
        {2.675f, "2.675"},
        {1.049995f, "1.049995"},
        {std::numeric_limits<float>::max(), "3.40282347E+38"},
        {std::numeric_limits<float>::denorm_min(), "1.401298E-45"},
        {0.0f, "0"},
    };
    for (const auto& c : cases) {
        std::string text = number_text::floatText(c.value);
        EXPECT_EQ(c.text, text) << c.value;
        auto back = number_text::parseFloatText(text);
        ASSERT_TRUE(back) << text;
        // Bit patterns are compared instead of values, so even a last-bit difference or a lost
        // sign of zero would fail.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(c.value), std::bit_cast<std::uint32_t>(*back))
            << text;
    }
}

TEST(FloatTextTest, EveryFloatOfASweepReadsBack) {
    // Walk float bit patterns across the whole finite range in coarse steps.
    for (std::uint32_t bits = 1; bits < 0x7F800000u; bits += 0x00012345u) {
        // The walk starts at the smallest positive float and ends below 0x7F800000, the pattern of
        // infinity. A step of 74565 gives about 28,700 samples, enough to touch each exponent many
        // times while staying quick. Negative floats are not part of the sweep.
        float v = std::bit_cast<float>(bits);
        std::string text = number_text::floatText(v);
        auto back = number_text::parseFloatText(text);
        ASSERT_TRUE(back) << text;
        ASSERT_EQ(bits, std::bit_cast<std::uint32_t>(*back)) << text;
        // A comma would be a decimal separator taken from a locale, which JSON cannot hold, and
        // the exponent letter has to be the capital E.
        ASSERT_EQ(std::string::npos, text.find_first_of(",e")) << text;
    }
}

TEST(FloatTextTest, ValuesJsonCannotHoldStayReadable) {
    // JSON has no notation for these values, so NaN becomes 0 and the infinities become the
    // largest finite float with their sign. The record written below therefore still parses, where
    // a literal such as "inf" would make the whole text unreadable.
    EXPECT_EQ("0", number_text::floatText(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ("3.40282347E+38", number_text::floatText(std::numeric_limits<float>::infinity()));
    EXPECT_EQ("-3.40282347E+38", number_text::floatText(-std::numeric_limits<float>::infinity()));
    EquipmentData part;
    part.s = std::numeric_limits<float>::infinity();
    ASSERT_TRUE(RecordJson::read<EquipmentData>(RecordJson::write(part)));
}

TEST(RecordJsonWriteTest, TextsAreEscapedAsJsonNeeds) {
    struct Case {
        std::string text;
        const char* json;
    };
    const Case cases[] = {
        {"a\"b", R"("a\"b")"},
        {"back\\slash", R"("back\\slash")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("nul\x01\x1f", 5), R"("nul\u0001\u001f")"},
        {"로봇 / é ✓", "\"로봇 / é ✓\""},
        {"bad\xff", "\"bad\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.json, RecordJson::writeString(c.text)) << c.text;
        auto back = RecordJson::readString(RecordJson::writeString(c.text));
        ASSERT_TRUE(back) << c.text;
        // The replacement of the bad byte loses the original, so that one case only has to read
        // back, not to match.
        if (c.text != "bad\xff") {
            EXPECT_EQ(c.text, *back);
        }
    }
}

// Reading: constructor defaults, present members only, unknown members ignored, and any
// value that does not fit its field failing the whole text.
TEST(RecordJsonReadTest, ReadingRules) {
    struct Case {
        const char* name;
        const char* json;
        bool ok;
        std::function<void(const UserData&)> check;
    };
    // Each row gives a text, whether it must be accepted, and a check of the resulting record.
    // Rows that must fail carry nullptr, because there is no record to look at.
    const Case cases[] = {
        {"only stage and an unknown member", R"({"stage":7,"nosuchfield":[1,{"x":2}]})", true,
         [](const UserData& u) {
             // Comparing whole records proves that the unknown member, with its nested list and
             // object, changed no other field.
             UserData expected;
             expected.stage = 7;
             EXPECT_EQ(expected, u);
         }},
        {"old record without t2", R"({"t1":1})", true,
         [](const UserData& u) {
             EXPECT_EQ(1, u.t1);
             EXPECT_EQ(0, u.t2);
             // The text does not mention stage, so it keeps the 1 set by the constructor instead
             // of falling to 0.
             EXPECT_EQ(1, u.stage);
         }},
        {"empty object", "{}", true, [](const UserData& u) { EXPECT_EQ(UserData{}, u); }},
        {"whole decimal in an integer field", R"({"bomb":3.0,"gold":1e2})", true,
         [](const UserData& u) {
             EXPECT_EQ(3, u.bomb);
             EXPECT_EQ(100, u.gold);
         }},
        {"int32 bounds", R"({"bomb":-2147483648,"ticket4":2147483647})", true,
         [](const UserData& u) {
             EXPECT_EQ(std::numeric_limits<std::int32_t>::min(), u.bomb);
             EXPECT_EQ(std::numeric_limits<std::int32_t>::max(), u.ticket4);
         }},
        {"int64 bounds", R"({"gold":9223372036854775807,"bolt":-9223372036854775808})", true,
         [](const UserData& u) {
             EXPECT_EQ(std::numeric_limits<std::int64_t>::max(), u.gold);
             EXPECT_EQ(std::numeric_limits<std::int64_t>::min(), u.bolt);
         }},
        {"null text and null list", R"({"tower":null,"boxlist":null})", true,
         [](const UserData& u) {
             // A new UserData has tower "1", so null actively clears a text field; it is not
             // treated like an absent member, which would leave the default.
             EXPECT_EQ("", u.tower);
             EXPECT_TRUE(u.boxlist.empty());
         }},
        {"repeated member: the last wins", R"({"stage":2,"stage":5})", true,
         [](const UserData& u) { EXPECT_EQ(5, u.stage); }},
        {"lists keep order", R"({"teamlist":["3","21","9"]})", true,
         [](const UserData& u) {
             EXPECT_EQ((std::vector<std::string>{"3", "21", "9"}), u.teamlist);
         }},
        {"int32 overflow", R"({"bomb":2147483648})", false, nullptr},
        {"int64 overflow", R"({"gold":9223372036854775808})", false, nullptr},
        {"huge integer", R"({"gold":123456789012345678901234567890})", false, nullptr},
        {"decimal in an integer field: nearest whole, halves to even",
         R"({"bomb":3.5,"ticket4":2.5,"ticket5":-2.5,"invensize":20.4,"gold":7.6,"bolt":-0.5})",
         true,
         [](const UserData& u) {
             // Ties go to the even neighbour: 3.5 becomes 4, but 2.5 becomes 2 and -2.5 becomes
             // -2. Other decimals go to the nearest whole number, so 20.4 gives 20 and 7.6 gives
             // 8.
             EXPECT_EQ(4, u.bomb);
             EXPECT_EQ(2, u.ticket4);
             EXPECT_EQ(-2, u.ticket5);
             EXPECT_EQ(20, u.invensize);
             EXPECT_EQ(8, u.gold);
             EXPECT_EQ(0, u.bolt);
         }},
        {"decimal at the int32 edge", R"({"bomb":2147483647.4,"ticket4":-2147483648.5})", true,
         [](const UserData& u) {
             // The range is judged after rounding. 2147483647.4 rounds down into range, and
             // -2147483648.5 is a tie that goes to the even -2147483648. In the next row
             // 2147483647.5 ties upward to 2147483648 and is refused.
             EXPECT_EQ(std::numeric_limits<std::int32_t>::max(), u.bomb);
             EXPECT_EQ(std::numeric_limits<std::int32_t>::min(), u.ticket4);
         }},
        {"decimal rounding past int32", R"({"bomb":2147483647.5})", false, nullptr},
        {"decimal rounding below int32", R"({"bomb":-2147483648.6})", false, nullptr},
        {"decimal past int64", R"({"gold":1e19})", false, nullptr},
        {"one below the int64 minimum", R"({"bolt":-9223372036854775809})", false, nullptr},
        {"one above the int64 maximum as a decimal", R"({"gold":9223372036854775808.0})", false,
         nullptr},
        {"decimals at the int64 edge",
         R"({"gold":9223372036854775807.4,"bolt":-9223372036854775808.5})", true,
         [](const UserData& u) {
             // These rows cannot be met by going through a double: near 2^63 doubles lie 1024 or
             // more apart, so 9223372036854775807.4 would turn into 9223372036854775808 and be
             // refused. The decimal digits themselves have to be rounded.
             EXPECT_EQ(std::numeric_limits<std::int64_t>::max(), u.gold);
             EXPECT_EQ(std::numeric_limits<std::int64_t>::min(), u.bolt);
         }},
        {"decimal rounding past int64", R"({"bolt":-9223372036854775808.6})", false, nullptr},
        {"exponent forms of whole numbers", R"({"gold":92233720368547758.07e2,"bomb":0.000215e6})",
         true,
         [](const UserData& u) {
             // The exponent moves the decimal point before the number is judged:
             // 92233720368547758.07e2 is exactly the int64 maximum, and 0.000215e6 is 215.
             EXPECT_EQ(9223372036854775807LL, u.gold);
             EXPECT_EQ(215, u.bomb);
         }},
        {"tiny decimal in an integer field", R"({"bomb":1e-400,"ticket4":-0.5e-9999})", true,
         [](const UserData& u) {
             // Both numbers are below what a double can represent, yet they count as zero and not
             // as a range failure.
             EXPECT_EQ(0, u.bomb);
             EXPECT_EQ(0, u.ticket4);
         }},
        {"text in a number field", R"({"stage":"7"})", false, nullptr},
        {"number in a text field", R"({"tower":1})", false, nullptr},
        {"null in a number field", R"({"stage":null})", false, nullptr},
        {"number in a list", R"({"boxlist":[1]})", false, nullptr},
        {"object in a list field", R"({"boxlist":{}})", false, nullptr},
        {"not an object", R"([1,2])", false, nullptr},
        {"not JSON", "userData", false, nullptr},
        {"empty text", "", false, nullptr},
        {"trailing text", R"({"stage":2} x)", false, nullptr},
        {"cut short", R"({"stage":2)", false, nullptr},
    };
    for (const auto& c : cases) {
        auto u = RecordJson::read<UserData>(c.json);
        EXPECT_EQ(c.ok, u.has_value()) << c.name;
        // Testing u first keeps a wrongly refused text from being dereferenced, and testing check
        // skips the nullptr rows, since calling an empty std::function throws.
        if (u && c.check) c.check(*u);
    }
}

// The JSON text itself: only well-formed JSON decodes.
TEST(RecordJsonReadTest, JsonSyntax) {
    struct Case {
        std::string json;
        std::optional<std::string> text;  // the decoded string, or nothing for a failure
    };
    // An escaped surrogate pair has to be joined into one code point: d83d and de00 give 0x10000 +
    // 0x3D * 0x400 + 0x200 = 0x1F600, four bytes in UTF-8. Reading is stricter than writing about
    // bad bytes: 0xFF fails here, while writeString replaces it. A bare null is no string either,
    // although a text field of a record accepts it.
    const Case cases[] = {
        {R"("plain")", "plain"},
        {R"("\u00e9\u3131 \/ \"q\"")", "é\xE3\x84\xB1 / \"q\""},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
        {"\"\xF0\x9F\x98\x80 로봇\"", "\xF0\x9F\x98\x80 로봇"},
        {" \t\r\n\"spaced\" \n", "spaced"},
        {R"("\ud83d")", {}},  // lone high surrogate
        {R"("\ude00")", {}},  // lone low surrogate
        {R"("\x41")", {}},    // not a JSON escape
        {R"("\u12G4")", {}},
        {"\"bad \xff byte\"", {}},  // not UTF-8
        {"\"\xC0\xAF\"", {}},       // overlong form
        {"\"tab\there\"", {}},      // raw control character
        {R"("open)", {}},
        {"'single'", {}},
        {"", {}},
        {"null", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.text, RecordJson::readString(c.json)) << c.json;
    }

    // Near misses that a lenient number or list parser would let through, such as a leading zero,
    // a bare decimal point or a trailing comma. The value true is proper JSON but does not fit an
    // integer field.
    const char* badDocuments[] = {
        R"({"stage":01})",       R"({"stage":1.})",       R"({"stage":-})",
        R"({"stage":.5})",       R"({"stage":+1})",       R"({"stage":1e})",
        R"({"stage":true})",     R"({"stage":1,})",       R"({,"stage":1})",
        R"({"stage" 1})",        R"({stage:1})",          R"({"stage":NaN})",
        R"({"stage":Infinity})", R"({"boxlist":["a",]})", R"({"boxlist":["a""b"]})",
    };
    for (const char* json : badDocuments) {
        EXPECT_FALSE(RecordJson::read<UserData>(json)) << json;
    }
    // Numbers beyond the range of a double fail the text even in an ignored member, as JSON
    // readers refuse them; numbers too small for one read as zero.
    const std::string zeros400(400, '0');
    // The value decides, not the length or the exponent as written. A 1 followed by 400 zeros is
    // too large, but with e-100 it is 1e300 and fits. In "0." + zeros400 + "1e800" the 1 stands at
    // decimal place 401, so the number is 1e399 and fails, while e700 makes it 1e299.
    const std::pair<std::string, bool> doubleRange[] = {
        {"1.7976931348623157e308", true},
        {"-1.7976931348623157E+308", true},
        {"1.7976931348623159e308", false},
        {"2e910", false},
        {"-1e309", false},
        {"6665555333333.63333333336666533333336E3333", false},
        {"1" + zeros400, false},
        {"1" + zeros400 + "e-100", true},
        {"1" + zeros400 + ".5e-500", true},
        {"0." + zeros400 + "1e800", false},
        {"0." + zeros400 + "1e700", true},
        {"1e-400", true},
        {"-0.5e-99999999999999999999", true},
    };
    for (const auto& [number, ok] : doubleRange) {
        // The number sits in a list under an unknown member, so no field conversion can be what
        // refuses it; skipped values must be checked as well.
        const std::string json = R"({"stage":3,"x":[)" + number + "]}";
        EXPECT_EQ(ok, RecordJson::read<UserData>(json).has_value()) << number;
    }
    EXPECT_EQ(-0.0f, RecordJson::read<EquipmentData>(R"({"s":-0})")->s);
    EXPECT_EQ(100, RecordJson::read<UserData>(R"({"gold":1E2})")->gold);

    // Deep nesting is refused, not followed down the stack.
    std::string deep = R"({"x":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    // The brackets balance and the member is unknown, so depth alone is the reason to refuse. The
    // nesting limit must lie between these 100,000 levels and the 100 that the next text needs.
    EXPECT_FALSE(RecordJson::read<UserData>(deep));
    std::string shallow = R"({"x":)" + std::string(100, '[') + std::string(100, ']') + "}";
    EXPECT_TRUE(RecordJson::read<UserData>(shallow));
}

TEST(RecordJsonReadTest, FloatFieldsTakeAnyNumberThatFitsAFloat) {
    struct Case {
        const char* json;
        bool ok;
        float s;
    };
    // 16777217 lies halfway between two floats and reads as 16777216. 3.4028235e38 is slightly
    // above the largest float but rounds to it, so it is accepted, whereas 1e39 has no nearby
    // float. In the refused rows the last number is unused.
    const Case cases[] = {
        {R"({"s":12})", true, 12.0f},
        {R"({"s":12.5})", true, 12.5f},
        {R"({"s":1E-05})", true, 1e-5f},
        {R"({"s":-0.1})", true, -0.1f},
        {R"({"s":16777217})", true, 16777216.0f},
        {R"({"s":1e-50})", true, 0.0f},
        {R"({"s":3.4028235e38})", true, std::numeric_limits<float>::max()},
        {R"({"s":1e39})", false, 0},
        {R"({"s":"1"})", false, 0},
    };
    for (const auto& c : cases) {
        auto part = RecordJson::read<EquipmentData>(c.json);
        ASSERT_EQ(c.ok, part.has_value()) << c.json;
        if (part) {
            EXPECT_EQ(c.s, part->s) << c.json;
        }
    }
    auto none = RecordJson::read<EquipmentData>(R"({"f":null})");
    ASSERT_TRUE(none);
    EXPECT_EQ("", none->f);
    // A null f reads as an empty string and an empty f is written as null, so this text survives a
    // round trip unchanged.
    EXPECT_EQ(RecordJson::write(EquipmentData{}), RecordJson::write(*none));
}

TEST(RecordJsonMapTest, MapsKeepMemberOrderAndReadEachValueAsARecord) {
    auto robots = RecordJson::readMap<RobotData>(R"({"9":{"rank":5,"hp":3},"21":{}})");
    ASSERT_TRUE(robots);
    ASSERT_EQ(2u, robots->size());
    // Sorting the keys as text would put "21" before "9", so this order can only come from the
    // document.
    EXPECT_EQ("9", robots->entryAt(0).first);
    EXPECT_EQ("21", robots->entryAt(1).first);
    EXPECT_EQ(5, robots->at("9").rank);
    EXPECT_EQ(3, robots->at("9").hp);
    // An empty object is a full record of defaults, including rank 4, and not a missing entry.
    EXPECT_EQ(RobotData{}, robots->at("21"));
    EXPECT_EQ("", robots->at("9").wkey);

    EXPECT_TRUE(RecordJson::readMap<RobotData>("{}")->empty());
    EXPECT_FALSE(RecordJson::readMap<RobotData>(R"({"9":3})"));
    // Null is accepted for texts and lists inside a record, but not in place of a record. One
    // value that fails takes the whole map with it.
    EXPECT_FALSE(RecordJson::readMap<RobotData>(R"({"9":null})"));
    EXPECT_FALSE(RecordJson::readMap<RobotData>(R"({"9":{"rank":2147483648}})"));
    EXPECT_EQ(2, RecordJson::readMap<RobotData>(R"({"9":{"rank":1.5}})")->at("9").rank);
    EXPECT_FALSE(RecordJson::readMap<RobotData>(R"([])"));
}

TEST(RecordJsonMapTest, WholeAccountRoundTrips) {
    InvenMap inven;
    // Values that need different text forms: an exponent, nine digits, a whole number, a negative.
    // The loop spreads them over s, c, r1 and r3 at different offsets, so two swapped fields would
    // not go unnoticed.
    const float values[] = {0.1f, 1e-5f, 3.0f, 12.5f, 16777217.0f, 1.0f / 3.0f, -7.25f};
    for (int i = 0; i < 7; ++i) {
        EquipmentData p;
        p.f = "metal_" + std::to_string(i % 6 + 1) + "_2";
        p.l = i;
        p.s = values[i];
        p.c = values[6 - i];
        p.r1 = values[(i + 2) % 7];
        p.r3 = -values[i];
        // The keys run from "ZQ" down to "TQ", so insertion order is the reverse of sorted order.
        inven.insert_or_assign(std::string(1, char('Z' - i)) + "Q", p);
    }
    auto back = RecordJson::readMap<EquipmentData>(RecordJson::writeMap(inven));
    ASSERT_TRUE(back);
    EXPECT_EQ(inven, *back);

    RobotMap robots;
    RobotData r;
    r.rank = 5;
    r.pilot = 15;
    r.wkey = "AB";
    // The quote and the backslash must be escaped on the way out and restored on the way in, next
    // to text that is not ASCII.
    r.akey = "키\"\\";
    robots.insert_or_assign("30", r);
    robots.insert_or_assign("21", RobotData{});
    auto robotsBack = RecordJson::readMap<RobotData>(RecordJson::writeMap(robots));
    ASSERT_TRUE(robotsBack);
    EXPECT_EQ(robots, *robotsBack);

    LobbyData lobby;
    // This value is larger than 32 bits can hold, so it also covers the width of the field.
    lobby.month_ruby2 = 63912345678LL;
    lobby.usedcouponlist = {"WELCOME", "쿠폰"};
    lobby.hideNewslist = {"news \"1\""};
    EXPECT_EQ(lobby, *RecordJson::read<LobbyData>(RecordJson::write(lobby)));
}

}  // namespace
