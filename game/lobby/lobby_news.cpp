// The hub's news, the phone reward, the review prompt and the back key.
#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/client.h"
#include "backend/service.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/templates.h"
#include "engine/platform/platform.h"
#include "engine/text/format.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "game/battle/stage_rules.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/data/record_json.h"
#include "game/core/manager/dialogs.h"
#include "game/core/manager/game_manager.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/scenes/screen_ui.h"
#include "game/core/widgets/increasing_num.h"
#include "game/core/widgets/skeleton_ani_done.h"
#include "game/lobby/lobby_paths.h"
#include "game/lobby/lobby_scene.h"

namespace paths = lobby_paths;

namespace {

using Json = nlohmann::json;

using screen_ui::setLabel;

// A whole number held as a JSON number or text.
std::optional<std::int64_t> wholeNumber(const Json& v) {
    // Integers are returned directly. Other numbers lose their fraction (2.9 gives 2), and text
    // must be a number to its last character: "12" gives 12, while "12a" and "" give no value.
    // Other JSON types, such as true or null, leave the text empty and give no value either.
    std::string text;
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number()) text = std::to_string(static_cast<std::int64_t>(v.get<double>()));
    if (v.is_string()) text = v.get<std::string>();
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const long long n = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0') return std::nullopt;
    return n;
}

// Today's day of the month on the server clock.
int serverDay(const GameManager& gm) {
    // Cuts the server time to its day, so the result changes only at that clock's midnight. It is
    // compared with the stored `videoday`.
    const auto days = std::chrono::floor<std::chrono::days>(gm.serverTime);
    return static_cast<int>(static_cast<unsigned>(std::chrono::year_month_day(days).day()));
}

bool anyPopupOpen() {
    // Looks under the same root as closeAllPopups, so both agree on what counts as a popup. Hidden
    // popups are passed over, and without a camera or root the answer is false.
    engine::GameObject* camera = LobbyScene::uiCamera();
    engine::GameObject* root = camera ? camera->parent() : nullptr;
    if (!root) return false;
    for (UIPopup* p : root->getComponentsInChildren<UIPopup>(false))
        if (p->gameObject().activeInHierarchy()) return true;
    return false;
}

}  // namespace

// ---- news -------------------------------------------------------------------------------------

void LobbyScene::getNews() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    engine::Ref<LobbyScene> self(this);
    gm->client().getTitleNews(
        static_cast<int>(backend::limits::kMaxNewsItems),
        [self](const backend::TitleNewsResult& result) {
            // The answer can arrive after the hub has gone, so the reference is tested before any
            // item is handled.
            LobbyScene* hub = self.get();
            if (!hub) return;
            for (const backend::TitleNewsItem& item : result.news)
                hub->newsItem(item.title, item.body);
        },
        gm->apiErrorCallback());
}

bool LobbyScene::newsItem(const std::string& title, const std::string& body) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return false;
    // With exceptions turned off, a body that is not valid JSON gives a discarded value. That is
    // not an object, so the item is skipped instead of throwing inside the network callback.
    const Json json = Json::parse(body, nullptr, false);
    if (!json.is_object() || !json.contains("hide")) return false;
    // Only items whose "hide" is 1, as a number or as the text "1", go further. A missing or
    // unreadable value counts as 0.
    if (wholeNumber(json["hide"]).value_or(0) != 1) return false;
    std::vector<std::string>& shown = gm->lobbyData.hideNewslist;
    // An item is known by its title alone. A changed body under the same title is not shown again,
    // and two items with one title count as one.
    if (std::find(shown.begin(), shown.end(), title) != shown.end()) return false;
    // An item without a text for the player's country is not shown, and does not count as
    // shown, so its gift is still there once the item is mended.
    const std::string country = BrelkoUtils::getContryCode(gm->Launguage);
    // Looks up a member that holds one text per country code, and gives no value when the member,
    // the country or a string is missing. Both the title and the text must be found for the item
    // to be shown.
    auto textOf = [&](const char* member) -> std::optional<std::string> {
        auto it = json.find(member);
        if (it == json.end() || !it->is_object()) return std::nullopt;
        auto t = it->find(country);
        if (t == it->end() || !t->is_string()) return std::nullopt;
        return t->get<std::string>();
    };
    const auto top = textOf("title");
    const auto text = textOf("text");
    if (!top || !text) return false;
    shown.push_back(title);
    gm->saveUserDataToServer(
        {{std::string(ServerDataKeys::lobbyData), RecordJson::write(gm->lobbyData)}});
    const std::string action = json.contains("action") && json["action"].is_string()
                                   ? json["action"].get<std::string>()
                                   : "";
    // The value travels to grantNews as JSON text, so the dialog's callback owns a plain string
    // and not a reference into `json`, which ends with this call. An item without a value passes
    // "{}", which grants nothing.
    const std::string value = json.contains("value") ? json["value"].dump() : "{}";
    engine::Ref<LobbyScene> self(this);
    gm->Dialog(*top, *text, [self, action, value] {
        if (self) self->grantNews(action, value);
    });
    return true;
}

