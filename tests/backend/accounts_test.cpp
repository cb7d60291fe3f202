/*
 * Checks accounts through the public calls of Service: signing in by custom identifier, using the
 * ticket that yields, setting a name and avatar and reading them back with getAccountInfo. Each of
 * these tests builds its own Service, so names and identifiers can be reused between them. ASSERT
 * guards a result before its value or error is read, while EXPECT lets the remaining checks run.
 * The last test needs no Service and checks the conversions between calendar time and ticks.
 */
#include <gtest/gtest.h>

#include "tests/backend/support.h"

namespace backend {
namespace {

using testing::memoryOptions;
using testing::signIn;

TEST(Accounts, SignInCreatesOnceAndFindsAfterwards) {
    Service s(memoryOptions());
    auto first = s.loginWithCustomId("device-1", true);
    ASSERT_TRUE(first.ok()) << first.error().message;
    EXPECT_TRUE(first->newlyCreated);
    EXPECT_EQ(first->playerId.size(), 16u);
    // npos means that no character lies outside the set, so a lower-case hex digit would fail too.
    EXPECT_EQ(first->playerId.find_first_not_of("0123456789ABCDEF"), std::string::npos);

    auto second = s.loginWithCustomId("device-1", true);
    ASSERT_TRUE(second.ok());
    EXPECT_FALSE(second->newlyCreated);
    EXPECT_EQ(second->playerId, first->playerId);
    // The account is found again, but each sign-in gets a ticket of its own.
    EXPECT_NE(second->sessionTicket, first->sessionTicket);

    auto other = s.loginWithCustomId("device-2", true);
    ASSERT_TRUE(other.ok());
    EXPECT_NE(other->playerId, first->playerId);
}

TEST(Accounts, SignInWithoutCreationFindsOnlyExistingAccounts) {
    Service s(memoryOptions());
    auto missing = s.loginWithCustomId("nobody", false);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, errc::AccountNotFound);
    // Creating the account between two otherwise equal lookups shows that the first one failed for
    // want of an account, not because of the identifier.
    ASSERT_TRUE(s.loginWithCustomId("nobody", true).ok());
    EXPECT_TRUE(s.loginWithCustomId("nobody", false).ok());
}

TEST(Accounts, RejectsUnusableCustomIdentifiers) {
    Service s(memoryOptions());
    // In order: empty, 101 bytes long, holding a control character, and malformed UTF-8, where C3
    // opens a two-byte sequence that 28 cannot continue.
    const std::string cases[] = {"", std::string(101, 'a'), "tab\there", "\xC3\x28"};
    for (const std::string& id : cases) {
        auto r = s.loginWithCustomId(id, true);
        ASSERT_FALSE(r.ok()) << id;
        EXPECT_EQ(r.error().code, errc::InvalidParams) << id;
    }
    // Creation was requested each time, so the empty list shows that a refused identifier leaves
    // no account behind.
    auto all = s.listAccounts(10);
    ASSERT_TRUE(all.ok());
    EXPECT_TRUE(all->empty());
}

// Covers a read with an unknown ticket and a write with an empty one; both must end in the same
// error.
TEST(Accounts, RequestsNeedAValidSession) {
    Service s(memoryOptions());
    auto info = s.getAccountInfo("not-a-ticket");
    ASSERT_FALSE(info.ok());
    EXPECT_EQ(info.error().code, errc::NotSignedIn);
    auto write = s.updateUserData("", UpdateUserDataRequest{{{"userData", "{}"}}, {}, {}, {}});
    ASSERT_FALSE(write.ok());
    EXPECT_EQ(write.error().code, errc::NotSignedIn);
}

TEST(Accounts, AccountInfoCarriesNameAndAvatarOnceSet) {
    Service s(memoryOptions());
    std::string id;
    std::string t = signIn(s, "dev", &id);
    auto before = s.getAccountInfo(t);
    ASSERT_TRUE(before.ok());
    EXPECT_EQ(before->playerId, id);
    EXPECT_EQ(before->customId, "dev");
    // A value never set is an absent optional, which callers can tell from an empty string.
    EXPECT_FALSE(before->titleDisplayName.has_value());
    EXPECT_FALSE(before->avatarUrl.has_value());

    ASSERT_TRUE(s.updateDisplayName(t, "Robo").ok());
    ASSERT_TRUE(s.updateAvatarUrl(t, "21").ok());
    auto after = s.getAccountInfo(t);
    ASSERT_TRUE(after.ok());
    EXPECT_EQ(after->titleDisplayName.value_or(""), "Robo");
    EXPECT_EQ(after->avatarUrl.value_or(""), "21");
}

// One name to try and the outcome expected. The name is a C string, so a case cannot contain a NUL
// character: the text would end there.
struct NameCase {
    const char* name;
    int error;  // 0: accepted
};

// Each NameCase runs as a separate test with a fresh Service, so no name can collide with one set
// by an earlier case.
class DisplayNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(DisplayNames, FollowLengthAndCharacterRules) {
    Service s(memoryOptions());
    std::string t = signIn(s, "dev");
    auto r = s.updateDisplayName(t, GetParam().name);
    // Read after the attempt in both outcomes, so that a refused name is also shown to have left
    // the account without one.
    auto info = s.getAccountInfo(t);
    ASSERT_TRUE(info.ok());
    if (GetParam().error == 0) {
        ASSERT_TRUE(r.ok()) << r.error().message;
        EXPECT_EQ(info->titleDisplayName.value_or(""), GetParam().name);
    } else {
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().code, GetParam().error);
        EXPECT_FALSE(info->titleDisplayName.has_value());
    }
}

