#pragma once
// The scene the game opens in, and to which a reported backend error returns. It plays the
// title music and logo, waits for the sign-in, forces an update when a newer version is
// published, asks for the privacy consent and a display name when they are missing, and then
// goes on to the story ("Intro") on the first visit or to the hub ("Lobby") afterwards.
//
// The start button, the consent popup and the name dialog act only once the stored records
// have arrived (GameManager::lobbyReady): before that the consent and the hub would work on
// the constructor's records, and saving them would replace what the account holds.

#include <string>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "game/core/manager/ui_popup.h"

namespace engine {
class SkeletonAnimation;
}

class TitleScene : public engine::Behaviour {
  public:
    // ---- fields, in declaration order -----------------------------------------------------
    // The name-entry dialog: "Child/tip" label, "Child/input" text input with its
    // "Child/input/hint" label.
    engine::Ref<engine::GameObject> InputDialog;
    // The privacy-consent popup.
    engine::Ref<engine::GameObject> privacyPopUp;
    // Shown until the version check passes.
    engine::Ref<engine::GameObject> Connecting;
    // The tap ripple effect.
    engine::Ref<engine::GameObject> ripple;
    // The title logo, with the animations "korean" and "english".
    engine::Ref<engine::SkeletonAnimation> titleSkeleton;
    // The published version read from the backend; 0 until read.
    float server_version = 0.0f;

    // ---- handlers of the scene's controls -------------------------------------------------
    void StartClick(engine::GameObject* obj);
    void ChangeNameOK(engine::GameObject* obj);
    void AgreeClick(engine::GameObject* obj);
    void checkClick(engine::GameObject* obj);
    void PrivacyDetailClick(engine::GameObject* obj);
    // Runs by name after 0.1 s and then every second until the sign-in is done.
    void VersionCheck();

    void GotoLobby();
    void makeNick();

    void awake() override;
    void start() override;
    void update() override;
    void onDisable() override;

    // The published version held in the title data "version" (a JSON object whose member
    // "android" is the number), as the float the client compares; 0 when it is not there.
    static float parseServerVersion(const std::string& versionJson);

    // A name of at most this many UTF-16 units is sent.
    static constexpr std::size_t kMaxNameLength = 15;

  private:
    SceneBackKey backKey_;
    bool versionAsked_ = false;
};

// The scene's name.
inline constexpr const char* kTitleSceneName = "Title";
