/*
 * Draws the raid-friend list from GameManager::Friends and runs the backend requests that add or
 * remove a friend. Adding is a chain of callbacks: add by name, read the own list again, find the
 * new friend in it, read that friend's list, then link the player there or undo the add when it is
 * full. Callbacks can arrive after the screen has gone, so they hold an engine::Ref to it, test
 * that before touching the screen and fetch the manager anew. A chain starts with setBusy(true)
 * and lifts the cover at its end. The redraw reads the manager's list, so that list has to be
 * replaced first.
 */
#include "game/raid/friends_add.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/templates.h"
#include "engine/text/format.h"
#include "engine/text/utf16.h"
#include "engine/ui/camera.h"
#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/sprite.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/manager/game_manager.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/scenes/screen_ui.h"

namespace {

constexpr const char* kViewTemplate = "Prefabs/userCharPopup";
constexpr const char* kLimitText = "친구 등록 한도는 최대 {0}명 까지입니다.";
constexpr const char* kHintText = "이름을 입력해주세요!";
constexpr const char* kShortText = "이름을 2자 이상 입력해주세요!";
constexpr const char* kLongText = "이름은 15자까지 허용이 됩니다.";
constexpr const char* kNoSuchName = "존재하지 않는 이름입니다. 다른 이름을 입력하여 주세요!.";
constexpr const char* kAlreadyFriend = "이미 친구 등록된 이름입니다. 다른 이름을 입력하여 주세요!.";
constexpr const char* kTheirListFull = "등록하려는 친구의 친구가 {0}명 가득찼습니다.";
constexpr const char* kTipText =
    "보스 레이드를 하기 위해 친구의 이름을 등록해주세요.\n레이드 친구 등록은 최대 {0}명까지만 "
    "가능합니다.";
// Counted in UTF-16 units and inclusive: 15 units pass, 16 get kLongText. A Hangul syllable is one
// unit, while a character outside the basic plane, such as an emoji, takes two.
constexpr std::size_t kMaxNameUnits = 15;

// The friend lists are read with the display name and the avatar URL (the leading robot's key).
backend::ProfileOptions listProfile() {
    backend::ProfileOptions p;
    p.showDisplayName = true;
    p.showAvatarUrl = true;
    return p;
}

// The profile's name is a fallback for an entry without a title name; with neither the result is
// an empty string.
std::string displayName(const backend::FriendInfo& f) {
    if (f.titleDisplayName) return *f.titleDisplayName;
    return f.profile.displayName.value_or("");
}

// Names are compared without regard to the case of Latin letters.
std::string lowered(std::string s) {
    // Works byte by byte on UTF-8: only A to Z change, and the bytes of Hangul and other
    // multi-byte characters, all above 127, pass through untouched.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return s;
}

bool listsPlayer(const std::vector<backend::FriendInfo>& list, const std::string& id) {
    return std::any_of(list.begin(), list.end(),
                       [&](const backend::FriendInfo& f) { return f.friendPlayerId == id; });
}

}  // namespace

namespace friends_add {

std::string shownName(const backend::FriendInfo& f) {
    std::string name = displayName(f);
    // "ab." has three units and is shown as "ab", whereas "abc." has four and keeps its dot. The
    // length test comes first so that back() is not called on an empty name.
    if (engine::utf16Length(name) == 3 && name.back() == '.') name.pop_back();
    return name;
}

}  // namespace friends_add

// The buttons built in friends_layout.cpp name these handlers by string, so a handler renamed here
// has to be renamed there too.
void FriendsAdd::awake() {
    handle("FriendNameOK", &FriendsAdd::FriendNameOK);
    handle("unregisterBtn", &FriendsAdd::unregisterBtn);
    handle("rankClick", &FriendsAdd::rankClick);
    // The hub hands itself over by name.
    handle("setLobbyScene", [this](const engine::Value& v) {
        if (v.kind() == engine::Value::Kind::Object) lobbyScene = v.object();
    });
}

void FriendsAdd::start() {
    const engine::Ref<FriendsAdd> self(this);
    if (auto* popup = getComponent<UIPopup>()) {
        // The popup gets true while a request chain runs. The callback holds a Ref instead of a
        // bare pointer, so it answers false once this component has gone.
        popup->checkBeforeCloseCallback = [self] { return self && self->doNotColse; };
    }
    screen_ui::setText(gameObject(), "Child/tip",
                       engine::format(screen_ui::tr(kTipText), maxFriendsNum));
    screen_ui::setText(gameObject(), "Child/input/hint", screen_ui::tr(kHintText));
    setInput("");
    // Shows the list the manager already holds; opening the screen does not read the friends from
    // the backend.
    updateFriendList();
}

