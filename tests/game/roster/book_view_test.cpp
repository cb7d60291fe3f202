/*
 * Checks the robot and pilot book and the popup that shows another player's roster by reading the
 * nodes they build. The book cases put records into gm_, open the popup and compare its grid
 * entries with the game tables. The other-player cases store records under a second account on the
 * backend, open the popup with that account's id and step the world so that the answers arrive
 * before anything is read. Nodes are reached mostly through roster_paths, and one case for each
 * popup looks those paths up, so a renamed node shows there by its path.
 */
#include <gtest/gtest.h>

#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "game/core/data/record_json.h"
#include "game/roster/dogam_popup.h"
#include "game/roster/roster_paths.h"
#include "game/roster/user_char_popup.h"
#include "roster_fixture.h"

namespace {

namespace paths = roster_paths;

// Names come in child order, so comparing the result with a list also checks the order of the
// entries.
std::vector<std::string> names(engine::UIGrid& grid) {
    std::vector<std::string> out;
    for (engine::GameObject* c : grid.gameObject().children()) out.push_back(c->name());
    return out;
}

std::string sprite(engine::GameObject& root, std::string_view path) {
    engine::GameObject* o = root.find(path);
    auto* s = o ? o->getComponent<engine::UISprite>() : nullptr;
    return s ? s->spriteName() : "<none>";
}

// Counts the star nodes whose own flag is on. activeSelf does not look at the parents, so the
// count holds even under a hidden panel. The entry must have a "star" child.
int starsShown(engine::GameObject& entry) {
    int n = 0;
    for (engine::GameObject* c : entry.find("star")->children()) n += c->activeSelf() ? 1 : 0;
    return n;
}

}  // namespace

class BookTest : public RosterTest {};

TEST_F(BookTest, EveryTableRowIsListedAndOnlyOwnedKeysAreUnlocked) {
    own("11", 4, 3).have = 5;  // copies and transcendence change nothing in the book
    gm_->pilotList.insert_or_assign("5", PilotData{3, 0, 0, 0, 0, 0});
    auto& book = open<DogamPopup>(DogamPopup::kTemplate, DogamPopup::kName);
    // The expected names are built by walking the tables, so the grids must hold one entry per
    // row, in table order, whether the row is owned or not. Robot entries are named by the row's
    // index and pilot entries by the row's name.
    std::vector<std::string> robots, pilots;
    for (const auto& [k, row] : gm_->RobotExcels)
        robots.push_back(paths::bookRobotEntry(row.index));
    for (const auto& [k, row] : gm_->PilotExcels) pilots.push_back(paths::bookPilotEntry(row.name));
    EXPECT_EQ(names(*book.robotSelectgrid), robots);
    EXPECT_EQ(names(*book.pilotSelectgrid), pilots);
    for (engine::GameObject* e : book.robotSelectgrid->gameObject().children()) {
        // An entry's name is a fixed prefix followed by the key, so cutting the prefix gives back
        // the key for the table lookups below.
        const std::string key = e->name().substr(paths::kBookRobot.view().size());
        EXPECT_EQ(e->find(paths::kLock)->activeSelf(), key != "11") << key;
        // The stars are compared with the rank in the table, not with the rank in the player's
        // record.
        EXPECT_EQ(starsShown(*e), gm_->RobotExcels.get(key)->rank) << key;
        EXPECT_EQ(sprite(*e, paths::kImage), "robot" + key);
        EXPECT_EQ(text(*e, paths::kDes), gm_->getString(gm_->RobotExcels.get(key)->title));
    }
    for (engine::GameObject* e : book.pilotSelectgrid->gameObject().children()) {
        const std::string key = e->name().substr(paths::kBookPilot.view().size());
        EXPECT_EQ(e->find(paths::kLock)->activeSelf(), key != "5") << key;
        EXPECT_EQ(starsShown(*e), gm_->PilotExcels.get(key)->rank) << key;
    }

    // Reopened, the book follows the current records.
    engine::destroy(book.gameObject());
    own("21");
    world().step();
    auto& again = open<DogamPopup>(DogamPopup::kTemplate, DogamPopup::kName);
    EXPECT_FALSE(again.robotSelectgrid->gameObject()
                     .find(paths::bookRobotEntry("21") / paths::kLock)
                     ->activeSelf());
    // "7" is owned in neither round, so it shows that reopening unlocks just what was added and
    // not the whole grid.
    EXPECT_TRUE(again.robotSelectgrid->gameObject()
                    .find(paths::bookRobotEntry("7") / paths::kLock)
                    ->activeSelf());
}