void LobbyScene::grantNews(const std::string& action, const std::string& valueJson) {
    GameManager* gm = GameManager::Instance();
    // Any action other than "get", including the empty one of a purely informative item, ends here
    // without a gift or a sound.
    if (!gm || action != "get") return;
    const Json value = Json::parse(valueJson, nullptr, false);
    // Gives the amount stored under a key, or no value when the value is not an object, lacks the
    // key or does not hold a whole number. A broken gift is therefore passed over, not paid as 0.
    auto amountOf = [&](const char* key) -> std::optional<std::int64_t> {
        if (!value.is_object() || !value.contains(key)) return std::nullopt;
        return wholeNumber(value[key]);
    };
    UserData& ud = gm->userData;
    // The gift and the list that marks the item shown are stored together, so a quit at any
    // moment leaves either both or neither (and the item comes again, once).
    const std::string lobbyKey(ServerDataKeys::lobbyData);
    auto saveUser = [&] { gm->saveReward(0, {lobbyKey, std::string(ServerDataKeys::userData)}); };
    // Only the first kind found is paid, in the order ruby, gift, bomb, gold: {"ruby": 5, "gold":
    // 100} pays 5 rubies and no gold.
    if (auto n = amountOf("ruby")) {
        gm->saveReward(static_cast<std::int32_t>(*n), {lobbyKey});
        UpdateRuby();
        gm->Toast(engine::format(gm->getString("루비를 {0}개를 받았습니다."), *n));
    } else if (auto g = amountOf("gift")) {
        // Here the number is not an amount but an entry for the box list, kept as text: "gift": 3
        // adds the one entry "3".
        ud.boxlist.push_back(std::to_string(*g));
        saveUser();
        if (newEquipment) newEquipment->setActive(true);
    } else if (auto b = amountOf("bomb")) {
        // The record is changed before the save, which is given only the names of the records and
        // not their contents.
        ud.bomb += static_cast<std::int32_t>(*b);
        saveUser();
        if (bombNum) bombNum->SetNum(ud.bomb);
        gm->Toast(gm->getString("선물을 받았습니다."));
    } else if (auto gold = amountOf("gold")) {
        ud.gold += *gold;
        if (goldNum) goldNum->SetNum(ud.gold);
        saveUser();
        gm->Toast(gm->getString("선물을 받았습니다."));
    }
    gm->Effect_sound("Sounds/itemget");
}

// ---- phone reward -----------------------------------------------------------------------------

void LobbyScene::shwoPhone() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // The next try is booked before the early returns below, so a skipped turn does not end the
    // cycle. Cancelling first keeps a single timer when the method is also called directly.
    cancelInvoke("shwoPhone");
    invoke("shwoPhone", engine::Random::range(20.0f, 25.0f));
    engine::GameObject* phone = Phone ? &Phone->gameObject() : nullptr;
    // The phone stays away while a reward is on offer, while it is already ringing, or while a
    // popup is open that it would disturb.
    if ((RewardDialog && RewardDialog->activeSelf()) || (phone && phone->activeSelf()) ||
        anyPopupOpen())
        return;
    const UserData& ud = gm->userData;
    // The cap holds only while the stored day is today. A count left from another day does not
    // block the phone.
    if (ud.videoday == serverDay(*gm) && ud.videonum >= kDailyVideoCap) return;
    if (!phone) return;
    gm->Effect_sound("Sounds/phonevibration");
    phone->setActive(true);
    Phone->SkeletonAniDoneSetAnimation("free", false, 1.0f, 1.0f);
}

