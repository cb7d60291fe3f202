#pragma once
// The raid-friend screen "Prefabs/FriendsAdd": lists the player's raid friends
// (GameManager::Friends), adds one by display name, removes one and opens a friend's team view.
//
// Raid friends are mutual and capped at maxFriendsNum on both sides: an accepted add also puts
// the player on the friend's list when that list has room (else the new link is undone), and a
// removal drops both links. The other player's list is only ever changed through the backend's
// caller requests (addCallerToFriendsOf, removeCallerFromFriendsOf), which add or remove the
// signed-in player and nobody else.
//
// The class is declared here because the sign-in trims the backend list to maxFriendsNum; the
// screen's operations and its template live in the raid library (game/raid/friends_add.cpp,
// registered by registerRaid()). The hub opens the template under the UI camera, names it
// "FriendsAdd" and hands itself over by the by-name message "setLobbyScene".

#include <cstdint>
#include <string>
#include <vector>

#include "backend/client.h"
#include "backend/types.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"

namespace engine {
class UIGrid;
class UIInput;
}  // namespace engine

class FriendsAdd : public engine::Behaviour {
  public:
    static constexpr const char* kTemplate = "Prefabs/FriendsAdd";
    static constexpr const char* kName = "FriendsAdd";

    // The most raid friends a player keeps; the sign-in trims the backend list to it.
    static inline std::int32_t maxFriendsNum = 5;

    // ---- fields, in declaration order -----------------------------------------------------
    // The hub that opened the screen (may be empty).
    engine::Ref<engine::GameObject> lobbyScene;
    // The cover shown while a request runs; it takes the touches meant for the screen.
    engine::Ref<engine::GameObject> Waiting;
    // The hidden row template, copied once per friend.
    engine::Ref<engine::GameObject> firend;
    // The rows, inside a scroll view (the grid's parent).
    engine::Ref<engine::UIGrid> grid;
    // True while a request runs: the screen then refuses to close.
    bool doNotColse = false;
    // The hub's atlas of robot pictures "robot{key}".
    std::string Images = "Icons";

    // Rebuilds the rows from GameManager::Friends; friends beyond maxFriendsNum are removed
    // from the backend list instead of shown.
    void updateFriendList();
    // The confirm button: adds the friend named in the input.
    void FriendNameOK(engine::GameObject& obj);
    // A row's removal button (its parent is the row, named after the friend's identifier).
    void unregisterBtn(engine::GameObject& obj);
    // A row's view button: opens the friend's team view.
    void rankClick(engine::GameObject& g);

    void awake() override;
    void start() override;

  private:
    engine::UIInput* input() const;
    void setInput(const std::string& text);
    void setBusy(bool busy);
    // The add after the backend took the new link: find the friend, link back or undo.
    static void afterAdd(engine::Ref<FriendsAdd> self, std::string name,
                         std::vector<std::string> before);
    static std::string newFriendId(const std::vector<backend::FriendInfo>& friends,
                                   const std::string& name, const std::vector<std::string>& before);
    // The friend's list takes the player back when it holds it already or has room; else the
    // new link is undone.
    static void linkBack(engine::Ref<FriendsAdd> self, std::string friendId);
    static void undoLink(engine::Ref<FriendsAdd> self, std::string friendId);
    static void finishAdd(engine::Ref<FriendsAdd> self);
    static backend::ErrorCallback addFailed(engine::Ref<FriendsAdd> self);
};