// Length is counted in UTF-16 units, from 3 to 25: the Korean name takes 9 bytes in UTF-8 but 3
// units, and passes. Three zero-width spaces are also 3 units, so that case fails for its
// characters and not its length. The literal after \xFF is split because a hex escape takes in
// every hex digit that follows, and "cd" would become part of it.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayNames,
    ::testing::Values(NameCase{"ab.", 0},                         // two letters with the dot
                      NameCase{"abc", 0}, NameCase{"로봇왕", 0},  // three units, Korean too
                      NameCase{"a b c", 0},                       // blanks inside
                      NameCase{"1234567890123456789012345", 0},   // 25 units
                      NameCase{"12345678901234567890123456", errc::InvalidDisplayName},  // 26 units
                      NameCase{"ab", errc::InvalidDisplayName},  // too short
                      NameCase{"", errc::InvalidDisplayName},
                      NameCase{" abc", errc::InvalidDisplayName},    // leading blank
                      NameCase{"abc ", errc::InvalidDisplayName},    // trailing blank
                      NameCase{"ab\ncd", errc::InvalidDisplayName},  // control character
                      // Characters that show as nothing or turn the text around.
                      NameCase{"ab\u200Bc", errc::InvalidDisplayName},  // zero-width space
                      NameCase{"\u200B\u200B\u200B", errc::InvalidDisplayName},
                      NameCase{"ab\u200Dc", errc::InvalidDisplayName},    // zero-width joiner
                      NameCase{"ab\u2060c", errc::InvalidDisplayName},    // word joiner
                      NameCase{"\uFEFFabc", errc::InvalidDisplayName},    // byte order mark
                      NameCase{"ab\u00ADc", errc::InvalidDisplayName},    // soft hyphen
                      NameCase{"ab\u202Ecba", errc::InvalidDisplayName},  // right-to-left override
                      NameCase{"ab\u2067c\u2069", errc::InvalidDisplayName},     // isolate
                      NameCase{"\u3164\u3164\u3164", errc::InvalidDisplayName},  // Hangul filler
                      NameCase{"ab\xFF"
                               "cd",
                               errc::InvalidDisplayName},  // not UTF-8
                      // 13 characters outside the basic plane are 26 UTF-16 units.
                      NameCase{"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"
                               "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"
                               "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"
                               "\xF0\x9F\x98\x80",
                               errc::InvalidDisplayName}));

TEST(Accounts, DisplayNameTakenByAnotherPlayerFailsWithNameNotAvailable) {
    Service s(memoryOptions());
    std::string a = signIn(s, "a");
    std::string b = signIn(s, "b");
    ASSERT_TRUE(s.updateDisplayName(a, "Mecha").ok());

    // The first spelling is an exact match and the others differ only in case, so names are
    // compared without regard to case.
    for (const char* taken : {"Mecha", "mecha", "MECHA"}) {
        auto r = s.updateDisplayName(b, taken);
        ASSERT_FALSE(r.ok()) << taken;
        EXPECT_EQ(r.error().code, errc::NameNotAvailable) << taken;
    }
    // A look-alike with an invisible character inside does not register beside it.
    auto lookAlike = s.updateDisplayName(b, "Mec\u200Bha");
    ASSERT_FALSE(lookAlike.ok());
    // The error is the one for a malformed name, not NameNotAvailable: the character itself is
    // refused, whoever holds the similar name.
    EXPECT_EQ(lookAlike.error().code, errc::InvalidDisplayName);
    // The holder may set its own name again, and a freed name can be taken.
    EXPECT_TRUE(s.updateDisplayName(a, "Mecha").ok());
    ASSERT_TRUE(s.updateDisplayName(a, "Other").ok());
    EXPECT_TRUE(s.updateDisplayName(b, "Mecha").ok());
}

TEST(Accounts, ServerTimeFollowsTheInjectedClock) {
    // Declared before the Service that receives its address, so it is destroyed after it.
    ManualClock clock(testing::testStart());
    Service s(memoryOptions(&clock));
    EXPECT_EQ(*s.getTime(), testing::testStart());
    clock.advance(std::chrono::seconds(90));
    // The comparison is exact, so any real time leaking into the answer would show up here.
    EXPECT_EQ(*s.getTime(), testing::testStart() + std::chrono::seconds(90));
}

struct TickCase {
    int year;
    unsigned month;
    unsigned day;
    std::int64_t seconds;  // whole seconds on the tick scale
};

// Worked for 1970-01-01: 719162 days lie between it and 0001-01-01, and 719162 * 86400 =
// 62135596800. The year 2000 starts 10957 days later, which adds 946684800 and gives 63082281600.
TEST(Time, TickScaleMatchesTheCalendar) {
    // Seconds since 0001-01-01: days * 86400, days counted in the proleptic Gregorian calendar.
    const TickCase cases[] = {
        {1970, 1, 1, 62135596800},
        {2000, 1, 1, 63082281600},
        {2025, 3, 5, 63876729600},
    };
    for (const TickCase& c : cases) {
        // Starting from a std::chrono::year makes each / build up a calendar date; sys_days then
        // turns it into midnight UTC of that day.
        TimePoint t = std::chrono::sys_days{std::chrono::year{c.year} / c.month / c.day};
        EXPECT_EQ(toTickSeconds(t), c.seconds) << c.year;
        EXPECT_EQ(toTicks(t), c.seconds * kTicksPerSecond) << c.year;
        // The way back is checked as well, so the two directions cannot drift apart by a shared
        // offset error.
        EXPECT_EQ(fromTickSeconds(c.seconds), t) << c.year;
    }
    // Sub-second parts are cut, not rounded.
    TimePoint t = fromTickSeconds(63876729600) + std::chrono::milliseconds(999);
    // At 999 ms past the second, rounding would give 63876729601.
    EXPECT_EQ(toTickSeconds(t), 63876729600);
}

}  // namespace
}  // namespace backend
