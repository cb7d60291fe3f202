// The save loop with the one-device rule, the error report, rubies and the account reset.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/text/format.h"
#include "game/core/data/record_json.h"
#include "game/core/manager/detail/manager_state.h"
#include "game/core/manager/game_manager.h"

// Only queues: the latest text for a key replaces the earlier one, and nothing is sent until
// saveAllUserDataToServer() runs.
void GameManager::saveUserDataToServer(const std::map<std::string, std::string>& updateData) {
    for (const auto& [key, text] : updateData) AllSaveData.insert_or_assign(key, text);
}

// Asks for the server time first, then settles owed rewards and flushes pending records whether or
// not the time arrived.
void GameManager::saveTotalTime() {
    const engine::Ref<GameManager> self(this);
    client().getTime(
        [self](const backend::TimePoint& t) {
            // The answer can come after the manager is gone, so this and the other callbacks test
            // the reference before touching any member.
            if (!self) return;
            self->serverTime = t;
            // Settling comes before the flush: it takes the older pending texts of the rewarded
            // records out of AllSaveData, so the flush does not send them separately.
            self->settleRewards();
            self->saveAllUserDataToServer();
        },
        [self](const backend::Error&) {
            // The clock stays as it was; pending data still goes to the flush, whose failure
            // tells the player that the server cannot be reached.
            if (!self) return;
            self->settleRewards();
            self->saveAllUserDataToServer();
        });
}

void GameManager::saveReward(std::int32_t rubies, const std::vector<std::string>& keys) {
    // The player sees the rubies at once; the server learns of them through the owed batch.
    RB += rubies;
    online_->owed.rubies += rubies;
    // The keys form a set, so several rewards that touch one record owe it once. Rewards of 50 and
    // 30 rubies queued during a running batch leave later as a single change of 80.
    for (const std::string& key : keys) online_->owed.keys.insert(key);
    settleRewards();
}

// Sends everything owed as one paid request, so that rubies and records are stored together. One
// batch runs at a time; a call made meanwhile returns, and the success callback picks up what has
// gathered since.
void GameManager::settleRewards() {
    Online& o = *online_;
    if (o.owedInFlight || o.owed.empty()) return;
    o.owedSending = std::move(o.owed);
    // A moved-from value has unspecified contents, so owed is reset before new rewards are added
    // to it.
    o.owed = {};
    // Set before the request starts, because sendPaid() can report an unreadable record through
    // onError before it returns, and that callback clears the flag.
    o.owedInFlight = true;
    std::map<std::string, std::string> records;
    // The texts are built from the records as they are now, not as they were when the reward was
    // given, so later changes go along. Keys unknown to recordText() are left out.
    for (const std::string& key : o.owedSending.keys)
        if (auto text = recordText(key)) records.emplace(key, std::move(*text));
    std::vector<backend::CurrencyDelta> changes;
    if (o.owedSending.rubies != 0) changes.push_back({"RB", o.owedSending.rubies});
    const engine::Ref<GameManager> self(this);
    saveWithPayment(
        std::move(changes), std::move(records),
        [self] {
            if (!self) return;
            Online& on = *self->online_;
            on.owedSending = {};
            on.owedInFlight = false;
            // Sends what was owed during the flight. The chain ends when owed is empty.
            self->settleRewards();
        },
        [self](const backend::Error&) {
            if (!self) return;
            // Still owed: the next tick writes it, with whatever was owed meanwhile.
            Online& on = *self->online_;
            // The failed batch is added to whatever came in meanwhile: 50 sent and 30 newly owed
            // become 80. There is no immediate retry, which would loop while the server is
            // unreachable.
            on.owed.rubies += on.owedSending.rubies;
            // Keys present in both sets stay behind in the source, which the next line clears.
            on.owed.keys.merge(on.owedSending.keys);
            on.owedSending = {};
            on.owedInFlight = false;
        });
}