// The paths the controller and the cases take through the book and its entries, each as the
// builder makes it.
TEST_F(BookTest, EveryPathOfTheBookTableFindsItsNode) {
    auto& book = open<DogamPopup>(DogamPopup::kTemplate, DogamPopup::kName);
    engine::GameObject& root = book.gameObject();
    const std::string screen[] = {
        paths::kChild / paths::kTitle,
        paths::kChild / paths::kRobotTitle,
        paths::kChild / paths::kPilotTitle,
        paths::kChild / paths::kCloseBtn,
    };
    for (const std::string& path : screen) EXPECT_NE(root.find(path), nullptr) << path;
    // Finding some node is not enough here: the path must lead to the same object that the popup's
    // grid member refers to.
    EXPECT_EQ(root.find(paths::kBookRobotsPath), &book.robotSelectgrid->gameObject());
    EXPECT_EQ(root.find(paths::kBookPilotsPath), &book.pilotSelectgrid->gameObject());
    // The first row of each table stands for its kind. The paths inside an entry are the same for
    // robots and pilots, so one list serves both.
    const std::string entries[] = {
        paths::kBookRobotsPath / paths::bookRobotEntry(gm_->RobotExcels.begin()->second.index),
        paths::kBookPilotsPath / paths::bookPilotEntry(gm_->PilotExcels.begin()->second.name),
    };
    const std::string inEntry[] = {paths::kBg, paths::kImage, paths::kLock / paths::kIcon,
                                   paths::kDes};
    for (const std::string& entry : entries) {
        engine::GameObject* e = root.find(entry);
        // This one is an ASSERT because the loop below dereferences the entry; the other lookups
        // use EXPECT so that one run reports each missing path.
        ASSERT_NE(e, nullptr) << entry;
        for (const std::string& path : inEntry) EXPECT_NE(e->find(path), nullptr) << path;
    }
}

class OtherViewTest : public RosterTest {
  protected:
    // Another account on the same backend with these stored records (public, as the game
    // writes them); answers its account id.
    std::string seed(const std::string& customId, std::map<std::string, std::string> records) {
        auto login = service().loginWithCustomId(customId, true);
        EXPECT_TRUE(login.ok());
        backend::UpdateUserDataRequest req;
        req.data = std::move(records);
        req.permission = backend::Permission::Public;
        // The write uses the ticket of the login just made, so the records land in that account
        // and not in the one the game plays with.
        EXPECT_TRUE(service().updateUserData(login->sessionTicket, req).ok());
        return login->playerId;
    }
    UserCharPopup& view(const std::string& id, const std::string& name) {
        auto& v = open<UserCharPopup>(UserCharPopup::kTemplate, UserCharPopup::kName);
        v.setPlayerData(id, name);
        // The records arrive as answers to requests, so the view is filled during these steps;
        // reading its nodes right after setPlayerData would be too early.
        world().step(4);
        return v;
    }
};