// Null when the object or its component is missing; setInput then does nothing and FriendNameOK
// treats the name as empty.
engine::UIInput* FriendsAdd::input() const {
    engine::GameObject* obj = gameObject().find("Child/input");
    return obj ? obj->getComponent<engine::UIInput>() : nullptr;
}

void FriendsAdd::setInput(const std::string& text) {
    if (engine::UIInput* in = input()) in->setValue(text);
}

// The flag and the cover change together: the flag turns away new add and remove taps, and the
// cover lies over the screen with its own collider. A chain that ends without setBusy(false)
// leaves the screen locked.
void FriendsAdd::setBusy(bool busy) {
    doNotColse = busy;
    if (Waiting) Waiting->setActive(busy);
}

void FriendsAdd::updateFriendList() {
    GameManager* gm = GameManager::Instance();
    if (!grid || !gm) return;
    // The list is rebuilt from nothing on each call, so the old rows must go first or the friends
    // would appear twice.
    BrelkoUtils::DestroyAllChild(grid->transform());
    if (engine::GameObject* view = grid->gameObject().parent())
        view->transform().setLocalPosition({});
    for (std::size_t i = 0; i < gm->Friends.size(); ++i) {
        const backend::FriendInfo& f = gm->Friends[i];
        // The index starts at 0: were the limit 20, entries 0 to 19 would get rows and entry 20
        // would be the first one removed. The test stands before the row template check, so the
        // trimming does not depend on the template.
        if (static_cast<std::int64_t>(i) >= maxFriendsNum) {
            // Beyond the limit: dropped from the backend list; the entry stays in the
            // manager's list until the next read.
            gm->client().removeFriend(f.friendPlayerId);
            continue;
        }
        if (!firend) continue;
        engine::GameObject* row = engine::Templates::instantiate(*firend, &grid->gameObject());
        if (!row) continue;
        row->setActive(true);
        // The row's object name carries the friend's identifier; unregisterBtn and rankClick read
        // it back from the parent of the tapped button.
        row->setName(f.friendPlayerId);
        row->transform().setLocalScale(1.0f);
        row->transform().setLocalPosition({});
        screen_ui::setText(*row, "idx", engine::format("{0}", i + 1));
        if (engine::GameObject* name = row->find("name")) {
            if (auto* label = name->getComponent<engine::UILabel>()) {
                // A player's own text: shown as written, never read as colour codes.
                label->setSupportEncoding(false);
                label->setText(friends_add::shownName(f));
            }
        }
        // The avatar URL field holds a robot key, not an address: key "7" gives the sprite
        // "robot7". Without a key the row keeps the "empty" picture of its template.
        if (f.profile.avatarUrl && !f.profile.avatarUrl->empty()) {
            if (engine::GameObject* pic = row->find("detail"))
                if (auto* sprite = pic->getComponent<engine::UISprite>())
                    sprite->setImage({Images, "robot" + *f.profile.avatarUrl});
        }
    }
    screen_ui::resetList(*grid);
}