// Reads the stored device key before each flush; writeIfSameDevice() decides from the answer what
// may be written. AllSaveData is looked at again then, so texts queued during the read are
// included.
void GameManager::saveAllUserDataToServer() {
    if (AllSaveData.empty()) return;
    const engine::Ref<GameManager> self(this);
    backend::GetUserDataRequest req;
    req.keys.emplace_back(ServerDataKeys::phonekey);
    client().getUserData(
        req,
        [self](const backend::UserDataResult& r) {
            if (self) self->writeIfSameDevice(r);
        },
        apiErrorCallback());
}

void GameManager::writeIfSameDevice(const backend::UserDataResult& result) {
    auto stored = result.data.find(std::string(ServerDataKeys::phonekey));
    if (stored == result.data.end()) return;  // no device key: nothing is written
    const auto storedKey = RecordJson::readString(stored->second.value);
    // A stored key that cannot be decoded counts as another device.
    if (!storedKey || *storedKey != phonekey) {
        AlertDialog(
            getString("동시에 두개의 폰에서 게임 사용 금지입니다."),
            [] { manager_detail::quitApplication(); }, true);
        return;
    }

    // A record that did not decode at sign-in was never read: writing it would replace the
    // stored data with defaults, so it is left out and dropped. Before the records have been
    // read at all, record entries wait in the pending map.
    backend::UpdateUserDataRequest req;
    // The loop header does not advance the iterator, because erase() already returns the next one.
    for (auto it = AllSaveData.begin(); it != AllSaveData.end();) {
        const RecordState state = online_->recordLoad.state(it->first);
        if (state == RecordState::Failed || state == RecordState::Skipped) {
            engine::log("save: \"" + it->first + "\" was not read from the store; not written");
            it = AllSaveData.erase(it);
            continue;
        }
        // These entries stay pending. A record that is owed or in a paid request must be stored
        // together with its currency change; written here, it would be stored without the rubies,
        // or an older text could land over the paid one.
        if (!online_->recordLoad.writable(it->first) ||
            online_->paidInFlight.count(it->first) != 0 ||
            online_->owed.keys.count(it->first) != 0 ||
            online_->owedSending.keys.count(it->first) != 0) {
            ++it;
            continue;
        }
        req.data.emplace(it->first, it->second);
        ++it;
    }
    // Everything may be held back, in which case no request is made.
    if (req.data.empty()) return;
    req.permission = backend::Permission::Public;

    const engine::Ref<GameManager> self(this);
    // A copy of what was sent is kept for comparison, since AllSaveData can change before the
    // answer.
    auto sent = req.data;
    client().updateUserData(
        req,
        [self, sent = std::move(sent)] {
            if (!self) return;
            // Only what this write carried leaves the pending map; a text merged meanwhile
            // stays for the next tick.
            for (const auto& [key, text] : sent) {
                // If text A was sent and B was queued under the same key meanwhile, the comparison
                // fails and B stays pending.
                auto it = self->AllSaveData.find(key);
                if (it != self->AllSaveData.end() && it->second == text)
                    self->AllSaveData.erase(it);
            }
        },
        apiErrorCallback());
}

void GameManager::saveWithPayment(std::vector<backend::CurrencyDelta> changes,
                                  std::map<std::string, std::string> records,
                                  std::function<void()> onDone, PaidError onError) {
    // The lambda takes a result, which selects the other overload, so this does not call itself.
    saveWithPayment(
        std::move(changes), std::move(records),
        [onDone = std::move(onDone)](const backend::PaidUpdateResult&) {
            // The balances can be dropped here because sendPaid() has already copied the ruby
            // balance into RB.
            if (onDone) onDone();
        },
        std::move(onError));
}

