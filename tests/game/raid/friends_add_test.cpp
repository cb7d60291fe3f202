// The raid-friend screen on a signed-in game and a backend with other players: the list, adding
// by name with the mutual link back (or its undo), removing both links, the busy cover and the
// team view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/templates.h"
#include "engine/ui/automation.h"
#include "engine/ui/camera.h"
#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/sprite.h"
#include "game/core/manager/game_manager.h"
#include "game/core/manager/ui_popup.h"
#include "game/raid/friends_add.h"
#include "game/raid/register.h"
#include "tests/game/core/manager/manager_fixture.h"

namespace {

// Stands in for the other player's view: records what it was asked to show.
class ViewRecorder : public engine::Behaviour {
  public:
    std::vector<std::string> asked;
    void awake() override {
        // The screen talks to the view by message name, so a recorder answering the same name can
        // take its place.
        handle("setPlayerData", [this](const engine::Value& v) { asked.push_back(v.asString()); });
    }
};

}  // namespace

class FriendsAddTest : public ManagerTest {
  protected:
    void SetUp() override {
        registerRaid();
        // Added after registerRaid, so the recorder is the last template put under this path.
        engine::Templates::add("Prefabs/userCharPopup",
                               [](engine::GameObject& r) { r.addComponent<ViewRecorder>(); });
    }

    // Another player with this display name; answers the backend identifier.
    std::string player(const std::string& customId, const std::string& name,
                       const std::string& avatar = "") {
        const std::string ticket = ticketOf(customId);
        // EXPECT rather than ASSERT, because GoogleTest's fatal checks cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(service().updateDisplayName(ticket, name).ok()) << name;
        if (!avatar.empty()) {
            EXPECT_TRUE(service().updateAvatarUrl(ticket, avatar).ok());
        }
        return backendIdOf(customId);
    }
    // `a` lists `b` (one side only).
    void lists(const std::string& a, const std::string& bId) {
        backend::AddFriendRequest req;
        req.friendPlayerId = bId;
        ASSERT_TRUE(service().addFriend(ticketOf(a), req).ok());
    }
    // Asks the backend directly, not the game's own list, so a test can check either player's
    // side. A failed read answers an empty list.
    std::vector<std::string> friendsOf(const std::string& customId) {
        std::vector<std::string> out;
        auto r = service().getFriends(ticketOf(customId), backend::ProfileOptions{});
        if (!r.ok()) return out;
        for (const auto& f : r->friends) out.push_back(f.friendPlayerId);
        return out;
    }

