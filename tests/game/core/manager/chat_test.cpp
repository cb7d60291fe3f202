// Chat tags and the four-tag announcement rotation.

#include <gtest/gtest.h>

#include "backend/client.h"
#include "game/core/manager/chat_tag.h"
#include "manager_fixture.h"

namespace {

// The key and line are compared only when ok is true, so a failing case leaves them empty.
struct ParseCase {
    const char* name;
    const char* tag;
    bool ok;
    const char* key;
    const char* line;
};

class ChatTagParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ChatTagParse, StripsThePrefixAndSplitsOnTheDiamond) {
    const ParseCase& c = GetParam();
    auto tag = ChatTag::parse(c.tag, "title.B7E41.");
    ASSERT_EQ(tag.has_value(), c.ok);
    if (c.ok) {
        EXPECT_EQ(tag->key, c.key);
        EXPECT_EQ(tag->line, c.line);
    }
}

// The prefix is optional and is removed wherever it occurs, which leaves two blanks in "x  y". Of
// "5◇a◇b" only the first two pieces survive. An empty line is valid, but a text without a diamond
// is not.
INSTANTIATE_TEST_SUITE_P(
    Tags, ChatTagParse,
    ::testing::Values(ParseCase{"plain", "title.B7E41.638000000000000000◇hello", true,
                                "638000000000000000", "hello"},
                      ParseCase{"noPrefix", "12◇[FF0000]hi[-]", true, "12", "[FF0000]hi[-]"},
                      ParseCase{"lineCutAtSecondDiamond", "title.B7E41.5◇a◇b", true, "5", "a"},
                      ParseCase{"prefixInsideTheLine", "title.B7E41.5◇x title.B7E41. y", true, "5",
                                "x  y"},
                      ParseCase{"emptyLine", "7◇", true, "7", ""},
                      ParseCase{"noDiamond", "title.B7E41.hello", false, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChatTagKey, IsTheDecimalUtcTicks) {
    ChatTag t{ChatTag::nowKey(), "x"};
    auto n = t.keyNumber();
    ASSERT_TRUE(n.has_value());
    // After 2020-01-01 in ticks.
    EXPECT_GT(*n, 637'134'336'000'000'000LL);
    // The joined name carries no prefix.
    EXPECT_EQ(t.name(), t.key + "◇x");
    // The whole key must be a number that fits 64 bits: "12a" has a trailing letter, and twenty
    // nines exceed 9223372036854775807.
    EXPECT_FALSE((ChatTag{"12a", ""}.keyNumber().has_value()));
    EXPECT_FALSE((ChatTag{"99999999999999999999", ""}.keyNumber().has_value()));
}

// Signs in one player and looks at the result of sendChat from the service's side, through the
// player's stored tags and the Chat_ko statistic.
class Announcement : public ManagerTest {
  protected:
    void SetUp() override {
        // Set before the launch; this is the name the expected announcement line contains.
        ASSERT_TRUE(service().updateDisplayName(ticketOf("tester"), "Pilot").ok());
        gm_ = &launchSignedIn();
        me_ = ticketOf("tester");
    }
    void addTag(const std::string& name) { ASSERT_TRUE(service().addPlayerTag(me_, name).ok()); }
    // Tags that do not parse are left out, so the result can be shorter than what the service
    // stores. A failed request is reported with EXPECT, since the ASSERT macros need a function
    // returning void.
    std::vector<ChatTag> tags() {
        std::vector<ChatTag> out;
        auto r = service().getPlayerTags(me_);
        EXPECT_TRUE(r.ok());
        for (const auto& t : r.value().tags) {
            auto tag = ChatTag::parse(t, service().tagPrefix());
            if (tag) out.push_back(*tag);
        }
        return out;
    }
    // Gives -1 when the request fails, the board is empty or the player is not on it, so -1 never
    // passes for a real score here.
    int chatStat(const std::string& customId) {
        backend::LeaderboardAroundPlayerRequest req;
        req.statisticName = "Chat_ko";
        req.maxResultsCount = 1;
        auto r = service().getLeaderboardAroundPlayer(ticketOf(customId), req);
        if (!r.ok() || r.value().entries.empty()) return -1;
        for (const auto& e : r.value().entries)
            if (e.playerId == backendIdOf(customId)) return e.statValue;
        return -1;
    }
    // Puts another player on the board, so that it is not empty and its highest value is known.
    void setTop(int value) {
        backend::NewPlayer p;
        p.customId = "talker";
        p.statistics = {{"Chat_ko", value}};
        ASSERT_TRUE(service().createPlayers({p}).ok());
    }

    engine::Ref<GameManager> gm_;
    std::string me_;
};

TEST_F(Announcement, WithoutTagsTheLineIsAddedAndTheOrderRaised) {
    setTop(41);
    gm_->sendChat("5성 로봇 메가봇 소환하였습니다.");
    world().step(6);
    auto t = tags();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(
        t[0].line,
        "[FF0000][B][시스템][/B] [008000]Pilot님께서 [FFFFFF]5성 로봇 메가봇 소환하였습니다.");
    // One above the 41 of the other player, which places the sender at the top.
    EXPECT_EQ(chatStat("tester"), 42);
}

TEST_F(Announcement, EmptyLeaderboardWritesNoStatisticButTheLine) {
    gm_->sendChat("msg");
    world().step(6);
    // With nobody on the board there is no value to go one above, so no statistic is sent, but the
    // line still goes out.
    EXPECT_EQ(sentCount(*gm_, backend::request::UpdateStatistics), 0);
    EXPECT_EQ(tags().size(), 1u);
}

struct RotationCase {
    const char* name;
    int existing;
    int remaining;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second test base
// class next to the fixture's own.
class Rotation : public Announcement, public ::testing::WithParamInterface<RotationCase> {};

TEST_P(Rotation, RemovesOnlyTheOldestBeforeAdding) {
    const RotationCase& c = GetParam();
    // Keys out of order, so the oldest is not the first listed.
    const std::int64_t keys[] = {500, 100, 900, 300, 700, 200, 800};
    for (int i = 0; i < c.existing; ++i)
        addTag(std::to_string(keys[i]) + "◇old" + std::to_string(i));
    // Keeps its start value when no tag exists, which does no harm because it is compared only
    // from four tags on.
    std::int64_t oldest = INT64_MAX;
    for (int i = 0; i < c.existing; ++i) oldest = std::min(oldest, keys[i]);
    gm_->sendChat("new");
    world().step(8);
    auto t = tags();
    // At most one tag goes per announcement. Three become 3 + 1 = 4, four stay 4 - 1 + 1 = 4, and
    // six stay six, so a longer list is not trimmed down to four.
    EXPECT_EQ(static_cast<int>(t.size()), c.remaining);
    bool hasNew = false;
    for (const auto& tag : t) {
        if (c.existing >= 4) {
            EXPECT_NE(tag.key, std::to_string(oldest));
        }
        // Only the ending is compared, as the sender's name and colour codes come before the
        // message.
        hasNew = hasNew || tag.line.ends_with("[FFFFFF]new");
    }
    EXPECT_TRUE(hasNew);
}

INSTANTIATE_TEST_SUITE_P(Counts, Rotation,
                         ::testing::Values(RotationCase{"none", 0, 1}, RotationCase{"three", 3, 4},
                                           RotationCase{"four", 4, 4}, RotationCase{"six", 6, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Announcement, UnreadableStoredTagDropsTheAnnouncement) {
    addTag("1◇a");
    addTag("no diamond here");
    addTag("3◇c");
    addTag("4◇d");
    gm_->sendChat("new");
    world().step(6);
    // tags() skips the unreadable one, so three means that the readable tags are all still there
    // and no new one joined them.
    EXPECT_EQ(tags().size(), 3u);
    // Counts what the manager's client sent. The tags added above went directly to the service and
    // do not show up here.
    EXPECT_EQ(sentCount(*gm_, backend::request::AddPlayerTag), 0);
}

TEST_F(Announcement, KeyThatIsNotANumberDropsTheAnnouncementWhenOrdering) {
    // "x◇b" parses, since a key may be any text at that stage. It fails only when four tags have
    // to be ordered by number, and that happens before anything is removed.
    for (const char* t : {"1◇a", "x◇b", "3◇c", "4◇d"}) addTag(t);
    gm_->sendChat("new");
    world().step(6);
    EXPECT_EQ(tags().size(), 4u);
    EXPECT_EQ(sentCount(*gm_, backend::request::RemovePlayerTag), 0);
}

TEST_F(Announcement, FailedAddAfterTheRemovalRemovesTwoMore) {
    for (const char* t : {"1◇a", "2◇b", "3◇c", "4◇d"}) addTag(t);
    // Only the manager's client is made to fail, so the four tags above are stored. The removal
    // precedes the add, so a failed add has already cost the oldest line.
    gm_->client().failRequests(backend::request::AddPlayerTag);
    gm_->sendChat("new");
    world().step(10);
    // "1" removed for the new line, whose add failed; then the first two listed go.
    auto t = tags();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].key, "4");
}

}  // namespace