TEST_F(OtherViewTest, ShowsTheOtherPlayersTeamPilotsDateAndPowerFromTheirRecords) {
    RobotMap robots;
    RobotData r21;
    r21.rank = 5;
    r21.over = 1;
    r21.pilot = 3;
    r21.hp = 4;
    robots.insert_or_assign("21", r21);
    RobotData r7;
    // "7" keeps the default record. It is the contrast to "21": no pilot mark, an "empty" pilot
    // image and transcendence 0.
    robots.insert_or_assign("7", r7);
    PilotMap pilots;
    // The 2 in this record comes back below as the transcendence in the pilot panel, and the 1 as
    // the hp level.
    pilots.insert_or_assign("3", PilotData{5, 0, 2, 1, 0, 0});
    pilots.insert_or_assign("5", PilotData{3, 0, 0, 0, 0, 0});
    UserData user;
    // "99" has no robot record: left out of the list and the sum.
    user.teamlist = {"21", "99", "7"};
    LobbyData lobby;
    lobby.lastCheckInTime = 63'900'000'000;  // 2025-12-05 on the tick scale
    const std::string id = seed("other", {{"userData", RecordJson::write(user)},
                                          {"robotList", RecordJson::writeMap(robots)},
                                          {"pilotList", RecordJson::writeMap(pilots)},
                                          {"lobbyData", RecordJson::write(lobby)}});
    // The player's own records must play no part.
    own("21", 4);
    // With no pilots of the player's own left, the pilots listed below can come only from the
    // fetched records.
    gm_->pilotList.clear();

    UserCharPopup& v = view(id, "[ff0000]Eve[-]");
    // The list follows the order of the team, "21" before "7", and closes the gap left by "99".
    EXPECT_EQ(names(*v.robotgrid), (std::vector<std::string>{"robot_21", "robot_7"}));
    EXPECT_TRUE(v.robotgrid->gameObject()
                    .find(paths::teamRobotEntry("21") / paths::kPilotMark)
                    ->activeSelf());
    EXPECT_FALSE(v.robotgrid->gameObject()
                     .find(paths::teamRobotEntry("7") / paths::kPilotMark)
                     ->activeSelf());
    EXPECT_EQ(starsShown(*v.robotgrid->gameObject().find(paths::teamRobotEntry("21"))), 5);
    // The pilot grid lists the pilots owned, not just those in use: "5" appears although neither
    // robot names it.
    EXPECT_EQ(names(*v.pilotgrid), (std::vector<std::string>{"pilot3", "pilot5"}));
    // The stored time is in seconds, so it is multiplied up to ticks before it is formatted as a
    // date.
    EXPECT_EQ(v.timetext->text(),
              engine::format("{0:yyyy-MM-dd}",
                             engine::DateTicks{lobby.lastCheckInTime * backend::kTicksPerSecond}));
    // The seeded account has no records of parts or artefacts, so the expected power is computed
    // with empty maps. Using the player's own would give a sum that belongs to nobody.
    const InvenMap noParts;
    const TreasureMap noArtefacts;
    int power = 0;
    for (const char* k : {"21", "7"})
        power +=
            RobotUpgradePopup::GetTotalStat(user, k, *robots.get(k), noParts, noArtefacts, pilots);
    // Guards the comparison below: if both sides were 0, a view that never computed the power
    // would pass too.
    ASSERT_GT(power, 0);
    EXPECT_EQ(v.totalstat->text(), "팀전투력 : " + std::to_string(power));
    // The name is shown as written, tags and all.
    EXPECT_EQ(v.NameText->text(), "[ff0000]Eve[-]");
    // With encoding off the label does not read the brackets as colour tags, so the plain text
    // still equals the raw name. A name chosen by another player thus cannot restyle the label.
    EXPECT_FALSE(v.NameText->supportEncoding());
    EXPECT_EQ(v.NameText->plainText(), "[ff0000]Eve[-]");

    // A robot tap opens its panel from the other player's records.
    tap(v.gameObject(), paths::kRobotGridPath / paths::teamRobotEntry("21"));
    ASSERT_TRUE(v.RobotDetail->activeSelf());
    // These values trace back to r21: over 1, pilot 3 shown as "p3", and hp 4 shown as "lv 4".
    EXPECT_EQ(text(*v.robotT, paths::kHave / paths::kOverText), "초월 : 1");
    EXPECT_EQ(sprite(*v.pilotT, paths::kImage), "p3");
    EXPECT_EQ(text(v.upgradegrid->gameObject(), paths::kHpRow / paths::kLevel), "lv 4");
    tap(v.gameObject(), paths::kRobotDetail / paths::kChild / paths::kCloseBtn);
    EXPECT_FALSE(v.RobotDetail->activeSelf());
    // The same panel is used again for a robot without a pilot, so the image must change to
    // "empty" and not keep "p3" from the robot before.
    tap(v.gameObject(), paths::kRobotGridPath / paths::teamRobotEntry("7"));
    EXPECT_EQ(sprite(*v.pilotT, paths::kImage), "empty");
    EXPECT_EQ(text(*v.robotT, paths::kHave / paths::kOverText), "초월 : 0");
    // A key that is not among the other player's robots only shows the panel as it was.
    engine::GameObject& fake =
        engine::GameObject::create(paths::teamRobotEntry("50"), &v.gameObject());
    v.robotClick(fake);
    EXPECT_TRUE(v.RobotDetail->activeSelf());
    // Still the text of "7", the last robot shown: the unknown key changed nothing in the panel.
    EXPECT_EQ(text(*v.robotT, paths::kHave / paths::kOverText), "초월 : 0");
    v.closeRobotDetail(fake);

    // A pilot tap opens the pilot panel: transcendence 2 gives a cap of 40.
    tap(v.gameObject(), paths::kPilotGridPath / paths::pilotEntry("3"));
    ASSERT_TRUE(v.PilotDetail->activeSelf());
    EXPECT_EQ(text(*v.pilotT2, paths::kHave / paths::kOverText), "초월 : 2");
    EXPECT_EQ(text(v.upgradegrid2->gameObject(), paths::kHpRow / paths::kLevel), "lv 1");
    // Nothing of the other player's was written anywhere.
    EXPECT_EQ(gm_->AllSaveData.count("robotList"), 0u);
    // The one robot is the player's own "21". Had the fetched map been merged in, "7" would make
    // it two.
    EXPECT_EQ(gm_->robotList.size(), 1u);
}