void LobbyScene::PhoneClick(engine::GameObject*) {
    GameManager* gm = GameManager::Instance();
    engine::GameObject* dialog = RewardDialog.get();
    if (!gm || !dialog) return;
    gm->Effect_sound("Sounds/voice_girlselect");
    if (Phone) Phone->gameObject().setActive(false);
    dialog->setActive(true);
    static const char* const icons[] = {"i_bomb", "i_fuel", "i_booster", "i_shield",
                                        "i_ruby", "i_gold", "i_bolt"};
    // The roll picks the icon and the amount together, so the order of `icons` and the case
    // numbers must stay in step: 0 is two bombs, 3 is four shields and 4 is the ruby range. Only
    // the bolt, at 6, uses the default branch.
    const int roll = engine::Random::range(0, 7);
    int amount = 0;
    switch (roll) {
        case 0:
            amount = 2;
            break;
        case 1:
            amount = 2;
            break;
        case 2:
            amount = 4;
            break;
        case 3:
            amount = 4;
            break;
        case 4:
            amount = engine::Random::range(10, 12);
            break;
        case 5:
            amount = engine::Random::range(20, 25);
            break;
        default:
            amount = engine::Random::range(100, 120);
            break;
    }
    if (engine::GameObject* image = dialog->find(paths::kRewardImage))
        if (auto* sprite = image->getComponent<engine::UISprite>()) {
            sprite->setImage({Images, icons[roll]});
            // The sprite is brought back to its natural size before it is enlarged, so 50 by 40
            // becomes 80 by 64 each time. Without this step the factor of 1.6 would be applied
            // again to the size left by the reward before.
            sprite->makePixelPerfect();
            sprite->setSize(static_cast<int>(static_cast<float>(sprite->width()) * 1.6f),
                            static_cast<int>(static_cast<float>(sprite->height()) * 1.6f));
        }
    // The dialog itself is the only store of the rolled reward. RewardedAdCompletedHandler reads
    // the amount back from this label and the kind from the sprite's name, so the "x " prefix and
    // the icon names must match there.
    setLabel(dialog, paths::kRewardNum, engine::format("x {0}", amount));
}

void LobbyScene::videoClick(engine::GameObject*) {
    engine::RewardedVideoService& video = engine::Platform::rewardedVideo();
    // Pays nothing itself. When no video is ready the press only starts loading one, and a later
    // press can show it.
    if (video.isReady())
        video.show();
    else
        video.load();
}

void LobbyScene::RewardedAdCompletedHandler() {
    GameManager* gm = GameManager::Instance();
    engine::GameObject* dialog = RewardDialog.get();
    // A reward is due only while the dialog is open. It is closed before paying, so a second
    // completion event finds it inactive and pays nothing.
    if (!gm || !dialog || !dialog->activeSelf()) return;
    dialog->setActive(false);
    UserData& ud = gm->userData;
    countRewardedVideo(serverDay(*gm), ud.videoday, ud.videonum);
    std::string amountText;
    if (engine::GameObject* num = dialog->find(paths::kRewardNum))
        if (auto* l = num->getComponent<engine::UILabel>()) amountText = l->text();
    // Undoes the format of PhoneClick: "x 24" becomes "24" and then 24. An empty or missing label
    // gives 0, so nothing is added.
    if (amountText.rfind("x ", 0) == 0) amountText.erase(0, 2);
    const std::int64_t amount = std::atoll(amountText.c_str());
    std::string icon;
    if (engine::GameObject* image = dialog->find(paths::kRewardImage))
        if (auto* s = image->getComponent<engine::UISprite>()) icon = s->spriteName();
    // Cuts the seven characters of "(Clone)", so "i_gold(Clone)" still matches "i_gold" below. An
    // icon that matches no branch adds nothing.
    if (const auto clone = icon.find("(Clone)"); clone != std::string::npos) icon.erase(clone, 7);
    if (icon == "i_ruby") {
        // The day's video count and the rubies it paid are stored together.
        gm->saveReward(static_cast<std::int32_t>(amount), {std::string(ServerDataKeys::userData)});
        UpdateRuby();
    } else if (icon == "i_gold") {
        ud.gold += amount;
        if (goldNum) goldNum->SetNum(ud.gold);
    } else if (icon == "i_fuel") {
        ud.fuel += amount;
        if (fuelNum) fuelNum->SetNum(ud.fuel);
    } else if (icon == "i_shield") {
        ud.shield += amount;
        if (shieldNum) shieldNum->SetNum(ud.shield);
    } else if (icon == "i_bolt") {
        ud.bolt += amount;
        if (boltNum) boltNum->SetNum(ud.bolt);
    } else if (icon == "i_booster") {
        ud.booster += amount;
        if (boosterNum) boosterNum->SetNum(ud.booster);
    } else if (icon == "i_bomb") {
        ud.bomb += static_cast<std::int32_t>(amount);
        if (bombNum) bombNum->SetNum(ud.bomb);
    }
    gm->Effect_sound("Sounds/itemget", 0.2f);
    // The ruby branch has already stored the user record through saveReward, so only the other
    // kinds need this save. It also stores the day's video count.
    if (icon != "i_ruby")
        gm->saveUserDataToServer({{std::string(ServerDataKeys::userData), RecordJson::write(ud)}});
    // Starts loading the next video now, so that it can be ready when the phone next rings.
    engine::Platform::rewardedVideo().load();
}

