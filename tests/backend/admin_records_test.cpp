/*
 * Checks the players the admin code builds, first as bare JSON record texts and then as accounts
 * read back through the ordinary player requests. A team spec goes into teamRecords for the texts
 * alone, or into makePlayer for a whole NewPlayer, and a list of those goes into
 * Service::createPlayers, which makes the whole list or nothing. Reads come after that and need a
 * ticket from testing::signIn. Tests that need a store open their own Service, so no accounts
 * carry over between tests.
 */
#include <set>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/admin/team_records.h"
#include "tests/backend/support.h"

namespace backend {
namespace {

using nlohmann::ordered_json;

// Keys come out in the order they were written, because ordered_json keeps insertion order where
// plain nlohmann::json sorts by key. Comparing the result with a list therefore checks order as
// well as presence.
std::vector<std::string> memberNames(const ordered_json& j) {
    std::vector<std::string> names;
    for (auto it = j.begin(); it != j.end(); ++it) names.push_back(it.key());
    return names;
}

TEST(AdminRecords, RecordsCarryTheGamesFieldsInDeclarationOrder) {
    admin::TeamSpec spec;
    spec.robots = {"21", "7", "3"};
    auto records = admin::teamRecords(spec);
    struct Case {
        const char* key;
        bool map;  // a map of records: look at its first member
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"userData", false, {"tower",          "stage",      "wave",      "max_wave",  "max_stage",
                             "max_boss_stage", "bolt",       "bolts",     "gold",      "booster",
                             "shield",         "fuel",       "bomb",      "ticket4",   "ticket5",
                             "invensize",      "boxlist",    "teamlist",  "treasures", "kills",
                             "videoday",       "videonum",   "pickupnum", "recallnum", "pvpnum",
                             "killsOn24",      "upgradeOn1", "draws",     "t1",        "t2"}},
        {"lobbyData",
         false,
         {"agree", "lastCheckInTime", "month_ruby2", "month_gold2", "month_bolt2", "month_fuel2",
          "month_speed2", "month_speed3", "month_speed4", "totaltime", "checkInDay", "pvpday",
          "pvpdaynum", "bossday", "bossdaynum", "pvpversion", "pvprewards", "usedcouponlist",
          "hideNewslist"}},
        {"robotList",
         true,
         {"rank", "have", "over", "pilot", "hp", "atk", "def", "wkey", "skey", "hkey", "akey"}},
        {"pilotList", true, {"rank", "have", "over", "hp", "atk", "def"}},
        {"invenList", true, {"f", "l", "s", "c", "r1", "r2", "r3"}},
        {"towerList", true, {"hp", "atk", "aspd", "def"}},
        {"QuestList", true, {"sec", "num"}},
        {"TreasureList", true, {"lv", "h"}},
    };
    // Comparing whole name lists makes a missing, an added and a moved field fail alike.
    for (const Case& c : cases) {
        ASSERT_EQ(records.count(c.key), 1u) << c.key;
        auto j = ordered_json::parse(records.at(c.key));
        ASSERT_TRUE(j.is_object()) << c.key;
        const ordered_json& rec = c.map ? j.begin().value() : j;
        EXPECT_EQ(memberNames(rec), c.fields) << c.key;
    }
}

TEST(AdminRecords, TeamRobotsCarryTheirPilotsAndFittedParts) {
    admin::TeamSpec spec;
    spec.robots = {"21", "7", "3"};
    spec.level = 12;
    auto records = admin::teamRecords(spec);
    auto user = nlohmann::json::parse(records["userData"]);
    auto robots = ordered_json::parse(records["robotList"]);
    auto pilots = nlohmann::json::parse(records["pilotList"]);
    auto parts = nlohmann::json::parse(records["invenList"]);
    EXPECT_EQ(user["teamlist"], nlohmann::json::array({"21", "7", "3"}));
    // The robot map lists the team in team order.
    EXPECT_EQ(memberNames(robots), (std::vector<std::string>{"21", "7", "3"}));
    // Declared outside the loop so that it spans the whole team: three robots with four slots each
    // must use twelve different parts.
    std::set<std::string> partKeys;
    for (auto& [key, robot] : robots.items()) {
        EXPECT_TRUE(pilots.contains(std::to_string(robot["pilot"].get<int>()))) << key;
        const std::pair<const char*, const char*> slots[] = {
            {"wkey", "engine_"}, {"skey", "battery_"}, {"hkey", "cpu_"}, {"akey", "metal_"}};
        for (const auto& [slot, kind] : slots) {
            std::string part = robot[slot];
            // Checked first because operator[] on a missing key would insert a null part instead
            // of reporting it.
            ASSERT_TRUE(parts.contains(part)) << key << " " << slot;
            EXPECT_EQ(part.size(), 2u);
            // Searching backwards from position 0 can only match at the start, so this is a prefix
            // test: engine_ at the front gives 0, anywhere else gives npos.
            EXPECT_EQ(parts[part]["f"].get<std::string>().rfind(kind, 0), 0u) << part;
            EXPECT_TRUE(partKeys.insert(part).second) << "part fitted twice: " << part;
        }
    }
}

// Follows a spec's numbers to what other players see: power becomes the value on the stat board,
// pvp the value on the pvp board, and the first robot, 5, the avatar. The viewer has an account
// but no statistics, so the board holds just the two made players.
TEST(AdminRecords, MadePlayersAppearOnTheBoardsWithTheirLeaderAsAvatar) {
    Service s(testing::memoryOptions());
    admin::TeamSpec strong;
    strong.robots = {"5", "2"};
    strong.power = 90000;
    strong.pvp = 35;
    std::vector<NewPlayer> players = {admin::makePlayer("strong", "Strong", strong),
                                      admin::makePlayer("crowd1", "crowd1", admin::crowdSpec(1))};
    ASSERT_TRUE(s.createPlayers(players).ok());
    std::string viewer = testing::signIn(s, "viewer");
    // The avatar has to be asked for through the profile flags, as default ProfileOptions leave it
    // out.
    auto board =
        s.getLeaderboard(viewer, LeaderboardRequest{"stat", 0, 10, {}, {true, true, false}});
    ASSERT_TRUE(board.ok());
    ASSERT_EQ(board->entries.size(), 2u);
    EXPECT_EQ(board->entries[0].displayName.value_or(""), "Strong");
    EXPECT_EQ(board->entries[0].statValue, 90000);
    EXPECT_EQ(board->entries[0].profile.avatarUrl.value_or(""), "5");
    auto pvp = s.getLeaderboard(viewer, LeaderboardRequest{"pvp", 0, 1, {}, {}});
    EXPECT_EQ(pvp->entries[0].statValue, 35);
    // Another player reads the team as a duel opponent would.
    auto data = s.getUserData(viewer, GetUserDataRequest{{"userData", "robotList", "TreasureList",
                                                          "pilotList", "invenList"},
                                                         board->entries[0].playerId});
    ASSERT_TRUE(data.ok()) << data.error().message;
    // As many records as keys asked for, so each of the five is readable by a player who does not
    // own it.
    EXPECT_EQ(data->data.size(), 5u);
}

// The crowd writes a team's records once for all its players: each player still gets exactly
// what making it alone gives.
TEST(AdminRecords, ACrowdsPlayersAreThePlayersMadeOneByOne) {
    admin::Crowd crowd("bot");
    for (int i = 1; i <= 700; ++i) {
        // The same tag is id and display name here, and its prefix and number match those given to
        // the crowd, so both ways must arrive at the same player.
        const std::string tag = testing::numbered("bot", i);
        NewPlayer alone = admin::makePlayer(tag, tag, admin::crowdSpec(i));
        NewPlayer p = crowd.player(i);
        ASSERT_EQ(p.customId, alone.customId);
        ASSERT_EQ(p.displayName, alone.displayName);
        ASSERT_EQ(p.avatarUrl, alone.avatarUrl);
        ASSERT_EQ(p.publicData, alone.publicData) << i;
        ASSERT_EQ(p.statistics.size(), alone.statistics.size());
        for (std::size_t k = 0; k < p.statistics.size(); ++k) {
            EXPECT_EQ(p.statistics[k].name, alone.statistics[k].name);
            EXPECT_EQ(p.statistics[k].value, alone.statistics[k].value);
        }
    }
}

TEST(AdminRecords, ACrowdCreatedTwiceIsRefusedWhole) {
    Service s(testing::memoryOptions());
    std::vector<NewPlayer> crowd;
    for (int i = 1; i <= 3; ++i) {
        crowd.push_back(admin::makePlayer(testing::numbered("c", i), testing::numbered("crowd", i),
                                          admin::crowdSpec(i)));
    }
    ASSERT_TRUE(s.createPlayers(crowd).ok());
    crowd.push_back(admin::makePlayer("c4", "crowd4", admin::crowdSpec(4)));
    auto again = s.createPlayers(crowd);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(s.listAccounts(100)->size(), 3u);  // c4 was not made either
}

// A crowd that clashes with itself or with the store, or holds a bad record or too many
// statistics, is refused whole with the clash named, and the store keeps what it had.
TEST(AdminRecords, ACrowdThatClashesIsRefusedWholeWithTheClashNamed) {
    // Gives each player a value on the day board, so one that slipped into the store would show
    // there as well as in the account list.
    auto player = [](const char* id, const char* name) {
        NewPlayer p;
        p.customId = id;
        p.displayName = name;
        p.statistics = {{"day", 3}};
        return p;
    };
    struct Case {
        const char* what;
        std::vector<NewPlayer> crowd;
        int code;
        const char* message;
    };
    NewPlayer badKey = player("k1", "Keyed");
    badKey.publicData["no spaces"] = "{}";
    // The clash among many players, where they go into the store many at once.
    auto crowdWith = [&](NewPlayer clash) {
        // The clash lands at index 100 of 151 players, with 100 valid ones before it and 50 after.
        std::vector<NewPlayer> crowd;
        for (int i = 0; i < 150; ++i) {
            crowd.push_back(
                player(testing::numbered("p", i).c_str(), testing::numbered("Pilot ", i).c_str()));
        }
        crowd.insert(crowd.begin() + 100, std::move(clash));
        return crowd;
    };
    NewPlayer manyStats = player("m1", "Counted");
    // With the day value already there this makes 34 statistics, past the limit of 32 named in the
    // message.
    for (int i = 0; i < 33; ++i) manyStats.statistics.push_back({testing::numbered("s", i), i});
    // Each crowd meets a store that already holds custom id old with the name Old Pilot. For a
    // name clash inside the crowd the message gives the later player's spelling, ALPHA, while for
    // a clash with the store it gives the stored spelling, Old Pilot, whatever case the crowd
    // used.
    const Case cases[] = {
        {"a custom id twice",
         {player("a1", "Alpha"), player("a1", "Beta")},
         errc::InvalidParams,
         "custom identifier in use: a1"},
        {"a name twice without case",
         {player("a1", "Alpha"), player("a2", "ALPHA")},
         errc::NameNotAvailable,
         "name taken: ALPHA"},
        {"a custom id of the store",
         {player("a1", "Alpha"), player("old", "Beta")},
         errc::InvalidParams,
         "custom identifier in use: old"},
        {"a name of the store",
         {player("a1", "Alpha"), player("a2", "old PILOT")},
         errc::NameNotAvailable,
         "name taken: Old Pilot"},
        {"a custom id of the store among many", crowdWith(player("old", "Beta")),
         errc::InvalidParams, "custom identifier in use: old"},
        {"a name of the store among many", crowdWith(player("a1", "OLD pilot")),
         errc::NameNotAvailable, "name taken: Old Pilot"},
        {"a bad key",
         {player("a1", "Alpha"), badKey},
         errc::InvalidParams,
         "invalid key: no spaces"},
        {"too many statistics",
         {player("a1", "Alpha"), manyStats},
         errc::ValueTooLarge,
         "a player holds values of at most 32 statistics"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh store for each case, so ids such as a1 can be used again and one account is the
        // expected count afterwards.
        Service s(testing::memoryOptions());
        ASSERT_TRUE(s.createPlayers({player("old", "Old Pilot")}).ok());
        auto r = s.createPlayers(c.crowd);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().code, c.code);
        EXPECT_EQ(r.error().message, c.message) << r.error().message;
        EXPECT_EQ(s.listAccounts(100)->size(), 1u);
        auto board = s.getLeaderboard(testing::signIn(s, "old"), {"day", 0, 10, {}, {}});
        EXPECT_EQ(board->entries.size(), 1u);
    }
}

// Records and names of any text read back as written, whatever the store's bulk form escapes.
TEST(AdminRecords, ACrowdsRecordsReadBackExactly) {
    Service s(testing::memoryOptions());
    NewPlayer p;
    p.customId = "back\\slash\"id";
    p.displayName = "Back\\slash";
    p.avatarUrl = "7";
    // The first value holds backslash sequences as plain characters, as JSON text does, while the
    // note holds real tab, newline and carriage return characters. It also holds \N, which
    // PostgreSQL's text copy format reads as null. The empty value has to come back as a present,
    // empty record.
    p.publicData = {{"userData", "{\"a\":\"x\\ty\\nz\\\\\"}"},
                    {"note", std::string("tab\there\nnew line\r\\N \\ end \xED\x95\x9C")},
                    {"empty", ""}};
    auto made = s.createPlayers({p});
    ASSERT_TRUE(made.ok()) << made.error().message;
    std::string id;
    std::string ticket = testing::signIn(s, p.customId, &id);
    // Equal ids show that the sign-in found the made account under a custom id with a backslash
    // and a quote, and did not create another.
    EXPECT_EQ(id, made->front());
    auto info = s.getAccountInfo(ticket);
    EXPECT_EQ(info->titleDisplayName.value_or(""), p.displayName);
    EXPECT_EQ(info->avatarUrl.value_or(""), "7");
    // Without keys or a player id the request returns every record of the caller, so the size
    // check also catches extra ones.
    auto data = s.getUserData(ticket, GetUserDataRequest{});
    ASSERT_TRUE(data.ok());
    ASSERT_EQ(data->data.size(), p.publicData.size());
    for (const auto& [key, value] : p.publicData) EXPECT_EQ(data->data.at(key).value, value) << key;
}

}  // namespace
}  // namespace backend