TEST_F(OtherViewTest, APlayerWithMissingRecordsShowsWhatThereIsWithoutACrash) {
    PilotMap pilots;
    pilots.insert_or_assign("5", PilotData{3, 0, 0, 0, 0, 0});
    const std::string onlyPilots =
        seed("pilotsOnly", {{"pilotList", RecordJson::writeMap(pilots)}});
    UserCharPopup& v = view(onlyPilots, "Kim");
    EXPECT_TRUE(names(*v.robotgrid).empty());
    EXPECT_EQ(names(*v.pilotgrid), (std::vector<std::string>{"pilot5"}));
    // Without "lobbyData" the date stays blank instead of showing a date made from a zero time.
    EXPECT_EQ(v.timetext->text(), "");
    EXPECT_EQ(v.totalstat->text(), "팀전투력 : 0");

    // A team naming robots with no "robotList" at all, and a damaged pilot map.
    UserData user;
    user.teamlist = {"21", "7"};
    // The pilot text is not valid JSON and must count as an empty map. The team is readable, but
    // both its keys lack a robot record, so they drop out just as "99" does above.
    const std::string broken =
        seed("broken", {{"userData", RecordJson::write(user)}, {"pilotList", "{not json"}});
    UserCharPopup& w = view(broken, "Lee");
    EXPECT_TRUE(names(*w.robotgrid).empty());
    EXPECT_TRUE(names(*w.pilotgrid).empty());
    EXPECT_EQ(w.totalstat->text(), "팀전투력 : 0");

    // An answer arriving after the view closed is dropped.
    auto& late = open<UserCharPopup>(UserCharPopup::kTemplate, UserCharPopup::kName);
    late.setPlayerData(onlyPilots, "Kim");
    // The view goes away before the first step, so the answers to its request find no popup.
    // Stepping afterwards must not touch the destroyed object; there is no value to compare, and
    // getting to the end is the test.
    engine::destroy(late.gameObject());
    world().step(4);
    SUCCEED();
}