// ---- review prompt and back key ---------------------------------------------------------------

void LobbyScene::showReivewPopUp() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    reviewDialog(gm->getString("좋은 일이 일어나셨나요? ㅎㅎ..\n개발자에게 리뷰를 남겨주세요~!"),
                 gm->getString("아니오"), false);
}

void LobbyScene::reviewDialog(const std::string& text, const std::string& closeText,
                              bool quitOnClose) {
    engine::GameObject* camera = uiCamera();
    // Tests that the template is registered before building it, so a missing template means no
    // prompt.
    if (!camera || !engine::Templates::has(DialogTemplates::Dialog)) return;
    engine::GameObject* dialog = engine::instantiate(DialogTemplates::Dialog, camera);
    if (!dialog) return;
    dialog->setName(paths::kReviewDialog);
    dialog->transform().setLocalScale(1.0f);
    setLabel(dialog, "Child/top_txt", "");
    setLabel(dialog, "Child/text", text);
    setLabel(dialog, "Child/noButton/Label", closeText);
    auto* popup = dialog->getComponent<UIPopup>();
    if (!popup) return;
    popup->objectdestoy = true;
    // The rating mark is written to disk before the review page opens, since the player may not
    // come back to the game. From then on onBackKey shows the plain exit question.
    popup->OnYesCallback = [](engine::GameObject&) {
        engine::Prefs::setInt("rating", 1);
        engine::Prefs::save();
        if (GameManager* gm = GameManager::Instance()) gm->gotoReview();
    };
    // When the prompt stands in for the exit question, both refusing and closing it quit the game.
    // In the other form neither callback is set here, so the player stays in the hub.
    if (quitOnClose) {
        auto quit = [](engine::GameObject&) { engine::Platform::application().quit(); };
        popup->OnNoCallback = quit;
        popup->OnCloseCallback = quit;
    }
}

void LobbyScene::onBackKey(UIPopup* top) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    if (top) {
        engine::GameObject& obj = top->gameObject();
        // The review dialog is destroyed directly, not closed through onCloseClicked, because its
        // close callback may be the one that quits. Pressing back on the exit prompt therefore
        // returns to the hub.
        if (obj.name() == "ReviewDialog") {
            engine::destroy(obj);
        } else if (obj.name() == "TutorialPopup") {
            // The tutorial popup goes through TutorialSkip, so that back counts as a skip and not
            // as a plain close.
            TutorialSkip(&obj);
        } else {
            top->onCloseClicked();
        }
        return;
    }
    // With no popup open, back means leaving the game. A player who has not yet agreed to a review
    // gets the review prompt, whose other button quits; after that a simple yes or no question is
    // used.
    if (engine::Prefs::getInt("rating", 0) != 0) {
        gm->Dialog("", gm->getString("게임을 종료 하시겠습니까?"),
                   [] { engine::Platform::application().quit(); });
        return;
    }
    reviewDialog(gm->getString("좋은 리뷰를 남겨주시면 좋은 일이 일어날지 몰라요~!"),
                 gm->getString("종료"), true);
}
