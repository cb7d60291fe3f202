// Every scrolling list of the roster screens, filled past its window: dragged by a finger, its
// last entry comes into reach and a tap on it acts.
#include <gtest/gtest.h>
#include <functional>

#include "game/core/testing/scroll_reach.h"
#include "game/roster/dogam_popup.h"
#include "game/roster/pilot_popup.h"
#include "game/roster/robot_upgrade_popup.h"
#include "game/roster/roster_paths.h"
#include "roster_fixture.h"

namespace {

// Stocks the player with more robots and pilots than a list window shows, so that reaching the
// last entry takes real scrolling.
class RosterListScroll : public RosterTest {
  protected:
    // Fifteen robots (the leader first in the team) and fifteen pilots.
    void ownMany() {
        for (int k = 1; k <= 15; ++k) own(std::to_string(k), 3);
        team({"1"});
        // The pilots are written anew on each call, so a record changed by an earlier case starts
        // over.
        for (int k = 1; k <= 15; ++k)
            gm_->pilotList.insert_or_assign(std::to_string(k), PilotData{3});
    }
    // Needs at least one child, since back() of an empty list is undefined; run() checks the count
    // before calling it.
    static engine::GameObject& last(engine::GameObject& grid) { return *grid.children().back(); }
};

// One list to be scrolled. The callbacks take the base fixture because the class with the screen
// helpers is declared further down; the lambdas cast to it, which holds because run() passes
// itself.
struct ListCase {
    const char* name;
    // Opens the screen and answers the list's grid.
    std::function<engine::GameObject&(RosterListScroll&)> open;
    // What the tap on the last entry must have done.
    std::function<void(RosterListScroll&, engine::GameObject& entry)> check;
    // False for a list whose entries do not react: the last one must still scroll into reach, but
    // the tap must have no taker.
    bool takesTaps = true;
};

// Public doors to the fixture for the case lambdas. They work through a reference to it, and
// protected members cannot be reached that way from the test's own class.
class RosterListCases : public RosterListScroll {
  public:
    template <class S>
    S& screen(const char* path, const char* name) {
        return open<S>(path, name);
    }
    void run(const ListCase& c) {
        ownMany();
        engine::GameObject& grid = c.open(*this);
        // A failed ASSERT leaves run() alone, so the caller still closes the screens and goes on
        // to the next list.
        ASSERT_GT(grid.children().size(), 10u) << c.name;
        engine::GameObject& entry = last(grid);
        const ScrollReach r = scrollToAndTap(world(), entry);
        // An entry visible from the start would pass without any scrolling and prove nothing.
        EXPECT_TRUE(r.hiddenAtFirst) << c.name << ": the list fits its window";
        EXPECT_TRUE(r.reached) << c.name << ": " << r.why;
        EXPECT_EQ(r.tapped, c.takesTaps) << c.name;
        // The check looks at what the tap did, so it is skipped for an entry that was not reached
        // and for lists with an empty function.
        if (r.reached && c.check) c.check(*this, entry);
    }
    engine::testing::World& w() { return world(); }
    PilotPopup* pilotScreen() { return component<PilotPopup>(PilotPopup::kName); }
    RobotUpgradePopup* robotScreen() {
        return component<RobotUpgradePopup>(RobotUpgradePopup::kName);
    }

    // The robot and pilot screens are opened twice under the same names, so an earlier one left
    // standing could be the one that component() finds. The lobby stays.
    void closeScreens() {
        // A copy: each destroy takes the object out of the camera's children at once.
        const std::vector<engine::GameObject*> shown = camera_->children();
        for (engine::GameObject* o : shown)
            if (o->name() != "LobbyScene") engine::destroy(*o);
        w().step(2);
    }