void GameManager::saveWithPayment(std::vector<backend::CurrencyDelta> changes,
                                  std::map<std::string, std::string> records, PaidDone onDone,
                                  PaidError onError) {
    // The keys are collected before records is moved into the request.
    std::vector<std::string> keys;
    for (const auto& [key, text] : records) keys.push_back(key);
    backend::PaidUpdateRequest req;
    req.currencies = std::move(changes);
    req.data.data = std::move(records);
    req.data.permission = backend::Permission::Public;
    const engine::Ref<GameManager> self(this);
    sendPaid(
        keys,
        [self, req = std::move(req)](std::map<std::string, std::string> expect, PaidDone done,
                                     PaidError failed) mutable {
            req.expectData = std::move(expect);
            // sendPaid() tests the manager in the same callback just before it calls this, so self
            // is used without another test.
            self->client().updateUserDataAndCurrencies(req, std::move(done), std::move(failed));
        },
        std::move(onDone), std::move(onError));
}

// Runs a coupon through the same hold, device check and release as a payment. The records it may
// write are gathered from all grants, since each of them could be the one stored.
void GameManager::redeemCouponWithGrant(backend::CouponRedeemRequest req, CouponDone onDone,
                                        PaidError onError) {
    // Several grants can write the same record; the set hands each key to sendPaid() once.
    std::set<std::string> keys;
    for (const auto& [item, grant] : req.grants)
        for (const auto& [key, text] : grant.data.data) keys.insert(key);
    // sendPaid() passes on only currencies, so the full coupon answer travels through this shared
    // object to the outer callback.
    auto result = std::make_shared<backend::CouponResult>();
    const engine::Ref<GameManager> self(this);
    sendPaid(
        {keys.begin(), keys.end()},
        [self, req = std::move(req), result](std::map<std::string, std::string> expect,
                                             PaidDone done, PaidError failed) mutable {
            req.expectData = std::move(expect);
            self->client().redeemCouponWithGrant(
                req,
                [result, done = std::move(done)](const backend::CouponResult& r) {
                    *result = r;
                    // The answer is stored before this call, because done() leads to onDone, which
                    // reads it. The currencies are forwarded so that RB is updated as for a
                    // payment.
                    done(backend::PaidUpdateResult{r.currencies});
                },
                std::move(failed));
        },
        [result, onDone = std::move(onDone)](const backend::PaidUpdateResult&) {
            if (onDone) onDone(*result);
        },
        std::move(onError));
}

// Common path of every request that joins currency and records: check that the records are
// writable, hold their keys, read the device key, send, then release. Once the keys are held, each
// outcome must end in finish(), or the save loop would keep skipping them.
void GameManager::sendPaid(const std::vector<std::string>& recordKeys, PaidSend send,
                           PaidDone onDone, PaidError onError) {
    // All keys are checked before the first is held, so this early return has nothing to release.
    for (const std::string& key : recordKeys) {
        if (!online_->recordLoad.writable(key)) {
            if (onError) {
                onError(backend::Error{backend::errc::InvalidParams,
                                       "\"" + key + "\" was not read from the store"});
            }
            return;
        }
    }
    // The hold starts before the device key is read, so a flush that runs during that read cannot
    // write the same records.
    const std::shared_ptr<HeldTexts> held = holdPaidKeys(recordKeys);
    const engine::Ref<GameManager> self(this);
    // Ends the hold; on failure brings back the superseded texts.
    auto finish = [self, held](bool ok) {
        if (self) self->releasePaidKeys(*held, ok);
    };
    auto failed = [self, finish, onError](const backend::Error& e) {
        if (!self) return;
        // The keys are released before the caller hears of the failure, so onError finds the older
        // texts pending again.
        finish(false);
        self->paymentRefused(e);
        if (onError) onError(e);
    };

    backend::GetUserDataRequest read;
    read.keys.emplace_back(ServerDataKeys::phonekey);
    client().getUserData(
        read,
        [self, send = std::move(send), onDone = std::move(onDone), finish,
         failed](const backend::UserDataResult& r) mutable {
            if (!self) return;
            // The one-device rule: another device's key means this one must stop. The stored
            // key is also the request's precondition, so a takeover in between refuses it.
            auto stored = r.data.find(std::string(ServerDataKeys::phonekey));
            if (stored == r.data.end()) {
                // Like the save loop, nothing is written while no device key is stored.
                failed(backend::Error{backend::errc::DataChanged, "no device key is stored"});
                return;
            }
            const auto storedKey = RecordJson::readString(stored->second.value);
            if (!storedKey || *storedKey != self->phonekey) {
                failed(backend::Error{backend::errc::DataChanged, "another device"});
                self->AlertDialog(
                    self->getString("동시에 두개의 폰에서 게임 사용 금지입니다."),
                    [] { manager_detail::quitApplication(); }, true);
                return;
            }
            send(
                {{std::string(ServerDataKeys::phonekey), stored->second.value}},
                [self, onDone = std::move(onDone),
                 finish](const backend::PaidUpdateResult& result) {
                    if (!self) return;
                    for (const backend::CurrencyResult& c : result.currencies) {
                        // The server's balance replaces RB instead of being added to it:
                        // saveReward() has already raised RB, and adding would count the rubies
                        // twice.
                        if (c.currency == "RB") self->RB = c.balance;
                    }
                    // onDone runs before finish(true), because the release rebuilds pending texts
                    // from the records and these must already contain what onDone applies.
                    if (onDone) onDone(result);
                    finish(true);
                },
                failed);
        },
        failed);
}