void FriendsAdd::FriendNameOK(engine::GameObject&) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    gm->Effect_sound("Sounds/keyboard");
    // One request chain at a time: a tap while one runs changes nothing.
    if (doNotColse) return;
    // Tested ahead of the name, so a full list is reported whatever was typed.
    if (static_cast<std::int64_t>(gm->Friends.size()) >= maxFriendsNum) {
        gm->Toast(engine::format(gm->getString(kLimitText), maxFriendsNum));
        return;
    }
    engine::UIInput* in = input();
    // Trimmed before counting, so blanks around the name do not count towards its length and a
    // blank entry ends at the hint.
    std::string name = engine::trim(in ? in->value() : std::string());
    const std::size_t units = engine::utf16Length(name);
    if (units == 0) {
        gm->Toast(gm->getString(kHintText));
        return;
    }
    if (units == 1) {
        gm->Toast(gm->getString(kShortText));
        return;
    }
    if (units > kMaxNameUnits) {
        gm->Toast(gm->getString(kLongText));
        return;
    }
    if (units == 2) {
        // Two-letter display names are stored with a dot.
        name += ".";
        // The field shows the form that is sent: "ab" turns into "ab.". This follows the length
        // tests, which judge the name as typed.
        setInput(name);
    }
    // Raised only once the checks have passed, because the early returns above do not lower it.
    setBusy(true);
    // The identifiers are copied before the request, since afterAdd overwrites the manager's list
    // and newFriendId needs the earlier state to tell which entry is new.
    std::vector<std::string> before;
    for (const auto& f : gm->Friends) before.push_back(f.friendPlayerId);
    const engine::Ref<FriendsAdd> self(this);
    backend::AddFriendRequest req;
    req.friendTitleDisplayName = name;
    gm->client().addFriend(
        req, [self, name, before] { afterAdd(self, name, before); },
        [self](const backend::Error& e) {
            GameManager* m = GameManager::Instance();
            if (self) {
                self->setInput("");
                self->setBusy(false);
            }
            if (!m) return;
            // These two codes have a message of their own; with any other code the field is
            // emptied and the cover lifted without a toast.
            if (e.code == backend::errc::AccountNotFound) {
                m->Toast(m->getString(kNoSuchName));
            } else if (e.code == backend::errc::UsersAlreadyFriends) {
                m->Toast(m->getString(kAlreadyFriend));
            }
        });
}

void FriendsAdd::afterAdd(engine::Ref<FriendsAdd> self, std::string name,
                          std::vector<std::string> before) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // The backend links are kept mutual even when the screen went meanwhile; only the screen's
    // own steps look at `self`.
    gm->client().getFriends(
        listProfile(),
        [self, name, before](const backend::FriendsResult& own) {
            GameManager* m = GameManager::Instance();
            if (!m) return;
            // Stored before the search, so finishAdd and linkBack redraw from a list that already
            // includes the addition.
            m->Friends = own.friends;
            const std::string friendId = newFriendId(own.friends, name, before);
            // No entry fits by name or by being new, so there is nobody to link back to and the
            // chain ends with a redraw.
            if (friendId.empty()) {
                finishAdd(self);
                return;
            }
            linkBack(self, friendId);
        },
        addFailed(self));
}

std::string FriendsAdd::newFriendId(const std::vector<backend::FriendInfo>& friends,
                                    const std::string& name,
                                    const std::vector<std::string>& before) {
    // The first entry of that name; without one (no name answered), the one entry that was not
    // listed before the add.
    for (const auto& f : friends)
        if (lowered(displayName(f)) == lowered(name)) return f.friendPlayerId;
    // With A and B listed before and A, B and C now, this pass returns C. The name pass above
    // compares the stored name, not shownName, because the name sent already carries the dot.
    for (const auto& f : friends)
        if (std::find(before.begin(), before.end(), f.friendPlayerId) == before.end())
            return f.friendPlayerId;
    return {};
}

// Shared by the two list reads that follow a successful add. Unlike a failed add, it leaves the
// typed name in the field and hands the error to the manager.
backend::ErrorCallback FriendsAdd::addFailed(engine::Ref<FriendsAdd> self) {
    return [self](const backend::Error& e) {
        if (self) self->setBusy(false);
        if (GameManager* m = GameManager::Instance()) m->OnApiCallError(e);
    };
}

void FriendsAdd::finishAdd(engine::Ref<FriendsAdd> self) {
    if (!self) return;
    self->setInput("");
    self->setBusy(false);
    self->updateFriendList();
}

// Expects a living manager, which its caller has just checked. The screen may be gone, and the
// link is still made.
void FriendsAdd::linkBack(engine::Ref<FriendsAdd> self, std::string friendId) {
    GameManager::Instance()->client().getFriendsOf(
        friendId, listProfile(),
        [self, friendId](const backend::FriendsResult& theirs) {
            GameManager* g = GameManager::Instance();
            if (!g) return;
            // A list that holds the player already is linked back (the link may have been left
            // from before); else it takes the player only with room.
            const bool linked = listsPlayer(theirs.friends, g->BackendId);
            // Were the limit 20, a list of 19 would have room and a list of 20 would not, unless
            // the player is already among those 20.
            if (linked ||
                static_cast<std::int64_t>(theirs.friends.size()) < FriendsAdd::maxFriendsNum) {
                // The screen is released before the link request goes out; that request has no
                // callbacks, so nothing here waits for its result.
                if (self) {
                    self->setInput("");
                    self->setBusy(false);
                }
                // Only the caller (this player) is ever added to another's list.
                if (!linked) g->client().addCallerToFriendsOf(friendId);
                if (self) self->updateFriendList();
                return;
            }
            // The screen stays busy through the undo; the reread at its end lowers the flag.
            undoLink(self, friendId);
        },
        addFailed(self));
}

