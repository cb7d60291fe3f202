// The chat: lines of several players by send time, the five-line rotation, markup typed by a
// player, and a failed tag write.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/text/format.h"
#include "engine/ui/controls.h"
#include "game/core/manager/chat_tag.h"
#include "game/lobby/screens/chat_popup.h"
#include "game/lobby/screens/screen_paths.h"
#include "screens_fixture.h"

namespace {

namespace paths = chat_paths;

// Drives the chat screen against the fixture's backend service. Lines reach the screen in two
// ways: written straight to the service as another account's tag and statistic, or typed into the
// input and sent through the click handler. Cases then compare what the service stored with what
// the table shows. Requests and polls need time to run, so settle() comes between an action and
// the checks on its result.
class Chat : public ScreensTest {
  protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // The name is set on both sides, in the service and in the running game, and the base
        // SetUp must come first because both are used here.
        ASSERT_TRUE(service().updateDisplayName(ticketOf("tester"), "Ace").ok());
        gm_->playerName = "Ace";
    }
    ChatPopup& openChat() {
        ChatPopup& c = open<ChatPopup>(ChatPopup::kTemplate, "chatPopup");
        settle();
        return c;
    }
    // A line stored by another account, as its chat screen would.
    void postAs(const std::string& who, const std::string& key, const std::string& line,
                int order) {
        // A tag is "key◇line", and the key gives the line its place in time. The statistic below
        // puts the account on the "Chat_ko" board that the screen polls.
        ASSERT_TRUE(service().addPlayerTag(ticketOf(who), key + "◇" + line).ok());
        ASSERT_TRUE(service().updateStatistics(ticketOf(who), {{"Chat_ko", order}}).ok());
    }
    void send(ChatPopup& c, const std::string& typed) {
        c.chatInput->getComponent<engine::UIInput>()->setValue(typed);
        c.sendBtnClick(at(c.gameObject(), paths::kChild / paths::kSendBtn));
        settle();
    }
    std::vector<std::string> storedTags(const std::string& who) {
        // A request that fails reads as an account without tags.
        auto r = service().getPlayerTags(ticketOf(who));
        return r.ok() ? r.value().tags : std::vector<std::string>{};
    }
    std::vector<std::string> rows(ChatPopup& c) {
        std::vector<std::string> out;
        // Each row carries its own label, so the empty path reads the row itself.
        for (engine::GameObject* row : c.table->children()) out.push_back(text(*row, ""));
        return out;
    }
};