std::shared_ptr<GameManager::HeldTexts> GameManager::holdPaidKeys(
    const std::vector<std::string>& recordKeys) {
    // The records sent supersede older pending texts of the same keys; those come back if the
    // request fails and nothing newer was queued meanwhile. Until the answer, the save loop
    // holds the keys' pending texts.
    auto held = std::make_shared<HeldTexts>();
    for (const std::string& key : recordKeys) {
        online_->paidInFlight.insert(key);
        auto it = AllSaveData.find(key);
        if (it == AllSaveData.end()) continue;
        // The text is moved out before the entry is erased; from here on held owns it.
        held->emplace(key, std::move(it->second));
        AllSaveData.erase(it);
    }
    // releasePaidKeys() walks held, so a key without an entry would remain in paidInFlight. The
    // empty text marks that there is nothing to restore, and try_emplace leaves texts already held
    // alone.
    for (const std::string& key : recordKeys) held->try_emplace(key);  // no older text: ""
    return held;
}

void GameManager::releasePaidKeys(HeldTexts& held, bool ok) {
    for (auto& [key, older] : held) {
        auto& inFlight = online_->paidInFlight;
        // Takes out a single entry. settleRewards() can start the next batch from onDone, so the
        // key may have been entered again by now.
        if (auto it = inFlight.find(key); it != inFlight.end()) inFlight.erase(it);
        if (ok) {
            // A save queued while the request was on its way was built without what onDone
            // applied: it goes out as the record is now.
            auto pending = AllSaveData.find(key);
            // Nothing was queued meanwhile, and the paid request has already stored this record.
            if (pending == AllSaveData.end()) continue;
            if (auto now = recordText(key)) pending->second = std::move(*now);
        } else if (!older.empty()) {
            // emplace does not overwrite: if A was held and B was queued during the request, B
            // stays.
            AllSaveData.emplace(key, std::move(older));
        }
    }
}

void GameManager::paymentRefused(const backend::Error& e) {
    engine::log("payment refused (" + std::to_string(e.code) + "): " + e.message);
    // A balance the game believed larger than the stored one is read again.
    if (e.code != backend::errc::InsufficientFunds) return;
    const engine::Ref<GameManager> self(this);
    client().getInventory([self](const backend::InventoryResult& inv) {
        // An answer without an RB entry leaves the balance as it is.
        auto rb = inv.virtualCurrency.find("RB");
        if (self && rb != inv.virtualCurrency.end()) self->RB = rb->second;
    });
}

