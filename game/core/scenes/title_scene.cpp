/*
 * Runs the title screen, from signing in to entering the lobby or the intro. A repeating check
 * waits for sign-in, then asks once for the published version, and until a version is known a
 * touch only shows a connecting message. After that a touch leads through whatever is still
 * missing: the privacy consent, then a player name, then the scene change. Progress lives in the
 * GameManager (lobbyReady, nameReady, playerName, lobbyData), so every step reads it afresh.
 * Server replies arrive later and hold a Ref to the scene, which may be gone by then.
 */
#include "game/core/scenes/title_scene.h"

#include <nlohmann/json.hpp>

#include "engine/audio/audio_source.h"
#include "engine/core/prefs.h"
#include "engine/core/resources.h"
#include "engine/platform/platform.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/text/format.h"
#include "engine/text/utf16.h"
#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "game/core/data/record_json.h"
#include "game/core/manager/game_manager.h"
#include "game/core/scenes/screen_ui.h"

namespace {

// The value of the manager's Launguage that selects the Korean logo animation and the Korean
// privacy page.
constexpr std::int32_t kKorean = 23;
// These Korean texts are also the keys handed to getString, so changing even a punctuation mark
// changes the key that is looked up.
constexpr const char* kConnectingText = "서버에 접속중입니다!.";
constexpr const char* kUpdateText = "최신 버전으로 업데이트 하셔야 합니다. 업데이트 하시겠습니까?";
constexpr const char* kNameTipText = "이름을 적어주세요. 본인의 이름일수록 몰입도가 높아집니다!";
constexpr const char* kNameHintText = "이름을 입력해주세요!";
constexpr const char* kNameShortText = "이름을 3자 이상 입력해주세요!";
constexpr const char* kNameLongText = "이름은 15자까지 허용이 됩니다.";
constexpr const char* kNameForbiddenText = "허용되지 않는 단어를 포함하고 있습니다.";
constexpr const char* kNameTakenText = "이미 사용된 이름입니다. 다른 이름을 입력하여 주세요!.";

// The manager when one exists; never creates one (the scene may be torn down at shutdown).
GameManager* existingManager() {
    // The flag is tested first so that nothing is searched for during shutdown.
    if (GameManager::isShuttingDown) return nullptr;
    return engine::findObjectOfType<GameManager>(true);
}

std::string tr(GameManager& gm, const char* ko) {
    return gm.getString(ko);
}

// The privacy-policy pages: the Korean one for Korean players, else the English one. The
// settings name the English page "privacyUrl" and may name a Korean one "privacyUrlKorean".
std::string privacyPage(bool korean, const GameManager& gm) {
    const GameSettings& settings = gm.settings();
    // A deployment without the Korean page shows the English one rather than nothing.
    if (korean && !settings.privacyUrlKorean.empty()) return settings.privacyUrlKorean;
    return settings.privacyUrl;
}

engine::UIInput* nameInput(engine::GameObject* dialog) {
    if (!dialog) return nullptr;
    // The path mirrors the layout made by buildTitleScene: the input box "input" under the
    // dialog's "Child". Null at any step gives null, so callers need one check.
    engine::GameObject* obj = dialog->find("Child/input");
    return obj ? obj->getComponent<engine::UIInput>() : nullptr;
}

using screen_ui::setLabel;

}  // namespace

float TitleScene::parseServerVersion(const std::string& versionJson) {
    // Parsing is told not to throw, so malformed text yields a value that is not an object and
    // ends as 0. For example {"android": 1.14} gives 1.14f, while a quoted "1.14" is not a number
    // and gives 0, which StartClick treats as not connected yet.
    auto json = nlohmann::json::parse(versionJson, nullptr, false);
    if (!json.is_object()) return 0.0f;
    auto it = json.find("android");
    if (it == json.end() || !it->is_number()) return 0.0f;
    // The backend holds the version as a float; compared as a double, a published 1.14 would
    // read as newer than the client's 1.14f.
    return static_cast<float>(it->get<double>());
}

