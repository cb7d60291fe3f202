// The title scene: version check, consent, display name and the way on to the story or hub.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/render/text_measure.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "game/core/data/record_json.h"
#include "game/core/data/translation.h"
#include "game/core/testing/screen_layout.h"
#include "scene_fixture.h"

namespace {

// The tests compare these with toast() and alert() character for character, so an edit to a title
// scene text, even to its odd closing "!.", has to be repeated here.
constexpr const char* kConnecting = "서버에 접속중입니다!.";
constexpr const char* kUpdate = "최신 버전으로 업데이트 하셔야 합니다. 업데이트 하시겠습니까?";
constexpr const char* kEmpty = "이름을 입력해주세요!";
constexpr const char* kShort = "이름을 3자 이상 입력해주세요!";
constexpr const char* kLong = "이름은 15자까지 허용이 됩니다.";
constexpr const char* kForbidden = "허용되지 않는 단어를 포함하고 있습니다.";
constexpr const char* kTaken = "이미 사용된 이름입니다. 다른 이름을 입력하여 주세요!.";

// Pairs a version text with the number expected from it. Since 0 also stands for "no usable
// version", a malformed text and a missing member look alike to the caller.
struct VersionParseCase {
    const char* json;
    float expected;
};

class TitleVersionParse : public ::testing::TestWithParam<VersionParseCase> {};

// The comparison is exact, so 1.14 has to be rounded to the same float as the literal 1.14f. A
// whole number is accepted (2 gives 2.0f), while a quoted number, a bare number outside an object
// and text that is not JSON all give 0 instead of failing.
TEST_P(TitleVersionParse, ReadsTheAndroidMemberAsAFloat) {
    EXPECT_EQ(TitleScene::parseServerVersion(GetParam().json), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, TitleVersionParse,
                         ::testing::Values(VersionParseCase{"{\"android\": 1.14}", 1.14f},
                                           VersionParseCase{"{\"android\": 2}", 2.0f},
                                           VersionParseCase{"{\"ios\": 1.2}", 0.0f},
                                           VersionParseCase{"{\"android\": \"1.2\"}", 0.0f},
                                           VersionParseCase{"1.2", 0.0f},
                                           VersionParseCase{"not json", 0.0f}));

// The published version against the client's 1.14.
struct VersionCase {
    // Becomes the ending of the test's name, so it must be unique in the table and hold just
    // letters, digits or underscores.
    const char* name;
    const char* version;  // title data "version"; "" for none
    bool forcesUpdate;
    bool connectingHidden;
};

class TitleVersion : public SceneTest, public ::testing::WithParamInterface<VersionCase> {
  protected:
    // The parameter is already set when the fixture is constructed, so the published version can
    // be handed to the base before anything is opened.
    TitleVersion() : SceneTest(GetParam().version) {}
};

TEST_P(TitleVersion, ForcesTheUpdateOnlyForANewerVersion) {
    const VersionCase& c = GetParam();
    // Stores a device identifier first. Without one the scene waits at the sign-in and never asks
    // for the title data.
    knownDevice();
    open(kTitleSceneName);
    ASSERT_TRUE(isActive("Connecting"));
    // Counts the request, not its answer. The three frames that follow give the answer time to
    // arrive and to be acted on.
    ASSERT_TRUE(stepUntil([&] { return sent(backend::request::GetTitleData) > 0; }));
    world().step(3);
    EXPECT_EQ(alert() == kUpdate, c.forcesUpdate) << alert();
    // The connecting notice goes away once the version is accepted. With a forced update it stays,
    // so the player can't get past it.
    EXPECT_EQ(!isActive("Connecting"), c.connectingHidden);
    if (c.forcesUpdate) {
        // The alert stays through the back key and its OK button, which opens the store page
        // and quits at every press.
        engine::UIAutomation::backKey();
        world().step(20);
        EXPECT_EQ(alert(), kUpdate);
        tap("AlertDialog/Child/yesButton");
        world().step(20);
        EXPECT_EQ(alert(), kUpdate);
        ASSERT_FALSE(doubles_.application.openedUrls.empty());
        // Looks at the last opened page and at a minimum of quits, because the button may be
        // pressed repeatedly and the alert remains for the next press.
        EXPECT_EQ(doubles_.application.openedUrls.back(), manager()->settings().storePageUrl);
        EXPECT_GE(doubles_.application.quitCount, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Published, TitleVersion,
                         ::testing::Values(VersionCase{"same", "{\"android\": 1.14}", false, true},
                                           VersionCase{"older", "{\"android\": 1.13}", false, true},
                                           VersionCase{"newer", "{\"android\": 1.15}", true, false},
                                           VersionCase{"muchNewer", "{\"android\": 2}", true,
                                                       false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Publishes no version, so the scene gets an answer to its request but nothing to compare with.
class TitleWithoutVersion : public SceneTest {
  protected:
    TitleWithoutVersion() : SceneTest("") {}
};

TEST_F(TitleWithoutVersion, TheStartButtonKeepsAnsweringThatItIsConnecting) {
    knownDevice();
    open(kTitleSceneName);
    ASSERT_TRUE(stepUntil([&] { return sent(backend::request::GetTitleData) > 0; }));
    world().step(5);
    // Zero here means the version is still unknown. The start button goes by that and answers with
    // a toast instead of moving on to the consent.
    EXPECT_EQ(title()->server_version, 0.0f);
    tap("StartButton");
    EXPECT_EQ(toast(), kConnecting);
    EXPECT_FALSE(isActive("privacyPopUp"));
}

// The plain fixture, with the version that SceneTest publishes by default. Each test prepares its
// own account.
class Title : public SceneTest {};

TEST_F(Title, BeforeTheSignInTheStartButtonAnswersThatItIsConnecting) {
    // No stored identifier: the game waits for the game-services sign-in, which never ends.
    open(kTitleSceneName);
    world().stepSeconds(3.0f);
    // No title data request after three seconds shows that the version check waits for the sign-in
    // and does not run beside it.
    EXPECT_EQ(sent(backend::request::GetTitleData), 0);
    tap("StartButton");
    EXPECT_EQ(toast(), kConnecting);
    EXPECT_TRUE(isActive("Connecting"));
}

TEST_F(Title, WithoutTheStoredRecordsNothingIsAskedOrSaved) {
    // The records never arrive: the consent and name would otherwise be asked on the
    // constructor's records, and the consent would overwrite the stored ones.
    store("tester", "lobbyData", "{\"agree\":0,\"checkInDay\":7}");
    knownDevice();
    open(kTitleSceneName);
    ASSERT_NE(manager(), nullptr);
    // The failure is set on the manager's client, so it has to follow open, which brings the
    // manager up, and has to come before the frames in which the answers arrive.
    manager()->client().failRequests(backend::request::GetUserData);
    // The account has neither name nor records: the name is read, the records fail.
    ASSERT_TRUE(stepUntil([&] { return title()->server_version != 0.0f; }));
    world().step(5);
    // Both flags are asserted so that the toast below has one possible cause: the name has been
    // read and the version is known, and just the records are missing.
    ASSERT_TRUE(manager()->nameReady);
    ASSERT_FALSE(manager()->lobbyReady);
    tap("StartButton");
    EXPECT_EQ(toast(), kConnecting);
    EXPECT_FALSE(isActive("privacyPopUp"));
    EXPECT_FALSE(isActive("InputDialog"));
    // Asked directly, the consent refuses to save.
    sendMessage(*at("TitleScene"), "AgreeClick", engine::Value(at("privacyPopUp/Child/agree")));
    // Six seconds leave room for the save loop to run. The stored text must come back unchanged,
    // with checkInDay still 7. A save from fresh records would have lost that value.
    world().stepSeconds(6.0f);
    EXPECT_EQ(stored("tester", "lobbyData"), "{\"agree\":0,\"checkInDay\":7}");
    EXPECT_EQ(activeScene(), kTitleSceneName);
}

// Follows the consent through to storage. The stored record starts with agree 0 and a checkInDay
// of 7, which plays no part in the consent and so reveals whether the rest of the record survives
// the save.
TEST_F(Title, ConsentIsSavedOverTheStoredRecordAndTheNameIsAskedNext) {
    store("tester", "lobbyData", "{\"agree\":0,\"checkInDay\":7}");
    openTitleSignedIn();
    tap("StartButton");
    ASSERT_TRUE(isActive("privacyPopUp"));
    EXPECT_FALSE(isActive("InputDialog"));
    tap("privacyPopUp/Child/agree");
    // No frame is stepped after the tap: closing the consent and opening the name dialog both
    // happen inside the click.
    EXPECT_FALSE(isActive("privacyPopUp"));
    ASSERT_TRUE(isActive("InputDialog"));
    EXPECT_EQ(text("InputDialog/Child/tip"),
              "이름을 적어주세요. 본인의 이름일수록 몰입도가 높아집니다!");
    EXPECT_EQ(text("InputDialog/Child/input/hint"), kEmpty);
    world().stepSeconds(6.0f);  // the save loop writes it
    // Reads the record back through the parser instead of comparing text, so the order and number
    // of saved members don't matter. Agree must have become 1 and checkInDay must still be 7.
    auto saved = RecordJson::read<LobbyData>(stored("tester", "lobbyData"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->agree, 1);
    EXPECT_EQ(saved->checkInDay, 7);
}

TEST_F(Title, PrivacyDetailsOpenThePolicyPage) {
    openTitleSignedIn();
    tap("StartButton");
    tap("privacyPopUp/Child/detail");
    // Exactly one page is opened for one tap. The popup must remain, as reading the policy is not
    // an answer to it.
    ASSERT_EQ(doubles_.application.openedUrls.size(), 1u);
    EXPECT_FALSE(doubles_.application.openedUrls[0].empty());
    EXPECT_TRUE(isActive("privacyPopUp"));
}

// Relative luminance and contrast ratio of two colours, as readability guidelines count them.
double luminance(const engine::Color& c) {
    // Undoes the gamma of one channel given from 0 to 1: small values are divided, the others go
    // through the power curve. Both parts meet near 0.03928, so there is no visible jump between
    // them.
    auto lin = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // The three weights add up to 1, so white gives 1 and black gives 0. Green counts most and
    // blue least; alpha is not looked at.
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

TEST_F(Title, TheTypedNameIsReadableOnTheInputBox) {
    openTitleSignedIn();
    // The dialog is never opened here. The box is looked up while hidden, since its colours don't
    // depend on being shown.
    engine::GameObject* box = at("InputDialog/Child/input");
    ASSERT_NE(box, nullptr);
    auto* sprite = box->getComponent<engine::UISprite>();
    auto* typed = box->find("text")->getComponent<engine::UILabel>();
    // The sprite, the label and the picture's data are all needed below. Without this stop a
    // renamed child or a missing picture would end in a null access instead of a failed test.
    ASSERT_TRUE(sprite && typed && sprite->spriteInfo());
    const engine::Color& tint = sprite->color();
    const engine::Color& picture = sprite->spriteInfo()->color;
    // The tint multiplies the picture channel by channel, so neither colour alone tells what is
    // behind the text. A white picture tinted 0.5 ends up as 0.5 grey. Alpha is set to 1 because
    // the box is treated as opaque.
    const engine::Color background{tint.r * picture.r, tint.g * picture.g, tint.b * picture.b, 1};
    const double a = luminance(background), b = luminance(typed->color());
    // The lighter value goes on top, so dark text on a light box and the reverse are judged alike.
    // The ratio runs from 1 for equal colours to 1.05 / 0.05 = 21 for black on white, and 4.5 is
    // the least accepted.
    const double contrast = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
    EXPECT_GE(contrast, 4.5) << "typed text on the name box";
}

struct PrivacyCase {
    const char* name;
    int language;
    // Tells which of the two policy pages in the settings is expected for the language.
    bool korean;
};

class TitlePrivacy : public SceneTest, public ::testing::WithParamInterface<PrivacyCase> {};

TEST_P(TitlePrivacy, KoreanPlayersGetTheKoreanPolicyPage) {
    // The language goes in with the opening, so it is in force before the popup picks a page.
    openTitleSignedIn(GetParam().language);
    tap("StartButton");
    tap("privacyPopUp/Child/detail");
    ASSERT_EQ(doubles_.application.openedUrls.size(), 1u);
    const GameSettings& settings = manager()->settings();
    ASSERT_FALSE(settings.privacyUrlKorean.empty());
    // The two addresses must differ, or the comparison below would pass whichever page was chosen.
    ASSERT_NE(settings.privacyUrlKorean, settings.privacyUrl);
    EXPECT_EQ(doubles_.application.openedUrls[0],
              GetParam().korean ? settings.privacyUrlKorean : settings.privacyUrl);
}

// Japanese is in the table to show that a language without a page of its own gets the general one,
// just as English does.
INSTANTIATE_TEST_SUITE_P(Languages, TitlePrivacy,
                         ::testing::Values(PrivacyCase{"Korean", 23, true},
                                           PrivacyCase{"English", 10, false},
                                           PrivacyCase{"Japanese", 22, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Describes an account and a device before the start button is tapped, and what the tap leads to.
// At most one of the two questions is asked at a time, so no row sets both flags.
struct StartCase {
    const char* name;
    const char* lobbyData;      // stored; "" for none
    const char* displayName;    // stored; "" for none
    int introdone;              // -1: not stored
    const char* expectedScene;  // "" when the title stays
    bool asksConsent;
    bool asksName;
};

class TitleStart : public SceneTest, public ::testing::WithParamInterface<StartCase> {};

// Builds the stored state first and opens the scene afterwards, because the records and the name
// are read during the sign-in.
TEST_P(TitleStart, GoesWhereTheAccountAndTheDeviceLeadIt) {
    const StartCase& c = GetParam();
    // An empty text stores nothing at all, which is a different starting point from storing an
    // empty record.
    if (*c.lobbyData) store("tester", "lobbyData", c.lobbyData);
    if (*c.displayName) {
        ASSERT_TRUE(service().updateDisplayName(ticketOf("tester"), c.displayName).ok());
    }
    // With -1 the key is left out of the preferences, so the table can tell "never written" from a
    // written 0.
    if (c.introdone >= 0) engine::Prefs::setInt("introdone", c.introdone);
    openTitleSignedIn();
    tap("StartButton");
    EXPECT_EQ(isActive("privacyPopUp"), c.asksConsent);
    EXPECT_EQ(isActive("InputDialog"), c.asksName);
    world().stepSeconds(1.0f);
    // An empty expected scene means that a second after the tap the title is still the active one.
    EXPECT_EQ(activeScene(), *c.expectedScene ? c.expectedScene : kTitleSceneName);
}

// Consent comes before the name, and the name before the story. Only agree 1 passes: 0 and -1 both
// bring up the popup, even where a name exists. A missing introdone and a stored 0 both lead to
// the Intro, while 1 leads to the Lobby.
INSTANTIATE_TEST_SUITE_P(
    Accounts, TitleStart,
    ::testing::Values(
        StartCase{"newAccount", "", "", -1, "", true, false},
        StartCase{"consentNoName", "{\"agree\":1}", "", -1, "", false, true},
        StartCase{"everythingKnown", "{\"agree\":1}", "Pilot", 1, "Lobby", false, false},
        StartCase{"storyNotSeen", "{\"agree\":1}", "Pilot", -1, "Intro", false, false},
        StartCase{"storyZero", "{\"agree\":1}", "Pilot", 0, "Intro", false, false},
        StartCase{"nameNoConsent", "{\"agree\":0}", "Pilot", 1, "", true, false},
        StartCase{"negativeConsent", "{\"agree\":-1}", "", 1, "", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Each row follows one typed name to its outcome. It is stopped in the scene by a toast or an
// alert, refused by the service, or accepted and perhaps changed on the way.
struct NameCase {
    const char* name;
    const char* typed;
    const char* toast;   // "" when none
    const char* alert;   // "" when none
    const char* stored;  // the display name sent; "" when none is sent
    const char* shown;   // GameManager::playerName afterwards
};

class TitleName : public SceneTest, public ::testing::WithParamInterface<NameCase> {
  protected:
    // Gives the consent in advance, so the start button leads straight to the name dialog. A
    // second account takes "TakenName" beforehand, which makes the service itself refuse that
    // name.
    void SetUp() override {
        store("tester", "lobbyData", "{\"agree\":1}");
        ASSERT_TRUE(service().updateDisplayName(ticketOf("rival"), "TakenName").ok());
        openTitleSignedIn();
        tap("StartButton");
        ASSERT_TRUE(isActive("InputDialog"));
    }
};

// Checks the message, the number of requests, the name the service holds and the name the manager
// shows, since a padded name differs between the last two.
TEST_P(TitleName, ChecksTheNameBeforeSendingIt) {
    const NameCase& c = GetParam();
    typeName(c.typed);
    tap("InputDialog/Child/ok");
    world().step(4);
    EXPECT_EQ(toast(), c.toast);
    EXPECT_EQ(alert(), c.alert);
    // A taken name still counts as one request, because only the service can know about it. Names
    // that fail the scene's own checks must not cause a request.
    EXPECT_EQ(sent(backend::request::UpdateDisplayName), *c.stored ? 1 : 0);
    if (*c.stored) {
        // With a name sent, an empty toast means that it was accepted. The row with a toast is the
        // refused one, and it must leave no name behind and keep the dialog open.
        if (*c.toast == '\0') {
            EXPECT_EQ(displayName("tester").value_or(""), c.stored);
            ASSERT_TRUE(manager()->playerName.has_value());
            // The manager's name has lost the closing dot that the service's copy may carry.
            EXPECT_EQ(*manager()->playerName, c.shown);
            world().stepSeconds(1.0f);
            EXPECT_EQ(activeScene(), kIntroSceneName);
        } else {
            EXPECT_FALSE(displayName("tester").has_value());
            EXPECT_FALSE(manager()->playerName.has_value());
            EXPECT_TRUE(isActive("InputDialog"));
        }
    } else {
        // After a local refusal nothing may have been kept, and a second later the game must still
        // be on the title.
        EXPECT_FALSE(manager()->playerName.has_value());
        world().stepSeconds(1.0f);
        EXPECT_EQ(activeScene(), kTitleSceneName);
    }
}

// "ab" is sent as "ab." to reach three characters and shown as "ab". A typed "ab." is sent as it
// is and also shown without its dot. Blanks are trimmed before counting, so "  철수 " counts as two.
// Fifteen Korean letters pass although they take 45 bytes in UTF-8, while eight robots are 16
// UTF-16 units and so too long.
INSTANTIATE_TEST_SUITE_P(
    Names, TitleName,
    ::testing::Values(
        NameCase{"empty", "", kEmpty, "", "", ""},
        NameCase{"blanksOnly", "   ", kEmpty, "", "", ""},
        NameCase{"oneLetter", "a", kShort, "", "", ""},
        NameCase{"twoLettersGetADot", "ab", "", "", "ab.", "ab"},
        NameCase{"twoKoreanLettersTrimmed", "  철수 ", "", "", "철수.", "철수"},
        NameCase{"three", "abc", "", "", "abc", "abc"},
        NameCase{"threeEndingInADot", "ab.", "", "", "ab.", "ab"},
        NameCase{"fifteen", "abcdefghijklmno", "", "", "abcdefghijklmno", "abcdefghijklmno"},
        NameCase{"fifteenKorean", "가나다라마바사아자차카타파하가", "", "",
                 "가나다라마바사아자차카타파하가", "가나다라마바사아자차카타파하가"},
        NameCase{"sixteen", "abcdefghijklmnop", kLong, "", "", ""},
        NameCase{"sixteenUtf16Units", "🤖🤖🤖🤖🤖🤖🤖🤖", kLong, "", "", ""},
        NameCase{"profanity", "mybadword", "", kForbidden, "", ""},
        NameCase{"taken", "TakenName", kTaken, "", "TakenName", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Title, TheProfanityAlertEmptiesTheInputOnOk) {
    store("tester", "lobbyData", "{\"agree\":1}");
    openTitleSignedIn();
    tap("StartButton");
    typeName("badword");
    tap("InputDialog/Child/ok");
    ASSERT_EQ(alert(), kForbidden);
    tap("AlertDialog/Child/yesButton");
    // Read straight after the tap, so emptying the input belongs to the alert's own button and not
    // to a later frame.
    EXPECT_EQ(nameInput()->value(), "");
}

TEST_F(Title, AFailedNameUpdateLeavesTheDialogForAnotherTry) {
    store("tester", "lobbyData", "{\"agree\":1}");
    openTitleSignedIn();
    tap("StartButton");
    // Set after the sign-in and for this one request, so what has been read up to then is not
    // affected.
    manager()->client().failRequests(backend::request::UpdateDisplayName);
    typeName("Robo");
    tap("InputDialog/Child/ok");
    world().step(5);
    // A failed request is not a taken name: no toast appears, and the dialog stays open with the
    // typed text in it.
    EXPECT_EQ(toast(), "");
    EXPECT_TRUE(isActive("InputDialog"));
    manager()->client().clearFailures();
    // The name is not typed again. The second tap sends what the input still holds, and "Robo"
    // reaching the service proves that it was kept.
    tap("InputDialog/Child/ok");
    world().stepSeconds(1.0f);
    EXPECT_EQ(displayName("tester").value_or(""), "Robo");
    EXPECT_EQ(activeScene(), kIntroSceneName);
}

// The other half of the back key's rule: with the consent popup closed, the key brings up the
// question whether to quit, and its yes button quits.
TEST_F(Title, TheBackKeyWithNoPopupAsksToQuit) {
    openTitleSignedIn();
    engine::UIAutomation::backKey();
    world().step(2);
    ASSERT_TRUE(isActive("Dialog"));
    EXPECT_EQ(text("Dialog/Child/text"), "게임을 종료 하시겠습니까?");
    tap("Dialog/Child/yesButton");
    EXPECT_GE(doubles_.application.quitCount, 1);
}

TEST_F(Title, TheBackKeyClosesTheConsentPopupFirst) {
    openTitleSignedIn();
    tap("StartButton");
    ASSERT_TRUE(isActive("privacyPopUp"));
    engine::UIAutomation::backKey();
    world().step(2);
    EXPECT_FALSE(isActive("privacyPopUp"));
    // One press does one thing. It is used up by closing the popup and must not go on to open the
    // quit question.
    EXPECT_FALSE(isActive("Dialog"));
}

TEST_F(Title, PlaysTheLogoInThePlayersLanguage) {
    openTitleSignedIn();
    ASSERT_NE(title()->titleSkeleton.get(), nullptr);
    // openTitleSignedIn is called without a language here, and the Korean animation is what that
    // default has to give.
    EXPECT_EQ(title()->titleSkeleton->animationName(), "korean");
}

TEST_F(Title, LeavingTheSceneStopsTheMusic) {
    store("tester", "lobbyData", "{\"agree\":1}");
    ASSERT_TRUE(service().updateDisplayName(ticketOf("tester"), "Pilot").ok());
    // With consent, name and a seen story in place, one tap leads to the Lobby without a question
    // in between.
    engine::Prefs::setInt("introdone", 1);
    openTitleSignedIn();
    // Makes sure that the music was playing at all. Otherwise the last check would also pass in a
    // game that never started it.
    ASSERT_TRUE(manager()->BgAudio->isPlaying());
    tap("StartButton");
    world().stepSeconds(1.0f);
    ASSERT_EQ(activeScene(), "Lobby");
    EXPECT_FALSE(manager()->BgAudio->isPlaying());
}

}  // namespace

// The name dialog's texts, measured with the fonts they are drawn in, lie inside the dialog and
// clear of each other in every language.
class TitleNameDialog : public SceneTest, public ::testing::WithParamInterface<int> {
  protected:
    // The measurer belongs to UILabel as a whole and not to one label, so it is installed before
    // any label is made and has to be taken out again.
    TitleNameDialog() { engine::render::measureLabelsWithFonts(); }
    // Without this the font measuring would stay on for whichever tests run next in the same
    // process, and their label sizes would change.
    ~TitleNameDialog() override { engine::UILabel::setMeasurer(nullptr); }
};

// Reaches the dialog as a player does: agree is 0, so the consent is asked first, and accepting it
// opens the name dialog in the language under test.
TEST_P(TitleNameDialog, TheTipFitsInsideTheDialog) {
    store("tester", "lobbyData", "{\"agree\":0}");
    openTitleSignedIn(GetParam());
    tap("StartButton");
    tap("privacyPopUp/Child/agree");
    ASSERT_TRUE(isActive("InputDialog"));
    world().step();
    engine::GameObject* dialog = at("InputDialog");
    const ScreenRect panel =
        screenRect(*dialog->find("Child/bg")->getComponent<engine::UISprite>());
    // The panel's rectangle is handed over along with the dialog, so texts are held against its
    // edges as well as against each other.
    const auto faults = textLayoutFaults(*dialog, &panel);
    std::string lines;
    // Collects the faults into one message, so a failing language lists all its misplaced texts in
    // a single run.
    for (const std::string& f : faults) lines += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << lines;
}

INSTANTIATE_TEST_SUITE_P(Languages, TitleNameDialog,
                         ::testing::Values(Translation::Korean, Translation::English,
                                           Translation::Japanese, Translation::Spanish,
                                           Translation::ChineseSimplified,
                                           Translation::ChineseTraditional));