  private:
    template <class S>
    S* component(const char* name) {
        // Null both for a screen that is not there and for one without the component, which the
        // checks catch with ASSERT_NE before using it.
        engine::GameObject* o = child(name);
        return o ? o->getComponent<S>() : nullptr;
    }
};

TEST_F(RosterListCases, EveryListScrollsToItsLastEntry) {
    const ListCase cases[] = {
        {"robot list",
         [](RosterListScroll& t) -> engine::GameObject& {
             auto& s = static_cast<RosterListCases&>(t).screen<RobotUpgradePopup>(
                 RobotUpgradePopup::kTemplate, RobotUpgradePopup::kName);
             return s.robotgrid->gameObject();
         },
         [](RosterListScroll&, engine::GameObject& entry) {
             EXPECT_TRUE(entry.find("select")->activeSelf()) << entry.name();
         }},
        {"pilot list",
         [](RosterListScroll& t) -> engine::GameObject& {
             auto& s = static_cast<RosterListCases&>(t).screen<PilotPopup>(PilotPopup::kTemplate,
                                                                           PilotPopup::kName);
             return s.pilotgrid->gameObject();
         },
         [](RosterListScroll&, engine::GameObject& entry) {
             EXPECT_TRUE(entry.find("select")->activeSelf()) << entry.name();
         }},
        {"pilot choice of the robot screen",
         [](RosterListScroll& t) -> engine::GameObject& {
             auto& s = static_cast<RosterListCases&>(t).screen<RobotUpgradePopup>(
                 RobotUpgradePopup::kTemplate, RobotUpgradePopup::kName);
             // Opens the choice through its handler; this has to come first, as the grid is
             // expected to be filled when run() counts its children.
             s.changePilot(s.gameObject());
             return s.pilotSelectgrid->gameObject();
         },
         [](RosterListScroll& t, engine::GameObject& entry) {
             // The key is what follows the prefix: "pilot_15" gives "15", which must now be the
             // rider of the robot selected on the screen.
             const std::string key = entry.name().substr(std::string("pilot_").size());
             auto* s = static_cast<RosterListCases&>(t).robotScreen();
             ASSERT_NE(s, nullptr);
             EXPECT_EQ(std::to_string(GameManager::Instance()->robotList.get(s->clickkey)->pilot),
                       key);
         }},
        {"robot choice of the pilot screen",
         [](RosterListScroll& t) -> engine::GameObject& {
             auto& s = static_cast<RosterListCases&>(t).screen<PilotPopup>(PilotPopup::kTemplate,
                                                                           PilotPopup::kName);
             s.changeRobot(s.gameObject());
             return *s.CharListPopup->find(roster_paths::kChoiceGrid);
         },
         [](RosterListScroll& t, engine::GameObject& entry) {
             // The other way round: "hero15" names the robot, and its rider must be the pilot
             // selected on the screen.
             const std::string key = entry.name().substr(std::string("hero").size());
             auto* s = static_cast<RosterListCases&>(t).pilotScreen();
             ASSERT_NE(s, nullptr);
             EXPECT_EQ(std::to_string(GameManager::Instance()->robotList.get(key)->pilot),
                       s->clickkey);
         }},
        {"robots of the book",
         [](RosterListScroll& t) -> engine::GameObject& {
             auto& s = static_cast<RosterListCases&>(t).screen<DogamPopup>(DogamPopup::kTemplate,
                                                                           DogamPopup::kName);
             return s.robotSelectgrid->gameObject();
         },
         nullptr, false},
        {"pilots of the book",
         [](RosterListScroll& t) -> engine::GameObject& {
             auto& s = static_cast<RosterListCases&>(t).screen<DogamPopup>(DogamPopup::kTemplate,
                                                                           DogamPopup::kName);
             return s.pilotSelectgrid->gameObject();
         },
         nullptr, false},
    };
    for (const ListCase& c : cases) {
        // Adds the list's name to failures raised inside the callbacks, which do not print it
        // themselves.
        SCOPED_TRACE(c.name);
        run(c);
        // Each case on a screen of its own.
        closeScreens();
    }
}

}  // namespace
