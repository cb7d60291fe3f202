// Sign-in and the load of the account's records.

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/tween.h"
#include "engine/platform/platform.h"
#include "engine/text/utf16.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/data/record_json.h"
#include "game/core/data/stored_records.h"
#include "game/core/manager/detail/manager_state.h"
#include "game/core/manager/friends_add.h"
#include "game/core/manager/game_manager.h"

void GameManager::OnUserLoginSucceeded() {
    engine::tweens().kill(gameObject());
    if (!playerId.empty()) return;
    std::string account = engine::Platform::gameServices().accountId();
    // A success without an account identifier cannot find an account: take the device's.
    if (account.empty()) account = engine::Prefs::getString("privateKey");
    playerId = account;
    engine::Prefs::setString("playerId", playerId);
    LogIn();
}

void GameManager::OnUserLoginFailed() {
    engine::tweens().kill(gameObject());
    if (!playerId.empty()) return;
    playerId = engine::Prefs::getString("privateKey");
    engine::Prefs::setString("playerId", playerId);
    LogIn();
}

void GameManager::LogIn() {
    if (online_->signedIn || online_->loginInFlight) return;
    // Without its store the game signs in to nothing: no account stands in for the stored one.
    if (online_->store != Online::Store::Open) return;
    online_->loginInFlight = true;
    const engine::Ref<GameManager> self(this);
    client().loginWithCustomId(
        playerId, true,
        [self](const backend::LoginResult& r) {
            if (self) self->onLoginResult(r);
        },
        [self](const backend::Error& e) {
            if (self) self->onLoginError(e);
        });
}

void GameManager::onLoginError(const backend::Error& error) {
    online_->loginInFlight = false;
    ++online_->loginFailures;
    // Retried with a growing delay, so an offline phone does not spin on requests.
    const float delay = manager_detail::loginRetryDelay(online_->loginFailures);
    engine::log("sign-in failed (" + std::to_string(error.code) + " " + error.message +
                "); retrying in " + std::to_string(delay) + " s");
    if (!hasHandler("LogIn")) handle("LogIn", [this] { LogIn(); });
    invoke("LogIn", delay);
}

void GameManager::onLoginResult(const backend::LoginResult& result) {
    online_->loginInFlight = false;
    online_->signedIn = true;
    online_->loginFailures = 0;
    const engine::Ref<GameManager> self(this);
    auto& c = client();

    // 1. The server time.
    c.getTime([self](const backend::TimePoint& t) {
        if (self) self->serverTime = t;
    });

    // 2. This device's key for the one-device rule.
    phonekey = BrelkoUtils::RandomString(2);
    backend::UpdateUserDataRequest key;
    key.data.emplace(std::string(ServerDataKeys::phonekey), RecordJson::writeString(phonekey));
    c.updateUserData(key);

    // 3. The save loop.
    if (!hasHandler("saveTotalTime")) handle("saveTotalTime", [this] { saveTotalTime(); });
    invokeRepeating("saveTotalTime", static_cast<float>(serverpollingsec),
                    static_cast<float>(serverpollingsec));

    // 4. The backend's own identifier.
    BackendId = result.playerId;

    // 5. The display name.
    c.getAccountInfo([self](const backend::AccountInfo& info) {
        if (self) self->onAccountInfo(info);
    });

    // 6. The stored records.
    backend::GetUserDataRequest records;
    for (std::string_view k : ServerDataKeys::All) records.keys.emplace_back(k);
    c.getUserData(records, [self](const backend::UserDataResult& r) {
        if (self) self->decodeRecords(r);
    });
}

void GameManager::onAccountInfo(const backend::AccountInfo& info) {
    if (info.titleDisplayName && engine::utf16Length(*info.titleDisplayName) >= 2) {
        std::string name = *info.titleDisplayName;
        // Two-character names are stored with a dot appended.
        if (engine::utf16Length(name) == 3 && name.back() == '.') name.pop_back();
        playerName = name;
    }
    nameReady = true;
}

void GameManager::decodeRecords(const backend::UserDataResult& result) {
    std::map<std::string, std::string> answer;
    for (const auto& [k, rec] : result.data) answer.emplace(k, rec.value);

    online_->recordLoad =
        decodeStoredRecords(answer, StoredRecordRefs{lobbyData, userData, QuestList, TreasureList,
                                                     robotList, pilotList, towerList, invenList});
    online_->decodeDone = true;
    if (!online_->recordLoad.complete()) {
        // The stored record stays as it is on the backend: the hub does not open on defaults
        // and nothing overwrites the key.
        engine::log("sign-in: the stored record \"" + online_->recordLoad.failedKey() +
                    "\" does not decode; the account stays closed");
        return;
    }
    lobbyReady = true;

    const engine::Ref<GameManager> self(this);
    client().getInventory([self](const backend::InventoryResult& inv) {
        if (!self) return;
        auto it = inv.virtualCurrency.find("RB");
        if (it != inv.virtualCurrency.end()) self->RB = it->second;
    });

    backend::ProfileOptions profile;
    profile.showDisplayName = true;
    profile.showAvatarUrl = true;
    client().getFriends(profile, [self](const backend::FriendsResult& r) {
        if (self) self->onFriendList(r);
    });
}

void GameManager::onFriendList(const backend::FriendsResult& result) {
    std::int32_t kept = 0;
    for (const auto& f : result.friends) {
        if (kept < FriendsAdd::maxFriendsNum) {
            Friends.push_back(f);
            ++kept;
        } else {
            client().removeFriend(f.friendPlayerId);
        }
    }
}
