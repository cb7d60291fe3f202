/*
 * Checks how a map of JSON texts, one per record key, becomes the typed records of a player, and
 * what the resulting RecordLoad says about each key afterwards. Account owns the records a sign-in
 * decode writes into, so a test hands it an answer, then compares both the records and the load.
 * Sign-in decoding stops at the first bad key, while decoding another player's data carries on
 * past one. The load's writable() ties the two halves together: a key whose stored value was not
 * read must not be overwritten.
 */
#include "game/core/data/stored_records.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/core/data/record_json.h"

namespace {

// The manager's records before the decode, with marks that show whether a decode touched
// them.
struct Account {
    LobbyData lobbyData;
    UserData userData;
    QuestMap QuestList;
    TreasureMap TreasureList;
    RobotMap robotList;
    PilotMap pilotList;
    TowerMap towerList;
    InvenMap invenList;

    // Decoding replaces a record as a whole, with no merging. An answer of {"stage":3} therefore
    // also resets gold from -1, and a decoded robotList no longer holds "mark".
    Account() {
        userData.gold = -1;
        robotList.insert_or_assign("mark", RobotData{});
        invenList.insert_or_assign("MK", EquipmentData{});
    }

    // The braces bind the records by position, so their order matters. The decode writes through
    // them into this Account, and tests read the results from its fields.
    RecordLoad decode(const std::map<std::string, std::string>& answer) {
        return decodeStoredRecords(answer, {lobbyData, userData, QuestList, TreasureList, robotList,
                                            pilotList, towerList, invenList});
    }
};

TEST(StoredRecordsTest, DecodesEveryPresentKeyAndAddsTheDefaultTower) {
    Account acc;
    UserData user;
    user.stage = 12;
    // The answer below has no towerList, so this value becomes the key of the one tower that gets
    // added.
    user.tower = "7";
    RobotMap robots;
    robots.insert_or_assign("21", RobotData{});
    RecordLoad load = acc.decode({{"userData", RecordJson::write(user)},
                                  {"robotList", RecordJson::writeMap(robots)},
                                  {"researchData", "anything"}});
    EXPECT_TRUE(load.complete());
    EXPECT_EQ(12, acc.userData.stage);
    EXPECT_EQ(robots, acc.robotList);
    ASSERT_EQ(1u, acc.towerList.size());
    EXPECT_TRUE(acc.towerList.contains("7"));
    EXPECT_EQ(RecordState::Decoded, load.state("userData"));
    EXPECT_EQ(RecordState::Absent, load.state("lobbyData"));
    // The keys come in decode order, not in the order of the answer, where the sorted map puts
    // robotList before userData. The researchData text is not JSON, yet the load is complete,
    // because that key is not decoded at all.
    EXPECT_EQ((std::vector<std::string>{"userData", "robotList"}), load.decodedKeys());
    // Absent keys are writable too: once the decode has completed, there is no unread stored value
    // to lose.
    for (auto key : ServerDataKeys::All) {
        if (key != "researchData") {
            EXPECT_TRUE(load.writable(key)) << key;
        }
    }
    EXPECT_FALSE(load.writable("researchData"));
    EXPECT_TRUE(load.writable("phonekey"));
}

TEST(StoredRecordsTest, AStoredTowerListWithoutTheTowerKeyGetsNoDefault) {
    Account acc;
    TowerMap towers;
    towers.insert_or_assign("2", TowerData{});
    // A stored list is taken as it stands. Comparing the whole map would expose an extra default
    // tower.
    acc.decode({{"towerList", RecordJson::writeMap(towers)}});
    EXPECT_EQ(towers, acc.towerList);
}

// A key that does not decode stops the decode there: neither it nor any later key is
// replaced, no default tower is added, and none of them may be written back.
TEST(StoredRecordsTest, AFailedKeyStopsTheDecodeAndBlocksWritingItAndLaterKeys) {
    struct Case {
        const char* failing;
    };
    const Case cases[] = {{"lobbyData"}, {"userData"}, {"QuestList"}, {"robotList"}, {"invenList"}};
    for (const auto& c : cases) {
        Account acc;
        // Every text here decodes, so the one overwritten below is the sole reason for a failure.
        std::map<std::string, std::string> answer = {{"lobbyData", R"({"agree":1})"},
                                                     {"userData", R"({"stage":3})"},
                                                     {"QuestList", R"({"0":{"num":2}})"},
                                                     {"TreasureList", "{}"},
                                                     {"robotList", R"({"21":{}})"},
                                                     {"pilotList", "{}"},
                                                     {"invenList", R"({"AB":{"f":"cpu_1_1"}})"}};
        // One text is unfit for every record tried: 2147483648 is one above the largest 32-bit
        // int, stage gets a string, and the map entries are numbers where the good answers have
        // objects.
        answer[c.failing] = R"({"agree":2147483648,"stage":"x","0":3,"21":1,"AB":2})";
        RecordLoad load = acc.decode(answer);
        EXPECT_FALSE(load.complete()) << c.failing;
        EXPECT_EQ(c.failing, load.failedKey());
        bool reached = false;
        for (auto key : kSignInDecodeOrder) {
            // The flag flips before the check, so the failing key itself already counts as not
            // writable.
            if (key == c.failing) reached = true;
            EXPECT_EQ(!reached, load.writable(key)) << c.failing << " / " << key;
        }
        EXPECT_EQ(RecordState::Failed, load.state(c.failing));
        EXPECT_TRUE(acc.towerList.empty()) << c.failing;
        // Records at or after the failure keep what they held.
        auto position = [](std::string_view key) {
            for (std::size_t i = 0; i < std::size(kSignInDecodeOrder); ++i) {
                if (kSignInDecodeOrder[i] == key) return i;
            }
            // A key outside the decode order sorts behind all of it.
            return std::size(kSignInDecodeOrder);
        };
        const std::size_t failedAt = position(c.failing);
        // Each equality tests both directions. With robotList failing, userData came earlier, so
        // its -1 must be gone, while robotList is the failure itself and must still hold "mark".
        EXPECT_EQ(failedAt <= position("userData"), acc.userData.gold == -1) << c.failing;
        EXPECT_EQ(failedAt <= position("robotList"), acc.robotList.contains("mark")) << c.failing;
        // No case gets past invenList, so its mark survives in all of them.
        EXPECT_TRUE(acc.invenList.contains("MK")) << c.failing;
    }
}

TEST(StoredRecordsTest, NothingIsWritableBeforeADecodeRan) {
    // A fresh load is not complete, which keeps "nothing decoded yet" apart from "nothing was
    // stored".
    RecordLoad load;
    EXPECT_FALSE(load.writable("userData"));
    EXPECT_FALSE(load.complete());
    EXPECT_TRUE(load.writable("phonekey"));
}

TEST(StoredRecordsTest, AnotherPlayersBadKeyLeavesItsDefaultAndTheRestIsRead) {
    UserData user;
    user.teamlist = {"30", "21"};
    RecordLoad load;
    // Here a bad robotList does not keep pilotList from being read. The load is filled through the
    // pointer and still tells failed, decoded and absent keys apart.
    OtherUserData other = OtherUserData::decode({{"userData", RecordJson::write(user)},
                                                 {"robotList", "not json"},
                                                 {"pilotList", R"({"3":{"rank":3}})"}},
                                                &load);
    EXPECT_EQ(user.teamlist, other.userData.teamlist);
    EXPECT_TRUE(other.robotList.empty());
    EXPECT_EQ(3, other.pilotList.at("3").rank);
    EXPECT_TRUE(other.TreasureList.empty());
    EXPECT_EQ(RecordState::Failed, load.state("robotList"));
    EXPECT_EQ(RecordState::Decoded, load.state("pilotList"));
    EXPECT_EQ(RecordState::Absent, load.state("invenList"));
}

TEST(StoredRecordsTest, DeviceKeyIsAJsonString) {
    EXPECT_EQ("\"QZ\"", RecordJson::writeString("QZ"));
    EXPECT_EQ("QZ", RecordJson::readString("\"QZ\"").value());
    // Valid JSON is not enough: null and a number are refused just like the unquoted text.
    EXPECT_FALSE(RecordJson::readString("null"));
    EXPECT_FALSE(RecordJson::readString("QZ"));
    EXPECT_FALSE(RecordJson::readString("12"));
}

}  // namespace