// The keys decide the order, not the posting order or the board value: 300 is posted before 100,
// and "someone" has the lower statistic, yet its key 200 lands between the two lines of "other".
TEST_F(Chat, ShowsEveryPlayersLinesOldestFirst) {
    postAs("other", "300", "third", 2);
    postAs("other", "100", "first", 2);
    postAs("someone", "200", "second", 1);
    ChatPopup& c = openChat();
    EXPECT_EQ(rows(c), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_FALSE(c.Waiting->activeSelf());
    EXPECT_EQ(c.rankkey, 3);
}

TEST_F(Chat, ALineSentReachesAnotherPlayersScreen) {
    hub_->rank = 12;
    ChatPopup& c = openChat();
    send(c, "  hello there  ");
    const auto tags = storedTags("tester");
    ASSERT_EQ(tags.size(), 1u);
    // A search within the tag, because the time key stands before this text. The rank 12 set on
    // the hub and the player's name are written into the line itself, and the spaces typed around
    // it are gone.
    EXPECT_NE(tags[0].find("[ffff00][위12] [008000][B]<Ace>[/B][-] [ffffff]hello there"),
              std::string::npos);
    // The other account polls the same board.
    auto board =
        service().getLeaderboard(ticketOf("other"), {"Chat_ko", 0, 10, {}, {true, false, true}});
    ASSERT_TRUE(board.ok());
    ASSERT_FALSE(board.value().entries.empty());
    EXPECT_EQ(board.value().entries[0].profile.tags.size(), 1u);
}

// The line is trimmed first and measured afterwards: nothing left, then fewer than 2 characters,
// then more than 100. A refused line is not stored.
TEST_F(Chat, TextChecks) {
    ChatPopup& c = openChat();
    // White space of every kind around a line is removed: a line of it alone is empty.
    for (const char* blank : {"   ", "\t\n\r ", "\u3000\u3000", "\u00A0\u00A0", "\u2003 \u202F"}) {
        settle(3.0f);  // the toast before has gone
        ASSERT_EQ(toastText(), "");
        send(c, blank);
        EXPECT_EQ(toastText(), "텍스트를 입력해주세요!") << blank;
    }
    // Untrimmed this would be three characters and pass the minimum; trimmed it is the single "a".
    send(c, "\u3000a\u00A0");
    EXPECT_EQ(toastText(), "2자 이상 입력해주세요!");
    EXPECT_TRUE(storedTags("tester").empty());
    send(c, "   ");
    EXPECT_EQ(toastText(), "텍스트를 입력해주세요!");
    send(c, "a");
    EXPECT_EQ(toastText(), "2자 이상 입력해주세요!");
    send(c, std::string(101, 'x'));
    EXPECT_EQ(toastText(), "100자까지 허용이 됩니다.");
    EXPECT_TRUE(storedTags("tester").empty());
    // Both limits are inclusive: 100 characters and the two of "ok" are accepted, which makes the
    // two stored tags.
    send(c, std::string(100, 'x'));
    send(c, "ok");
    EXPECT_EQ(storedTags("tester").size(), 2u);
}

TEST_F(Chat, ASixthLineReplacesTheOldestOfFive) {
    // The keys run from 100 to 500, so the first tag is "100◇line100" and is the oldest.
    for (int i = 1; i <= 5; ++i)
        ASSERT_TRUE(service()
                        .addPlayerTag(ticketOf("tester"), engine::format("{0}◇line{0}", i * 100))
                        .ok());
    ASSERT_TRUE(service().updateStatistics(ticketOf("tester"), {{"Chat_ko", 1}}).ok());
    ChatPopup& c = openChat();
    ASSERT_EQ(c.mychatlist.size(), 5u);
    send(c, "sixth");
    const auto tags = storedTags("tester");
    ASSERT_EQ(tags.size(), 5u);
    // The count stays at five because the tag with the lowest key gives way to the new one, which
    // is stored last.
    EXPECT_TRUE(std::none_of(tags.begin(), tags.end(), [](const std::string& t) {
        return t.find("line100") != std::string::npos;
    }));
    EXPECT_NE(tags.back().find("sixth"), std::string::npos);
}

TEST_F(Chat, MarkupAndTheSeparatorTypedByAPlayerStayText) {
    ChatPopup& c = openChat();
    send(c, "[ff0000]red[-] a◇b");
    const auto tags = storedTags("tester");
    ASSERT_EQ(tags.size(), 1u);
    // The separator inside the typed text would split the tag in the wrong place, so it is stored
    // as ◆ and parsing still finds one key and one line.
    auto parsed = ChatTag::parse(tags[0], gm_->client().tagPrefix());
    ASSERT_TRUE(parsed.has_value());
    // The whole typed text survives the tag's split, and no colour code of it is live.
    EXPECT_NE(parsed->line.find("a◆b"), std::string::npos);
    EXPECT_EQ(parsed->line.find("[ff0000]"), std::string::npos);
    // On screen the typed brackets show as typed, in the line's white.
    ASSERT_EQ(c.table->children().size(), 1u);
    auto* label = c.table->children().front()->getComponent<engine::UILabel>();
    ASSERT_NE(label, nullptr);
    EXPECT_NE(label->plainText().find("<Ace> [ff0000]red[-] a◆b"), std::string::npos)
        << label->plainText();
    // The last span holds the whole typed text. Had a typed code been live, the text would have
    // been cut into several spans.
    EXPECT_EQ(label->spans().back().text, "[ff0000]red[-] a◆b");
}

TEST_F(Chat, AFailedTagWriteKeepsPolling) {
    ChatPopup& c = openChat();
    // Only tag writes fail; the requests that poll the board still get answers.
    gm_->client().failRequests(backend::request::AddPlayerTag);
    send(c, "lost");
    gm_->client().clearFailures();
    postAs("other", "999", "still here", 5);
    // Long enough for another poll, which has to bring in the line posted after the failure.
    settle(2.5f);
    const auto shown = rows(c);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "still here"), shown.end());
}

TEST_F(Chat, PollResultsAfterTheScreenWentAwayChangeNothing) {
    ChatPopup& c = openChat();
    // Answers are held so that a poll is under way when the screen is switched off. They are
    // released only after that, so the result arrives at an inactive screen and must be dropped.
    gm_->client().holdAnswers(true);
    settle(2.1f);
    c.gameObject().setActive(false);
    postAs("other", "5", "late", 1);
    gm_->client().holdAnswers(false);
    gm_->client().releaseHeld();
    settle();
    EXPECT_TRUE(c.exit);
    EXPECT_TRUE(c.totalchatlist.empty());
}

// The paths the controller and the cases take through the screen, each as the builder makes it.
TEST_F(Chat, EveryPathOfTheChatTableFindsItsNode) {
    ChatPopup& c = openChat();
    const std::string wanted[] = {
        paths::kChild / paths::kTitleBg,
        paths::kChild / paths::kTitle,
        paths::kChild / paths::kInput / paths::kText,
        paths::kChild / paths::kInput / paths::kHint,
        paths::kChild / paths::kSendBtn,
        paths::kChild / paths::kWaiting / paths::kText,
    };
    for (const std::string& path : wanted) EXPECT_NE(c.gameObject().find(path), nullptr) << path;
    // Comparing pointers shows that the controller's fields refer to the same nodes the paths lead
    // to, not just to nodes of that kind.
    EXPECT_EQ(c.gameObject().find(paths::kGridPath), c.table.get());
    EXPECT_EQ(c.gameObject().find(paths::kChild / paths::kInput), c.chatInput.get());
    EXPECT_EQ(c.gameObject().find(paths::kChild / paths::kWaiting), c.Waiting.get());
}

}  // namespace