// The paths the controller and the cases take through the view and its panels, each as the
// builder makes it.
TEST_F(OtherViewTest, EveryPathOfTheOtherViewTableFindsItsNode) {
    RobotMap robots;
    RobotData r21;
    r21.rank = 5;
    r21.pilot = 3;
    robots.insert_or_assign("21", r21);
    PilotMap pilots;
    pilots.insert_or_assign("3", PilotData{5, 0, 2, 1, 0, 0});
    UserData user;
    // One robot with a pilot is enough to build a team entry and a pilot entry, so the grid paths
    // below have something to find.
    user.teamlist = {"21"};
    const std::string id = seed("other", {{"userData", RecordJson::write(user)},
                                          {"robotList", RecordJson::writeMap(robots)},
                                          {"pilotList", RecordJson::writeMap(pilots)}});
    UserCharPopup& v = view(id, "Eve");
    engine::GameObject& root = v.gameObject();
    const std::string screen[] = {
        paths::kChild / paths::kName,
        paths::kChild / paths::kTime,
        paths::kChild / paths::kTotalStat,
        paths::kChild / paths::kRobotTitle,
        paths::kChild / paths::kPilotTitle,
        paths::kRobotGridPath / paths::teamRobotEntry("21") / paths::kBg,
        paths::kRobotGridPath / paths::teamRobotEntry("21") / paths::kImage,
        paths::kRobotGridPath / paths::teamRobotEntry("21") / paths::kPilotMark / paths::kText,
        paths::kPilotGridPath / paths::pilotEntry("3") / paths::kBg,
        paths::kPilotGridPath / paths::pilotEntry("3") / paths::kImage,
        paths::kRobotDetail / paths::kChild / paths::kBg,
        paths::kRobotDetail / paths::kChild / paths::kCloseBtn,
        paths::kRobotDetail / paths::kChild / paths::kRobot / paths::kName,
        paths::kRobotDetail / paths::kChild / paths::kRobot / paths::kJob,
        paths::kRobotDetail / paths::kChild / paths::kRobot / paths::kSkeleton,
        paths::kRobotDetail / paths::kChild / paths::kRobot / paths::kHave / paths::kImage,
        paths::kRobotDetail / paths::kChild / paths::kRobot / paths::kHave / paths::kOverText,
        paths::kRobotDetail / paths::kChild / paths::kPilot / paths::kImage,
        paths::kRobotDetail / paths::kChild / paths::kPilot / paths::kEmpty,
        paths::kPilotDetail / paths::kChild / paths::kCloseBtn,
        paths::kPilotDetail / paths::kChild / paths::kPilot / paths::kTitle / paths::kName,
        paths::kPilotDetail / paths::kChild / paths::kPilot / paths::kSkeleton,
        paths::kPilotDetail / paths::kChild / paths::kPilot / paths::kHave / paths::kImage,
        paths::kPilotDetail / paths::kChild / paths::kPilot / paths::kHave / paths::kOverText,
    };
    // Nothing is tapped in this case, so the nodes of both detail panels must exist, and be found,
    // before a panel is first opened.
    for (const std::string& path : screen) EXPECT_NE(root.find(path), nullptr) << path;
    EXPECT_EQ(root.find(paths::kRobotGridPath), &v.robotgrid->gameObject());
    EXPECT_EQ(root.find(paths::kPilotGridPath), &v.pilotgrid->gameObject());
    EXPECT_EQ(root.find(paths::kRobotDetail), v.RobotDetail.get());
    EXPECT_EQ(root.find(paths::kPilotDetail), v.PilotDetail.get());
    // Each name here is a row under the description node, and the row must hold a number label of
    // its own.
    const std::string robotDes[] = {paths::kMoveSpeed,     paths::kCritical,   paths::kAttackSpeed,
                                    paths::kCriticalPower, paths::kPierce,     paths::kRange,
                                    paths::kSkillRange,    paths::kSkillSpeed, paths::kSkillDes};
    for (const std::string& row : robotDes)
        EXPECT_NE(root.find(paths::kRobotDetail / paths::kChild / paths::kDes / row / paths::kNum),
                  nullptr)
            << row;
    const std::string pilotDes[] = {
        paths::kBombPwr,   paths::kBombNum,         paths::kBombSpd,   paths::kShieldDuration,
        paths::kShieldSpd, paths::kBoosterDuration, paths::kBoosterSpd};
    for (const std::string& row : pilotDes)
        EXPECT_NE(root.find(paths::kPilotDetail / paths::kChild / paths::kDes / row / paths::kNum),
                  nullptr)
            << row;
    // Both panels share the layout of the upgrade rows, so they run through one loop. `panel` is a
    // plain std::string, for which the standard library has no `/`; wrapping it in JoinedPath
    // starts a path that the other parts can join.
    for (const auto& panel : {std::string(paths::kRobotDetail), std::string(paths::kPilotDetail)})
        for (std::string_view row : paths::kUpgradeRows)
            for (const std::string& part :
                 {std::string(paths::kLevel), std::string(paths::kDes), std::string(paths::kHp)})
                EXPECT_NE(
                    root.find(JoinedPath{panel} / paths::kChild / paths::kUpgrade / row / part),
                    nullptr)
                    << panel << " " << row << "/" << part;
    // The four part slots are looked up in the robot panel alone; each needs an image, a
    // foreground and a level node.
    for (const char* slot : {"engine", "battery", "cpu", "metal"})
        for (const std::string& part :
             {std::string(paths::kImage), std::string(paths::kFg), std::string(paths::kLevel)})
            EXPECT_NE(root.find(paths::kRobotDetail / paths::kChild / paths::kWears / slot / part),
                      nullptr)
                << slot << "/" << part;
}