void TitleScene::awake() {
    // The game starts with its title: the manager (language, translation, sign-in) is made
    // here, before the scene's texts wake and ask for their translation.
    GameManager::Instance();
    // The names are the strings that buildTitleScene gives its buttons, and "VersionCheck" is the
    // one the repeating timer calls, so both sides must change together.
    handle("StartClick", [this](const engine::Value& v) { StartClick(v.object()); });
    handle("ChangeNameOK", [this](const engine::Value& v) { ChangeNameOK(v.object()); });
    handle("AgreeClick", [this](const engine::Value& v) { AgreeClick(v.object()); });
    handle("checkClick", [this](const engine::Value& v) { checkClick(v.object()); });
    handle("PrivacyDetailClick",
           [this](const engine::Value& v) { PrivacyDetailClick(v.object()); });
    handle("VersionCheck", [this] { VersionCheck(); });
    backKey_.onNoPopup = [] { SceneBackKey::askQuit(); };
}

void TitleScene::start() {
    // The builder has filled the fields by now, which was not yet so in awake; this is why the
    // ripple is passed on here.
    backKey_.ripple = ripple;
    GameManager* gm = GameManager::Instance();
    if (gm) gm->Bg_sound("Sounds/bgm_title");
    if (engine::SkeletonAnimation* logo = titleSkeleton.get()) {
        const bool korean = gm && gm->Launguage == kKorean;
        logo->state().setAnimation(0, korean ? "korean" : "english", true);
    }
    // The first check comes after 0.1 seconds, then one every second until VersionCheck cancels
    // the timer.
    invokeRepeating("VersionCheck", 0.1f, 1.0f);
}

void TitleScene::update() {
    backKey_.update();
}

void TitleScene::onDisable() {
    // Looks for a living manager instead of calling Instance, which could make a new one while the
    // game is closing.
    if (GameManager* gm = existingManager())
        if (engine::AudioSource* music = gm->BgAudio.get()) music->stop();
}

void TitleScene::VersionCheck() {
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->client().isSignedIn()) return;  // the next second tries again
    // Signed in, so the timer has done its work. The flag next to it keeps the request to one even
    // if the check is called again.
    cancelInvoke("VersionCheck");
    if (versionAsked_) return;
    versionAsked_ = true;
    // The reply may come after the scene has been left, so the callback holds a Ref and gives up
    // when it no longer resolves.
    engine::Ref<TitleScene> self(this);
    gm->client().getTitleData(
        {"version"},
        [self](const backend::TitleDataResult& result) {
            TitleScene* scene = self.get();
            GameManager* gm = GameManager::Instance();
            if (!scene || !gm) return;
            auto it = result.data.find("version");
            if (it != result.data.end()) scene->server_version = parseServerVersion(it->second);
            // Only a greater server version asks for an update: 1.15 against a client at 1.14
            // opens the dialog, while an equal or older one just hides the connecting label.
            // Accepting opens the review page and then quits.
            if (scene->server_version > gm->version) {
                gm->AlertDialog(
                    tr(*gm, kUpdateText),
                    [] {
                        if (GameManager* m = GameManager::Instance()) m->gotoReview();
                        engine::Platform::application().quit();
                    },
                    true);
            } else if (engine::GameObject* connecting = scene->Connecting.get()) {
                connecting->setActive(false);
            }
        },
        gm->apiErrorCallback());
}

// The order of the tests sets the order of the steps. With a known version and loaded records,
// agree at 0 opens the consent, agree at 1 with the name known to be missing opens the name
// dialog, and agree at 1 with a name goes on to the lobby.
void TitleScene::StartClick(engine::GameObject*) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    if (server_version == 0.0f) {
        gm->Toast(tr(*gm, kConnectingText));
    } else if (gm->nameReady && !gm->playerName && gm->lobbyReady) {
        if (gm->lobbyData.agree <= 0) {
            if (privacyPopUp) privacyPopUp->setActive(true);
        } else {
            makeNick();
        }
    } else if (gm->lobbyReady) {
        if (gm->lobbyData.agree != 0) {
            GotoLobby();
        } else if (privacyPopUp) {
            privacyPopUp->setActive(true);
        }
    } else {
        gm->Toast(tr(*gm, kConnectingText));
    }
}

void TitleScene::AgreeClick(engine::GameObject*) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    gm->Effect_sound("Sounds/keyboard");
    if (!gm->lobbyReady) {
        // The account's records have not arrived: saving now would store the constructor's.
        gm->Toast(tr(*gm, kConnectingText));
        return;
    }
    if (privacyPopUp) privacyPopUp->setActive(false);
    // The consent is set in the local record before that record is written out, so the saved copy
    // already contains it. A player who has a name goes straight on; others are asked for one.
    gm->lobbyData.agree = 1;
    gm->saveUserDataToServer({{"lobbyData", RecordJson::write(gm->lobbyData)}});
    if (gm->lobbyReady && gm->playerName)
        GotoLobby();
    else
        makeNick();
}

