// Start-up preferences, the choice of the player identifier, the sign-in and the record load.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "backend/client.h"
#include "backend/sql.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/prefs.h"
#include "engine/core/tween.h"
#include "engine/ui/label.h"
#include "game/core/data/record_json.h"
#include "game/core/manager/friends_add.h"
#include "manager_fixture.h"
#include "tests/backend/support.h"

using engine::Prefs;

namespace {

// Starts managers under prepared preferences, device doubles and stored records, and checks what
// start-up makes of them. The path followed is preferences and tables first, then the player
// identifier, the sign-in, the record load and finally lobbyReady. Preferences, doubles and server
// records have to be in place before launch(), since start-up reads them. Answers from the backend
// arrive over later steps, so tests step the world or wait with stepUntil before they look at
// loaded data. Requests are counted per manager, which shows whether a sign-in was repeated.
struct LanguageCase {
    int system;
    int stored;
};

class FirstLaunchLanguage : public ManagerTest,
                            public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(FirstLaunchLanguage, StoresTheChosenLanguageAndDefaults) {
    doubles_.device.language = GetParam().system;
    doubles_.device.id = "device-xyz";
    GameManager& gm = launch();
    EXPECT_EQ(Prefs::getInt("Launguage"), GetParam().stored);
    EXPECT_EQ(gm.Launguage, GetParam().stored);
    EXPECT_EQ(Prefs::getString("privateKey"), "device-xyz");
    EXPECT_EQ(Prefs::getInt("music"), 1);
    EXPECT_EQ(Prefs::getInt("effect"), 1);
    EXPECT_EQ(Prefs::getInt("tip"), 1);
}

// Code 6 is folded into 40, while 14 and 36 fall back to 10. The other codes are stored as they
// come.
INSTANTIATE_TEST_SUITE_P(Languages, FirstLaunchLanguage,
                         ::testing::Values(LanguageCase{6, 40},     // plain Chinese
                                           LanguageCase{14, 10},    // French
                                           LanguageCase{34, 34},    // Spanish
                                           LanguageCase{23, 23},    // Korean
                                           LanguageCase{22, 22},    // Japanese
                                           LanguageCase{41, 41},    // Traditional Chinese
                                           LanguageCase{40, 40},    // Simplified Chinese
                                           LanguageCase{10, 10},    // English
                                           LanguageCase{36, 10}));  // Thai

TEST_F(ManagerTest, SecondLaunchKeepsStoredSettings) {
    Prefs::setString("privateKey", "first-device");
    Prefs::setInt("Launguage", 22);
    Prefs::setInt("music", 0);
    Prefs::setInt("effect", 0);
    Prefs::setInt("tip", 0);
    // The device now reports another identifier and language, so a start-up that applied
    // first-launch values again would show up as "other-id" or 10 instead of "first-device" and
    // 22.
    doubles_.device.id = "other-id";
    doubles_.device.language = 10;
    GameManager& gm = launch();
    EXPECT_EQ(gm.Launguage, 22);
    EXPECT_EQ(Prefs::getString("privateKey"), "first-device");
    EXPECT_EQ(Prefs::getInt("music"), 0);
    EXPECT_EQ(Prefs::getInt("tip"), 0);
}

// The mute flags are the inverse of the settings: music 0 with effect 1 expects the music muted
// and the effects audible.
struct ReadPreferencesCase {
    int music;
    int effect;
    int language;
    bool musicMuted;
    bool effectsMuted;
};

class ReadPreferencesAgain : public ManagerTest,
                             public ::testing::WithParamInterface<ReadPreferencesCase> {};

// A later reading of the preferences (not the real start-up) makes no new sources, yet applies
// the stored sound settings to the sources there and rebuilds the translation.
TEST_P(ReadPreferencesAgain, AppliesTheStoredSettingsToTheSourcesThere) {
    Prefs::setString("privateKey", "x");
    Prefs::setInt("Launguage", 23);
    Prefs::setInt("music", 1);
    Prefs::setInt("effect", 1);
    GameManager& gm = launch();
    ASSERT_EQ(gm.EffectAudios.size(), 16u);
    ASSERT_TRUE(gm.BgAudio);
    // Kept to compare identity afterwards. Sixteen newly made sources would still pass the size
    // check but not the pointer checks.
    const auto music = gm.BgAudio;
    const auto first = gm.EffectAudios.front();
    // The lookup key is itself the Korean text, so language 23 gives the key back and another
    // language gives something else. That difference shows below whether the translation was
    // rebuilt.
    ASSERT_EQ(gm.getString("시스템"), "시스템");

    Prefs::setInt("music", GetParam().music);
    Prefs::setInt("effect", GetParam().effect);
    Prefs::setInt("Launguage", GetParam().language);
    gm.getInitValue(0);

    EXPECT_EQ(gm.Launguage, GetParam().language);
    EXPECT_EQ(gm.EffectAudios.size(), 16u);
    EXPECT_EQ(gm.BgAudio.get(), music.get());
    EXPECT_EQ(gm.EffectAudios.front().get(), first.get());
    EXPECT_EQ(gm.BgAudio->mute, GetParam().musicMuted);
    for (auto& source : gm.EffectAudios) EXPECT_EQ(source->mute, GetParam().effectsMuted);
    if (GetParam().language == 23) {
        EXPECT_EQ(gm.getString("시스템"), "시스템");
    } else {
        EXPECT_NE(gm.getString("시스템"), "시스템");
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, ReadPreferencesAgain,
                         ::testing::Values(ReadPreferencesCase{0, 1, 10, true, false},
                                           ReadPreferencesCase{1, 0, 23, false, true},
                                           ReadPreferencesCase{0, 0, 22, true, true},
                                           ReadPreferencesCase{1, 1, 10, false, false}));

TEST_F(ManagerTest, ReadingThePreferencesAgainReadsTheTablesAfreshWithoutAnAlert) {
    Prefs::setString("privateKey", "x");
    GameManager& gm = launch();
    const std::size_t robots = gm.RobotExcels.size(), pilots = gm.PilotExcels.size();
    ASSERT_GT(robots, 0u);
    // The key order is compared as well as the size, so a second reading may neither append rows
    // nor shuffle them.
    const std::vector<std::string> order = gm.RobotExcels.keys();
    engine::LogCapture logs;
    gm.getInitValue(0);
    // Gives an alert raised by the reading a step to appear among the roots.
    world().step();
    EXPECT_EQ(logs.count("rules tables failed"), 0);
    for (engine::GameObject* root : engine::roots()) EXPECT_NE(root->name(), "AlertDialog");
    EXPECT_EQ(gm.RobotExcels.size(), robots);
    EXPECT_EQ(gm.PilotExcels.size(), pilots);
    EXPECT_EQ(gm.RobotExcels.keys(), order);
    // The product is zero as soon as one of the four tables is empty, so one check covers them
    // all.
    EXPECT_GT(gm.QuestExcels.size() * gm.EquipmentExcels.size() * gm.TreasureExcels.size() *
                  gm.DrawExcels.size(),
              0u);
}

TEST_F(ManagerTest, InstanceIsOneSurvivingObject) {
    GameManager* a = GameManager::Instance();
    GameManager* b = GameManager::Instance();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->gameObject().name(), "GameManager");
    EXPECT_TRUE(a->gameObject().survivesSceneLoad());
    EXPECT_EQ(engine::findObjectsOfType<GameManager>(true).size(), 1u);
}

TEST_F(ManagerTest, InstanceAfterQuitAndDestroyAnswersNothing) {
    GameManager& gm = launch();
    engine::Engine::instance().quit();
    EXPECT_TRUE(GameManager::isShuttingDown);
    // The order matters: quitting sets isShuttingDown first, so that Instance() answers null after
    // the destruction instead of making a new manager.
    engine::destroyImmediate(gm.gameObject());
    EXPECT_EQ(GameManager::Instance(), nullptr);
    EXPECT_TRUE(engine::findObjectsOfType<GameManager>(true).empty());
}

TEST_F(ManagerTest, ManagerFoundInTheSceneIsTakenAndNotMarkedToSurvive) {
    auto& obj = world().create("Holder");
    auto& present = obj.addComponent<GameManager>();
    // Clearing the cached pointer forces Instance() to search the scene. It takes the manager on
    // "Holder" as it is, whereas one it makes itself is marked to survive scene loads.
    GameManager::_instance = nullptr;
    EXPECT_EQ(GameManager::Instance(), &present);
    EXPECT_FALSE(obj.survivesSceneLoad());
}

TEST_F(ManagerTest, WithoutGameServicesTheDeviceIdentifierSignsInAfterTwentySeconds) {
    doubles_.device.id = "device-abc";
    GameManager& gm = launch();
    // Half a second short of the 20 s limit nothing may have been chosen or sent. The next second
    // carries the time to 20.5 s, past the limit.
    world().stepSeconds(19.5f);
    EXPECT_TRUE(gm.playerId.empty());
    EXPECT_EQ(sentCount(gm, backend::request::LoginWithCustomId), 0);
    world().stepSeconds(1.0f);
    EXPECT_EQ(gm.playerId, "device-abc");
    EXPECT_EQ(Prefs::getString("playerId"), "device-abc");
    // The identifier is set as soon as the timer ends, but BackendId comes with the sign-in
    // answer, so the test waits for the whole load.
    ASSERT_TRUE(stepUntil([&] { return gm.lobbyReady; }));
    EXPECT_EQ(gm.BackendId, backendIdOf("device-abc"));

    // Game services answering late change nothing.
    doubles_.gameServices.succeed("gs-account");
    world().step(5);
    EXPECT_EQ(gm.playerId, "device-abc");
    // Still one request: the late account neither replaces the identifier nor signs in a second
    // time.
    EXPECT_EQ(sentCount(gm, backend::request::LoginWithCustomId), 1);

    // The next launch signs in at once with the same identifier.
    engine::destroyImmediate(gm.gameObject());
    GameManager& again = launch();
    EXPECT_EQ(again.playerId, "device-abc");
    EXPECT_EQ(sentCount(again, backend::request::LoginWithCustomId), 1);
    ASSERT_TRUE(stepUntil([&] { return again.lobbyReady; }));
    EXPECT_EQ(again.BackendId, backendIdOf("device-abc"));
}

TEST_F(ManagerTest, GameServicesAccountIsTakenWhenItSignsInFirst) {
    GameManager& gm = launch();
    world().stepSeconds(3.0f);
    doubles_.gameServices.succeed("gs-account");
    world().step();
    EXPECT_EQ(gm.playerId, "gs-account");
    EXPECT_EQ(Prefs::getString("playerId"), "gs-account");
    // The 20 s timer is gone with it.
    world().stepSeconds(25.0f);
    EXPECT_EQ(gm.playerId, "gs-account");
    EXPECT_EQ(sentCount(gm, backend::request::LoginWithCustomId), 1);
}

TEST_F(ManagerTest, GameServicesFailureTakesTheDeviceIdentifierAtOnce) {
    doubles_.device.id = "device-777";
    GameManager& gm = launch();
    doubles_.gameServices.fail();
    // One step is enough: a failure does not wait for the 20 s limit.
    world().step();
    EXPECT_EQ(gm.playerId, "device-777");
}

TEST_F(ManagerTest, LoadSequenceSetsTimeDeviceKeyAndStartsTheSaveLoop) {
    GameManager& gm = launchSignedIn();
    EXPECT_EQ(gm.serverTime, clock_.now());
    ASSERT_EQ(gm.phonekey.size(), 2u);
    for (char c : gm.phonekey) EXPECT_TRUE(c >= 'A' && c <= 'Z');
    // The record holds the key as a JSON string, so the expected value is encoded before the
    // comparison.
    EXPECT_EQ(stored("tester", "phonekey"), RecordJson::writeString(gm.phonekey));
    EXPECT_TRUE(gm.isInvoking("saveTotalTime"));
    EXPECT_EQ(gm.BackendId, backendIdOf("tester"));
}

TEST_F(ManagerTest, RetriesAFailedSignInWithAGrowingDelay) {
    Prefs::setString("playerId", "tester");
    Prefs::setString("privateKey", "x");
    GameManager* gm = GameManager::Instance();
    gm->client().failRequests(backend::request::LoginWithCustomId);
    // With waits of 1, 2 and 4 s the attempts fall at about 0, 1, 3 and 7 s, which makes four
    // within 10 s. The bounds leave room for one more or one less.
    world().stepSeconds(10.0f);
    const int attempts = sentCount(*gm, backend::request::LoginWithCustomId);
    // Retries after 1, 2 and 4 s: a handful of attempts, not one per frame.
    EXPECT_GE(attempts, 3);
    EXPECT_LE(attempts, 5);
    gm->client().clearFailures();
    // Clearing the failures does not itself trigger a sign-in. The pending retry has to come
    // round, and its delay has grown by now, so the wait gets its own bound of 1600.
    ASSERT_TRUE(stepUntil([&] { return gm->lobbyReady; }, 40 * 40));
}

struct NameCase {
    const char* stored;  // "" for none
    bool hasName;
    const char* shown;
};

class DisplayName : public ManagerTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(DisplayName, IsReadWithTheDotOfShortNamesDropped) {
    // Tests the first character: an empty name means that the account gets no display name, and
    // playerName must then hold no value.
    if (*GetParam().stored) {
        ASSERT_TRUE(service().updateDisplayName(ticketOf("tester"), GetParam().stored).ok());
    }
    GameManager& gm = launchSignedIn();
    EXPECT_TRUE(gm.nameReady);
    ASSERT_EQ(gm.playerName.has_value(), GetParam().hasName);
    if (GetParam().hasName) {
        EXPECT_EQ(*gm.playerName, GetParam().shown);
    }
}

// The final dot goes only when two characters stand before it: "AB." becomes "AB", but "ABC."
// keeps its dot, as does "AB.C" with the dot inside. "가나." takes seven bytes in UTF-8 and still
// counts as short, so the length is measured in characters, not bytes.
INSTANTIATE_TEST_SUITE_P(Names, DisplayName,
                         ::testing::Values(NameCase{"", false, ""}, NameCase{"AB.", true, "AB"},
                                           NameCase{"가나.", true, "가나"},
                                           NameCase{"ABC", true, "ABC"},
                                           NameCase{"AB.C", true, "AB.C"},
                                           NameCase{"ABC.", true, "ABC."}));

TEST_F(ManagerTest, RecordsAreDecodedAndTheDefaultTowerAdded) {
    store("tester", "userData", R"({"tower":"3","gold":1234,"teamlist":["21"]})");
    store("tester", "robotList", R"({"21":{"rank":5,"have":1}})");
    GameManager& gm = launchSignedIn();
    EXPECT_EQ(gm.userData.gold, 1234);
    EXPECT_EQ(gm.userData.teamlist, std::vector<std::string>{"21"});
    ASSERT_TRUE(gm.robotList.contains("21"));
    EXPECT_EQ(gm.robotList.find("21")->second.rank, 5);
    // No tower list was stored, so it gets a single entry under the tower named in userData, here
    // "3".
    ASSERT_EQ(gm.towerList.size(), 1u);
    EXPECT_TRUE(gm.towerList.contains("3"));
}

TEST_F(ManagerTest, StoredTowerListWithoutTheTowerKeyGetsNoDefault) {
    // Only an absent list is filled with a default. A stored one is taken as it stands, even if
    // the current tower is not in it.
    store("tester", "towerList", R"({"2":{"hp":4}})");
    GameManager& gm = launchSignedIn();
    EXPECT_EQ(gm.towerList.size(), 1u);
    EXPECT_TRUE(gm.towerList.contains("2"));
    EXPECT_FALSE(gm.towerList.contains("1"));
}

TEST_F(ManagerTest, RubyBalanceIsRead) {
    ASSERT_TRUE(service().addVirtualCurrency(ticketOf("tester"), {"RB", 321, ""}).ok());
    GameManager& gm = launchSignedIn();
    EXPECT_EQ(gm.RB, 321);
}

TEST_F(ManagerTest, SevenFriendsAreTrimmedToFive) {
    // The service keeps a list at five; a longer one comes from a store written before it did,
    // made here by writing the last two links straight into the store file.
    static backend::testing::TempDir dir;
    const std::string path = dir.file("backend.sqlite");
    backend::ServiceOptions options;
    options.databasePath = path;
    options.seedDirectory = engine::Resources::root() + "/backend";
    options.clock = clock_.clock();
    // The assignment destroys the previous service, so the manager class must be given the new
    // pointer before anything launches.
    service_ = std::make_unique<backend::Service>(options);
    GameManager::useBackend(service_.get());
    std::vector<backend::NewPlayer> players;
    for (int i = 0; i < 7; ++i) {
        backend::NewPlayer p;
        p.customId = "friend" + std::to_string(i);
        p.displayName = "Friend" + std::to_string(i);
        players.push_back(p);
    }
    auto ids = service().createPlayers(players);
    ASSERT_TRUE(ids.ok());
    const std::string me = ticketOf("tester");
    // The first five links go through the service, which accepts that many. Numbers 5 and 6 are
    // inserted below, past its limit.
    for (std::size_t i = 0; i < 5; ++i) {
        backend::AddFriendRequest req;
        req.friendPlayerId = ids.value()[i];
        ASSERT_TRUE(service().addFriend(me, req).ok());
    }
    {
        // The inner block closes this second connection before the service reads the list and the
        // manager starts.
        auto raw = backend::sql::openSqlite(path, 5000);
        for (std::size_t i = 5; i < 7; ++i) {
            // Parameters are numbered from 1: first the owner, then the friend. Only the direction
            // from the owner to the friend is written.
            raw->query("INSERT INTO friends (owner_id, friend_id) VALUES (?, ?)")
                .bind(1, backendIdOf("tester"))
                .bind(2, ids.value()[i])
                .run();
        }
    }
    // Makes sure the service really hands out seven, otherwise the trimming below would have
    // nothing to do.
    ASSERT_EQ(service().getFriends(me, {}).value().friends.size(), 7u);
    GameManager& gm = launchSignedIn();
    // Leaves a few steps for the removals to reach the service before its list is read again.
    world().step(5);
    ASSERT_EQ(gm.Friends.size(), static_cast<std::size_t>(FriendsAdd::maxFriendsNum));
    // The five oldest links stay, in their order. The two beyond the limit are removed with one
    // request each, both from the local list and in the service.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(gm.Friends[i].friendPlayerId, ids.value()[i]);
    EXPECT_EQ(gm.Friends[0].titleDisplayName.value_or(""), "Friend0");
    auto left = service().getFriends(me, {});
    ASSERT_TRUE(left.ok());
    EXPECT_EQ(left.value().friends.size(), 5u);
    EXPECT_EQ(sentCount(gm, backend::request::RemoveFriend), 2);
}

TEST_F(ManagerTest, RecordThatDoesNotDecodeIsNeverOverwritten) {
    // A text where gold expects a number makes this record fail to decode, and that stops the load
    // before lobbyReady.
    store("tester", "userData", R"({"gold":"lots"})");
    store("tester", "robotList", R"({"21":{"rank":5}})");
    Prefs::setString("playerId", "tester");
    Prefs::setString("privateKey", "x");
    GameManager* gm = GameManager::Instance();
    world().stepSeconds(2.0f);
    EXPECT_FALSE(gm->lobbyReady);
    // A writer saving defaults anyway: neither the failed key nor the skipped ones are written.
    gm->saveUserDataToServer({{"userData", RecordJson::write(gm->userData)},
                              {"robotList", "{}"},
                              {"lobbyData", RecordJson::write(gm->lobbyData)}});
    gm->saveAllUserDataToServer();
    // Long enough for a regular flush as well, so the block must hold for the save loop and not
    // just for the direct call.
    world().stepSeconds(6.0f);
    EXPECT_EQ(stored("tester", "userData"), R"({"gold":"lots"})");
    EXPECT_EQ(stored("tester", "robotList"), R"({"21":{"rank":5}})");
    // "lobbyData" decoded (absent) before the failure: it may be written.
    EXPECT_EQ(stored("tester", "lobbyData"), RecordJson::write(gm->lobbyData));
}

TEST_F(ManagerTest, TablesAndTranslationAreReadAtStartUp) {
    Prefs::setString("privateKey", "x");
    Prefs::setInt("Launguage", 10);
    GameManager& gm = launch();
    EXPECT_FALSE(gm.RobotExcels.empty());
    EXPECT_FALSE(gm.PilotExcels.empty());
    EXPECT_FALSE(gm.QuestExcels.empty());
    EXPECT_FALSE(gm.TreasureExcels.empty());
    EXPECT_FALSE(gm.DrawExcels.empty());
    EXPECT_FALSE(gm.EquipmentExcels.empty());
    EXPECT_FALSE(gm.launguageList.empty());
    // Equal sizes show that no row of the list was lost when the lookup was built from it.
    EXPECT_EQ(gm.launguage.size(), gm.launguageList.size());
    EXPECT_NE(gm.getString("시스템"), "시스템");
    // A text without an entry comes back unchanged, so callers can pass it on without checking.
    EXPECT_EQ(gm.getString("이 문장은 표에 없습니다"), "이 문장은 표에 없습니다");
}

}  // namespace