// Serializes the live record behind a key at the moment of the call. Other keys give no value, and
// callers then leave the record out or keep the text they have. A new record must be added here
// before saveReward() can store it.
std::optional<std::string> GameManager::recordText(std::string_view key) const {
    if (key == ServerDataKeys::lobbyData) return RecordJson::write(lobbyData);
    if (key == ServerDataKeys::userData) return RecordJson::write(userData);
    if (key == ServerDataKeys::QuestList) return RecordJson::writeMap(QuestList);
    if (key == ServerDataKeys::TreasureList) return RecordJson::writeMap(TreasureList);
    if (key == ServerDataKeys::robotList) return RecordJson::writeMap(robotList);
    if (key == ServerDataKeys::pilotList) return RecordJson::writeMap(pilotList);
    if (key == ServerDataKeys::towerList) return RecordJson::writeMap(towerList);
    if (key == ServerDataKeys::invenList) return RecordJson::writeMap(invenList);
    return std::nullopt;
}

void GameManager::OnApiCallError(const backend::Error& error) {
    engine::log("backend error " + std::to_string(error.code) + ": " + error.message);
    const std::string text =
        engine::format("{0}", getString("서버에 접속할 수 없습니다. 다시 시도해 주세요"));
    AlertDialog(text, [] {
        // The manager is looked up when the dialog closes, since it may be gone by then.
        if (GameManager* gm = GameManager::Instance()) gm->changeScene("Title", 0.1f, 0.5f);
    });
    Toast(text);
}

// Wraps OnApiCallError() so that a late failure does nothing once the manager is gone.
backend::ErrorCallback GameManager::apiErrorCallback() {
    const engine::Ref<GameManager> self(this);
    return [self](const backend::Error& e) {
        if (self) self->OnApiCallError(e);
    };
}

std::int64_t GameManager::serverSeconds() const {
    return backend::toTickSeconds(serverTime);
}

// ---- rubies -----------------------------------------------------------------------------------

void GameManager::addRuby(std::int32_t num) {
    if (num == 0) return;
    // RB changes before the server answers, so the new amount shows at once.
    RB += num;
    // Zero has already returned, so this means negative. The server call takes a positive amount:
    // -30 lowers RB from 100 to 70 and subtracts 30.
    if (num < 1) {
        client().subtractVirtualCurrency("RB", -num, nullptr, apiErrorCallback());
        return;
    }
    const engine::Ref<GameManager> self(this);
    client().addVirtualCurrency(
        "RB", num,
        [self](const backend::CurrencyResult& r) {
            if (self) self->RB = r.balance;
        },
        apiErrorCallback());
}

void GameManager::resetServerData() {
    engine::Prefs::deleteAll();
    // Brings RB to 0 and has the server subtract the same amount; with no rubies the call does
    // nothing.
    addRuby(-RB);
    const engine::Ref<GameManager> self(this);
    client().getInventory([self](const backend::InventoryResult& inv) {
        if (!self) return;
        auto balance = [&](const char* code) {
            auto it = inv.virtualCurrency.find(code);
            // A currency missing from the inventory counts as 0.
            return it == inv.virtualCurrency.end() ? 0 : it->second;
        };
        auto& c = self->client();
        // FD and CI are topped up only from 0, so repeated resets do not pile them up, while FU
        // gains 500 each time.
        if (balance("FD") == 0) c.addVirtualCurrency("FD", 1);
        c.addVirtualCurrency("FU", 500);
        if (balance("CI") == 0) c.addVirtualCurrency("CI", 1);
        backend::UpdateUserDataRequest req;
        for (std::string_view k : ServerDataKeys::All) req.keysToRemove.emplace_back(k);
        req.permission = backend::Permission::Public;
        // The game quits once the removal has succeeded, because memory still holds the old
        // records and a later save could write them back.
        c.updateUserData(req, [] { manager_detail::quitApplication(); });
    });
}