void TitleScene::checkClick(engine::GameObject*) {
    if (GameManager* gm = GameManager::Instance()) gm->Effect_sound("Sounds/keyboard");
}

void TitleScene::PrivacyDetailClick(engine::GameObject*) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    gm->Effect_sound("Sounds/keyboard");
    engine::Platform::application().openUrl(privacyPage(gm->Launguage == kKorean, *gm));
}

void TitleScene::makeNick() {
    GameManager* gm = GameManager::Instance();
    engine::GameObject* dialog = InputDialog.get();
    if (!gm || !dialog) return;
    // The texts are set on each opening, as the builder left them empty, and the field is cleared
    // so that an earlier attempt does not reappear.
    dialog->setActive(true);
    setLabel(dialog, "Child/tip", tr(*gm, kNameTipText));
    setLabel(dialog, "Child/input/hint", tr(*gm, kNameHintText));
    if (engine::UIInput* input = nameInput(dialog)) input->setValue("");
}

void TitleScene::ChangeNameOK(engine::GameObject*) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    gm->Effect_sound("Sounds/keyboard");
    engine::UIInput* input = nameInput(InputDialog.get());
    if (!input) return;
    std::string name = engine::trim(input->value());
    // The length is taken after trimming and in UTF-16 units, not bytes, so a Hangul syllable
    // counts as one although it takes three bytes in UTF-8. Spaces alone count as empty.
    const std::size_t length = engine::utf16Length(name);
    if (length == 0) {
        gm->Toast(tr(*gm, kNameHintText));
        return;
    }
    if (length == 2) {
        // Two-letter names are stored with a dot, which every display of the name drops.
        name += ".";
        // The field shows the stored form as well: "AB" becomes "AB.". If the player presses OK
        // again, the length is 3 and no second dot is added.
        input->setValue(name);
    } else if (length < 3) {
        gm->Toast(tr(*gm, kNameShortText));
        return;
    } else if (length > kMaxNameLength) {
        gm->Toast(tr(*gm, kNameLongText));
        return;
    }
    if (!gm->lobbyReady) {
        gm->Toast(tr(*gm, kConnectingText));
        return;
    }
    if (engine::Platform::profanityFilter().containsProfanity(name)) {
        // The dialog is held by a Ref because the alert may be closed after the scene is gone;
        // nameInput accepts the null that results.
        engine::Ref<engine::GameObject> dialog = InputDialog;
        gm->AlertDialog(tr(*gm, kNameForbiddenText), [dialog] {
            if (engine::UIInput* in = nameInput(dialog.get())) in->setValue("");
        });
        return;
    }
    engine::Ref<TitleScene> self(this);
    gm->client().updateDisplayName(
        name,
        [self, name](const std::string&) {
            GameManager* gm = GameManager::Instance();
            if (!gm) return;
            std::string shown = name;
            // Undoes the dot added before sending: "AB." is kept as "AB", while "ABC" stays whole.
            // The name is stored in the manager even when the scene has gone; only the scene
            // change needs the scene.
            if (engine::utf16Length(shown) == 3 && shown.back() == '.') shown.pop_back();
            gm->playerName = shown;
            if (TitleScene* scene = self.get()) scene->GotoLobby();
        },
        [](const backend::Error& e) {
            GameManager* gm = GameManager::Instance();
            if (!gm) return;
            if (e.code == backend::errc::NameNotAvailable ||
                e.code == backend::errc::UsernameNotAvailable)
                gm->Toast(tr(*gm, kNameTakenText));
            // Any other failure: the dialog stays open and the player may press OK again.
        });
}

void TitleScene::GotoLobby() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // Checked here as well, because this is also reached from the reply to the name change, some
    // time after the button was pressed.
    if (!gm->lobbyReady) {
        gm->Toast(tr(*gm, kConnectingText));
        return;
    }
    // A missing "introdone" reads as 0, so a player without that mark sees the intro first; any
    // value above 0 goes straight to the lobby. Both strings must match registered scene names.
    GameManager::LoadScene(engine::Prefs::getInt("introdone", 0) <= 0 ? "Intro" : "Lobby");
}