namespace {

// A resource folder whose robot table has a broken row.
class BrokenTables : public ManagerTest {
  protected:
    void SetUp() override {
        // The resource root is global. It is remembered here and put back in TearDown before the
        // folder is deleted, so later tests read the real tables.
        previous_ = engine::Resources::root();
        // The process id keeps test processes running side by side out of each other's folder.
        dir_ = std::filesystem::temp_directory_path() / ("rb-broken-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "XmlData");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the root is switched to it.
        std::ofstream(dir_ / "XmlData" / "robot.xml")
            << R"(<robot><t index="1" hp="many"/></robot>)";
        engine::Resources::setRoot(dir_.string());
    }
    void TearDown() override {
        engine::Resources::setRoot(previous_);
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // TearDown.
        std::filesystem::remove_all(dir_, ec);
    }
    std::string previous_;
    std::filesystem::path dir_;
};

TEST_F(BrokenTables, StoredPlayerIdIsStillTakenAndSignsInAtOnce) {
    Prefs::setString("privateKey", "device");
    Prefs::setInt("Launguage", 23);
    Prefs::setString("playerId", "tester");
    GameManager& gm = launch();
    // One bad value, "many" for hp, leaves the robot table empty. Start-up still goes on to the
    // identifier and the sign-in.
    EXPECT_TRUE(gm.RobotExcels.empty());
    EXPECT_EQ(gm.playerId, "tester");
    EXPECT_EQ(sentCount(gm, backend::request::LoginWithCustomId), 1);
    // The failed row is reported.
    engine::GameObject* alert = engine::findRoot("AlertDialog");
    ASSERT_NE(alert, nullptr);
    auto* label = alert->find("Child/text")->getComponent<engine::UILabel>();
    // The alert names the file that failed, not the row.
    EXPECT_EQ(label->text(), "Error : robot.xml");
}

}  // namespace

namespace {

TEST_F(ManagerTest, OwnStoreLivesInTheDataDirectoryAndKeepsTheAccount) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("rb-data-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Without a shared service the manager opens its own store, in the data directory set next.
    GameManager::useBackend(nullptr);
    GameManager::setDataDirectory(dir.string());
    Prefs::setString("privateKey", "device");
    Prefs::setInt("Launguage", 23);
    Prefs::setString("playerId", "keeper");
    {
        GameManager& gm = launch();
        ASSERT_TRUE(stepUntil([&] { return gm.lobbyReady; }));
        EXPECT_EQ(gm.client().tagPrefix(), "title." + gm.settings().titleId + ".");
        gm.saveUserDataToServer({{"userData", R"({"gold":77})"}});
        // Sends the pending entry now instead of waiting for the save loop. The steps after it let
        // the write finish before the manager is destroyed.
        gm.saveAllUserDataToServer();
        world().step(6);
        engine::destroyImmediate(gm.gameObject());
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "backend.sqlite"));
    GameManager& again = launch();
    ASSERT_TRUE(stepUntil([&] { return again.lobbyReady; }));
    // The value can only have come from the file, because the manager that saved it is gone.
    EXPECT_EQ(again.userData.gold, 77);
    // Destroyed before the folder is removed, since this manager works on the database inside it.
    // The data directory is a static setting, so it is cleared as well and does not carry over
    // into later tests.
    engine::destroyImmediate(again.gameObject());
    GameManager::setDataDirectory("");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace

namespace {

TEST_F(ManagerTest, GameServicesSignedInBeforeTheManagerStartedIsTaken) {
    // Set directly, without the succeed() call the other tests use, so the manager has to ask for
    // the state at start-up rather than wait for an answer.
    doubles_.gameServices.signedIn = true;
    doubles_.gameServices.account = "early-account";
    GameManager& gm = launch();
    EXPECT_EQ(gm.playerId, "early-account");
    EXPECT_EQ(sentCount(gm, backend::request::LoginWithCustomId), 1);
}

}  // namespace