// Relies on the manager check linkBack made just before the call. The order is toast, removal,
// reread.
void FriendsAdd::undoLink(engine::Ref<FriendsAdd> self, std::string friendId) {
    GameManager* g = GameManager::Instance();
    // Their list is full: the new link is undone.
    if (self) self->setInput("");
    g->Toast(engine::format(g->getString(kTheirListFull), FriendsAdd::maxFriendsNum));
    const auto reread = [self] {
        GameManager* r = GameManager::Instance();
        if (!r) return;
        r->client().getFriends(
            listProfile(),
            [self](const backend::FriendsResult& list) {
                if (GameManager* q = GameManager::Instance()) q->Friends = list.friends;
                if (!self) return;
                self->setBusy(false);
                self->updateFriendList();
            },
            [self](const backend::Error&) {
                // Nothing reported; the cover must not stay.
                if (!self) return;
                self->setBusy(false);
                self->updateFriendList();
            });
    };
    // The list is read again whether or not the removal succeeded, so that the rows follow what
    // the backend really holds, and because the reread is what lifts the cover.
    g->client().removeFriend(friendId, reread, [reread](const backend::Error&) { reread(); });
}

void FriendsAdd::unregisterBtn(engine::GameObject& obj) {
    GameManager* gm = GameManager::Instance();
    engine::GameObject* row = obj.parent();
    if (!gm || !row || doNotColse) return;
    // Copied out of the row, because the callbacks run later and a redraw destroys the rows.
    const std::string friendId = row->name();
    setBusy(true);
    const engine::Ref<FriendsAdd> self(this);
    gm->client().removeFriend(
        friendId,
        [self, friendId] {
            GameManager* m = GameManager::Instance();
            if (!m) return;
            // Only the caller (this player) is ever removed from another's list.
            m->client().removeCallerFromFriendsOf(friendId);
            // Sent without waiting for the removal on the friend's side, since the player's own
            // list does not depend on it.
            m->client().getFriends(
                listProfile(),
                [self](const backend::FriendsResult& list) {
                    if (GameManager* g = GameManager::Instance()) g->Friends = list.friends;
                    if (!self) return;
                    self->setBusy(false);
                    self->updateFriendList();
                },
                [self, friendId](const backend::Error&) {
                    // Not reported: the removal itself went through, so the list drops the
                    // friend locally and the cover hides.
                    if (GameManager* g = GameManager::Instance()) {
                        std::erase_if(g->Friends, [&](const backend::FriendInfo& f) {
                            return f.friendPlayerId == friendId;
                        });
                    }
                    if (!self) return;
                    self->setBusy(false);
                    self->updateFriendList();
                });
        },
        [self](const backend::Error&) {
            // The friend was not removed, so the rows still match the manager's list and lifting
            // the cover is enough.
            if (self) self->setBusy(false);
        });
}

// Sends no backend request itself and changes no list, so it does not look at the busy flag.
void FriendsAdd::rankClick(engine::GameObject& g) {
    GameManager* gm = GameManager::Instance();
    engine::GameObject* row = g.parent();
    if (!gm || !row) return;
    engine::UICamera* camera = engine::UICamera::main();
    engine::GameObject* view =
        engine::instantiate(kViewTemplate, camera ? &camera->gameObject() : nullptr);
    if (!view) return;
    view->setName("userCharPopup");
    view->transform().setLocalScale(1.0f);
    view->transform().setLocalPosition({});
    // Takes the label's text, so a stored "ab." is passed on as "ab". Without a label it stays
    // empty and the message is the identifier followed by a line break.
    std::string shown;
    if (engine::GameObject* name = row->find("name"))
        if (auto* label = name->getComponent<engine::UILabel>()) shown = label->text();
    // The view takes the friend's identifier and the shown name, one line each.
    view->broadcastMessage("setPlayerData", engine::Value(row->name() + "\n" + shown));
}