    // Signs in and opens the screen under a UI camera. Links that a test wants listed from the
    // start must be made before this call, because the friends are read on the way in. The
    // answered reference is good only while the screen's object lives.
    FriendsAdd& openScreen() {
        gm_ = &launchSignedIn();
        engine::GameObject* camera = engine::UIRoot::create().find("Camera");
        EXPECT_NE(camera, nullptr);
        camera_ = camera;
        engine::GameObject* obj = engine::instantiate(FriendsAdd::kTemplate, camera_);
        EXPECT_NE(obj, nullptr);
        obj->setName(FriendsAdd::kName);
        world().step(2);
        return *obj->getComponent<FriendsAdd>();
    }
    // Rows are named by the friend's backend identifier, so the child names give both who is
    // listed and in what order.
    std::vector<std::string> rows(FriendsAdd& s) const {
        std::vector<std::string> out;
        for (engine::GameObject* c : s.grid->gameObject().children()) out.push_back(c->name());
        return out;
    }
    // A missing object or label answers a marker instead of an empty string, so it cannot pass for
    // a label that is there but blank.
    static std::string text(engine::GameObject& root, std::string_view path) {
        engine::GameObject* o = root.find(path);
        auto* l = o ? o->getComponent<engine::UILabel>() : nullptr;
        return l ? l->text() : "<none>";
    }
    static std::string inputOf(FriendsAdd& s) {
        return s.gameObject().find("Child/input")->getComponent<engine::UIInput>()->value();
    }
    void type(FriendsAdd& s, const std::string& t) {
        s.gameObject().find("Child/input")->getComponent<engine::UIInput>()->setValue(t);
    }
    // Goes through the UI's own tap, which fails when something covers the button, so each
    // successful tap also shows that the button was reachable.
    void tap(engine::GameObject& root, std::string_view path) {
        engine::GameObject* o = root.find(path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_TRUE(engine::UIAutomation::tapObject(*o)) << path;
        world().step();
    }
    void confirm(FriendsAdd& s) { tap(s.gameObject(), "Child/okBtn"); }
    // Half a second covers a whole chain of requests and answers, such as add, link back and list
    // read.
    void settle() { world().stepSeconds(0.5f); }
    // Hidden toasts are skipped, so a message that has already gone reads as none.
    std::string toastText() const {
        for (engine::GameObject* c : camera_->children())
            if (c->name() == "toast" && c->activeSelf()) return text(*c, "Child/text");
        return "";
    }
    int sent(const std::string& name) { return sentCount(*gm_, name); }
    bool waiting(FriendsAdd& s) const { return s.Waiting->activeSelf(); }

    engine::Ref<GameManager> gm_;
    engine::Ref<engine::GameObject> camera_;
};

TEST_F(FriendsAddTest, ListsTheFirstFiveFriendsAndDropsTheRestFromTheBackend) {
    auto& s = openScreen();
    EXPECT_EQ(text(s.gameObject(), "Child/tip"),
              "보스 레이드를 하기 위해 친구의 이름을 등록해주세요.\n레이드 친구 등록은 최대 "
              "5명까지만 가능합니다.");
    EXPECT_EQ(text(s.gameObject(), "Child/input/hint"), "이름을 입력해주세요!");
    // The first three columns are what the backend delivers, the last two what the row must show.
    // The last two entries leave them empty because they lie beyond the limit and get no row.
    struct Entry {
        const char* id;
        const char* name;
        const char* avatar;
        const char* shown;
        const char* picture;
    };
    const Entry entries[] = {
        {"p1", "철수.", "7", "철수", "robot7"},   // a stored two-letter name drops its dot
        {"p2", "Abc", "", "Abc", "empty"},        // no avatar: the template's picture
        {"p3", "ab.c", "12", "ab.c", "robot12"},  // four letters: shown as stored
        {"p4", "[ff0000]Red", "3", "[ff0000]Red", "robot3"},  // no markup read
        {"p5", "다섯째", "1", "다섯째", "robot1"},
        {"p6", "여섯째", "1", "", ""},
        {"p7", "일곱째", "1", "", ""},
    };
    // The manager's list is filled directly, without the backend, so that odd names and a list
    // longer than the limit can be set up.
    gm_->Friends.clear();
    for (const Entry& e : entries) {
        backend::FriendInfo f;
        f.friendPlayerId = e.id;
        f.titleDisplayName = e.name;
        f.profile.displayName = e.name;
        // The address is left unset for an empty avatar, which is the case where the row keeps the
        // template's own picture.
        if (*e.avatar) f.profile.avatarUrl = e.avatar;
        gm_->Friends.push_back(f);
    }
    // Cleared right before the update, so the count below holds only what the update itself sends.
    gm_->client().clearSentRequests();
    s.updateFriendList();
    EXPECT_EQ(rows(s), (std::vector<std::string>{"p1", "p2", "p3", "p4", "p5"}));
    for (int i = 0; i < 5; ++i) {
        engine::GameObject& row = *s.grid->gameObject().find(entries[i].id);
        EXPECT_TRUE(row.activeSelf());
        EXPECT_EQ(text(row, "idx"), std::to_string(i + 1));
        EXPECT_EQ(text(row, "name"), entries[i].shown);
        // With markup on, the fourth name would lose its bracketed part and be drawn in colour.
        EXPECT_FALSE(row.find("name")->getComponent<engine::UILabel>()->supportEncoding());
        EXPECT_EQ(row.find("detail")->getComponent<engine::UISprite>()->spriteName(),
                  entries[i].picture);
    }
    // Seven entries against a limit of five leave two removals, one for each friend too many.
    EXPECT_EQ(sent(backend::request::RemoveFriend), 2);
    // The entries beyond five stay in the manager's list until the next read.
    EXPECT_EQ(gm_->Friends.size(), 7u);
}

TEST_F(FriendsAddTest, RefusesNamesAndAFullListWithoutAsking) {
    // Bobby exists, so the last attempt uses a name that could be added. Only the full list can be
    // the reason it is refused.
    player("bobby", "Bobby");
    auto& s = openScreen();
    struct Case {
        const char* typed;
        const char* toast;
    };
    // Length is counted in letters after trimming, not in bytes. The single Korean letter takes
    // three bytes in UTF-8 and is still too short, and both long names have 16 letters, one over
    // the limit.
    const Case cases[] = {
        {"", "이름을 입력해주세요!"},
        {"   ", "이름을 입력해주세요!"},
        {" a ", "이름을 2자 이상 입력해주세요!"},
        {"가", "이름을 2자 이상 입력해주세요!"},
        {"abcdefghijklmnop", "이름은 15자까지 허용이 됩니다."},
        {"가나다라마바사아자차카타파하가나", "이름은 15자까지 허용이 됩니다."},
    };
    gm_->client().clearSentRequests();
    for (const Case& c : cases) {
        type(s, c.typed);
        confirm(s);
        EXPECT_EQ(toastText(), c.toast) << c.typed;
        // Waits until the toast has gone, so the next case cannot read the message of the one
        // before.
        world().stepSeconds(3.0f);
    }
    // Five friends: only the limit is told, whatever is typed.
    gm_->Friends.assign(5, backend::FriendInfo{});
    type(s, "Bobby");
    confirm(s);
    EXPECT_EQ(toastText(), "친구 등록 한도는 최대 5명 까지입니다.");
    // Time passes before counting, so a request sent late would show up too. The zero covers the
    // short and long names above as well.
    settle();
    EXPECT_EQ(sent(backend::request::AddFriend), 0);
    EXPECT_FALSE(waiting(s));
}

TEST_F(FriendsAddTest, AddsAFriendAndLinksThePlayerBackIgnoringCaseAndSpaces) {
    const std::string bob = player("bobby", "Bobby", "21");
    auto& s = openScreen();
    // Holding the answers freezes the add halfway, so the cover and the lock on closing can be
    // seen while they are in force.
    gm_->client().holdAnswers(true);
    type(s, "  bobby ");
    confirm(s);
    EXPECT_TRUE(waiting(s));
    EXPECT_TRUE(s.doNotColse);
    // Closing is refused while the requests run.
    s.getComponent<UIPopup>()->onCloseClicked();
    // Long enough for a closing popup to disappear, had the close been accepted.
    world().stepSeconds(0.5f);
    EXPECT_TRUE(s.gameObject().activeSelf());
    // Holding ends before the kept answers are let go. The first answer sets off further requests,
    // and with holding still on those would be kept back in turn.
    gm_->client().holdAnswers(false);
    gm_->client().releaseHeld();
    settle();
    EXPECT_FALSE(waiting(s));
    EXPECT_FALSE(s.doNotColse);
    EXPECT_EQ(inputOf(s), "");
    // Both directions are checked at the backend: the player lists Bobby and Bobby lists the
    // player. The checks after them cover the manager's list and the row drawn from it.
    EXPECT_EQ(friendsOf("tester"), std::vector<std::string>{bob});
    EXPECT_EQ(friendsOf("bobby"), std::vector<std::string>{gm_->BackendId});
    ASSERT_EQ(gm_->Friends.size(), 1u);
    EXPECT_EQ(gm_->Friends[0].friendPlayerId, bob);
    EXPECT_EQ(rows(s), std::vector<std::string>{bob});
    engine::GameObject& row = *s.grid->gameObject().find(bob);
    EXPECT_EQ(text(row, "name"), "Bobby");
    EXPECT_EQ(row.find("detail")->getComponent<engine::UISprite>()->spriteName(), "robot21");
}

TEST_F(FriendsAddTest, ATwoLetterNameIsSentWithItsDotAndShownWithout) {
    const std::string kim = player("kim", "철수.");
    auto& s = openScreen();
    type(s, "철수");
    confirm(s);
    // The dot is put into the input itself as soon as the name is confirmed. The name is looked up
    // as stored, with the dot, and the row takes it off again.
    EXPECT_EQ(inputOf(s), "철수.");
    settle();
    EXPECT_EQ(friendsOf("tester"), std::vector<std::string>{kim});
    EXPECT_EQ(text(*s.grid->gameObject().find(kim), "name"), "철수");
}

TEST_F(FriendsAddTest, AFriendWhoseListIsFullIsAddedAndRemovedAgain) {
    const std::string bob = player("bobby", "Bobby");
    // Five other players fill Bobby's list, so the player's own add goes through but the link back
    // finds no room.
    for (int i = 1; i <= 5; ++i) {
        const std::string id = "busy" + std::to_string(i);
        lists("bobby", player(id, "Busy" + std::to_string(i)));
    }
    auto& s = openScreen();
    type(s, "Bobby");
    confirm(s);
    settle();
    EXPECT_EQ(toastText(), "등록하려는 친구의 친구가 5명 가득찼습니다.");
    // The first half is undone, so no one-sided link remains. The player's list is empty at the
    // backend and in the manager, and Bobby's five are untouched.
    EXPECT_TRUE(friendsOf("tester").empty());
    EXPECT_EQ(friendsOf("bobby").size(), 5u);
    EXPECT_TRUE(gm_->Friends.empty());
    EXPECT_TRUE(rows(s).empty());
    EXPECT_FALSE(waiting(s));
    EXPECT_FALSE(s.doNotColse);
    EXPECT_EQ(inputOf(s), "");
}

TEST_F(FriendsAddTest, AFullListThatAlreadyHoldsThePlayerKeepsTheNewFriend) {
    // Bobby still lists the player from before (five with the player); adding Bobby again only
    // restores the player's own side.
    const std::string bob = player("bobby", "Bobby");
    // The game signs in as tester, so this identifier is known before the screen opens and can be
    // put into Bobby's list beforehand.
    const std::string me = backendIdOf("tester");
    lists("bobby", me);
    for (int i = 1; i <= 4; ++i)
        lists("bobby", player("busy" + std::to_string(i), "Busy" + std::to_string(i)));
    auto& s = openScreen();
    type(s, "Bobby");
    confirm(s);
    settle();
    // Bobby's list is as full as in the test above, but one of the five is the player. The link
    // back is thus already there, and nothing is undone or reported.
    EXPECT_EQ(friendsOf("tester"), std::vector<std::string>{bob});
    EXPECT_EQ(friendsOf("bobby").size(), 5u);
    EXPECT_EQ(rows(s), std::vector<std::string>{bob});
    EXPECT_EQ(toastText(), "");
}

TEST_F(FriendsAddTest, RefusedAddsTellWhyAndFreeTheScreen) {
    const std::string bob = player("bobby", "Bobby");
    // Linked both ways from the start, so the second case meets a complete friendship.
    lists("tester", bob);
    lists("bobby", backendIdOf("tester"));
    auto& s = openScreen();
    struct Case {
        const char* typed;
        const char* toast;
    };
    const Case cases[] = {
        {"Nobody", "존재하지 않는 이름입니다. 다른 이름을 입력하여 주세요!."},
        {"Bobby", "이미 친구 등록된 이름입니다. 다른 이름을 입력하여 주세요!."},
    };
    for (const Case& c : cases) {
        type(s, c.typed);
        confirm(s);
        settle();
        EXPECT_EQ(toastText(), c.toast) << c.typed;
        // A refused name is cleared as well, so the player starts over with an empty input and an
        // uncovered screen.
        EXPECT_EQ(inputOf(s), "") << c.typed;
        EXPECT_FALSE(waiting(s)) << c.typed;
        EXPECT_FALSE(s.doNotColse) << c.typed;
        world().stepSeconds(3.0f);
    }
    // Still a single entry: the repeated add did not list Bobby twice.
    EXPECT_EQ(friendsOf("tester"), std::vector<std::string>{bob});
}

TEST_F(FriendsAddTest, ARepeatedTapWhileAnAddRunsSendsNothingMore) {
    player("bobby", "Bobby");
    auto& s = openScreen();
    // Opening the screen sends requests of its own. Clearing them here leaves only those of the
    // add to be counted.
    gm_->client().clearSentRequests();
    gm_->client().holdAnswers(true);
    type(s, "Bobby");
    confirm(s);
    // The cover takes the taps; a press that reaches the handler anyway sends nothing.
    EXPECT_FALSE(engine::UIAutomation::tapObject(*s.gameObject().find("Child/okBtn")));
    // Calls the handler directly, past the cover, to show that it has a guard of its own and does
    // not rely on the taps being blocked.
    s.FriendNameOK(*s.gameObject().find("Child/okBtn"));
    world().step();
    EXPECT_EQ(sent(backend::request::AddFriend), 1);
    gm_->client().holdAnswers(false);
    gm_->client().releaseHeld();
    settle();
    EXPECT_EQ(sent(backend::request::AddFriend), 1);
    // The link back is counted too, since a second run of the add would also repeat this later
    // step.
    EXPECT_EQ(sent(backend::request::AddCallerToFriendsOf), 1);
    EXPECT_EQ(friendsOf("tester").size(), 1u);
}

TEST_F(FriendsAddTest, TheLinkBackIsMadeWhenTheScreenWentMeanwhile) {
    const std::string bob = player("bobby", "Bobby");
    auto& s = openScreen();
    gm_->client().holdAnswers(true);
    type(s, "Bobby");
    confirm(s);
    // From here on s refers to a destroyed object and must not be used. The checks below go
    // through the backend and the manager instead.
    engine::destroy(s.gameObject());
    world().step();
    gm_->client().holdAnswers(false);
    gm_->client().releaseHeld();
    settle();
    EXPECT_EQ(friendsOf("tester"), std::vector<std::string>{bob});
    // The link back is sent only after the first answer, when the screen no longer exists. That
    // step must therefore not depend on the screen, or Bobby would be left without the player in
    // his list.
    EXPECT_EQ(friendsOf("bobby"), std::vector<std::string>{gm_->BackendId});
    ASSERT_EQ(gm_->Friends.size(), 1u);
}

TEST_F(FriendsAddTest, RemovingAFriendDropsBothLinks) {
    const std::string bob = player("bobby", "Bobby");
    const std::string ann = player("ann", "Annie");
    const std::string me = backendIdOf("tester");
    // Each pair holds the name used to sign in and the backend identifier. The first is needed to
    // act as that player, the second to be listed by others.
    for (const auto& [who, id] : {std::pair{"bobby", bob}, std::pair{"ann", ann}}) {
        lists("tester", id);
        lists(who, me);
    }
    auto& s = openScreen();
    ASSERT_EQ(rows(s), (std::vector<std::string>{bob, ann}));
    tap(*s.grid->gameObject().find(bob), "remove");
    EXPECT_TRUE(waiting(s));
    settle();
    EXPECT_FALSE(waiting(s));
    EXPECT_FALSE(s.doNotColse);
    EXPECT_EQ(friendsOf("tester"), std::vector<std::string>{ann});
    EXPECT_TRUE(friendsOf("bobby").empty());
    // Only the removed friend loses the link. Annie's side stays as it was.
    EXPECT_EQ(friendsOf("ann"), std::vector<std::string>{me});
    EXPECT_EQ(rows(s), std::vector<std::string>{ann});
    // Annie was second and is now numbered 1, so the numbers follow the position in the new list.
    EXPECT_EQ(text(*s.grid->gameObject().find(ann), "idx"), "1");
    ASSERT_EQ(gm_->Friends.size(), 1u);

    // A refused removal changes nothing and frees the screen.
    gm_->client().failRequests(backend::request::RemoveFriend);
    // The failure is set for the removal request, so neither side of the link with Annie may
    // change and her row has to stay.
    tap(*s.grid->gameObject().find(ann), "remove");
    settle();
    EXPECT_FALSE(waiting(s));
    EXPECT_FALSE(s.doNotColse);
    EXPECT_EQ(friendsOf("tester"), std::vector<std::string>{ann});
    EXPECT_EQ(rows(s), std::vector<std::string>{ann});
}

TEST_F(FriendsAddTest, AFailedListReadAfterARemovalStillFreesTheScreen) {
    const std::string bob = player("bobby", "Bobby");
    lists("tester", bob);
    lists("bobby", backendIdOf("tester"));
    auto& s = openScreen();
    // Set after the screen has opened, so the first read succeeded and there is a row to tap. The
    // removal itself still works; only the read that follows it fails.
    gm_->client().failRequests(backend::request::GetFriends);
    tap(*s.grid->gameObject().find(bob), "remove");
    settle();
    EXPECT_FALSE(waiting(s));
    // friendsOf asks the service rather than the game's client, so the failure set above does not
    // touch these two reads.
    EXPECT_TRUE(friendsOf("tester").empty());
    EXPECT_TRUE(friendsOf("bobby").empty());
    // With no new list to go by, the removed friend must still leave the manager's list, or the
    // screen would go on showing a friend the backend no longer has.
    EXPECT_TRUE(gm_->Friends.empty());
    EXPECT_TRUE(rows(s).empty());
}

TEST_F(FriendsAddTest, TheViewButtonOpensTheFriendsTeamWithIdAndShownName) {
    const std::string kim = player("kim", "철수.");
    lists("tester", kim);
    lists("kim", backendIdOf("tester"));
    auto& s = openScreen();
    tap(*s.grid->gameObject().find(kim), "view");
    engine::GameObject* view = camera_->find("userCharPopup");
    ASSERT_NE(view, nullptr);
    // Asked exactly once, with one string: the identifier, a line break and the name without its
    // dot. A view that takes this message has to split it at the line break.
    EXPECT_EQ(view->getComponent<ViewRecorder>()->asked, std::vector<std::string>{kim + "\n철수"});
}
