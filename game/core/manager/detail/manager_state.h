#pragma once
// The manager's private working state, shared by its source files.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "backend/client.h"
#include "backend/service.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/platform/services.h"
#include "game/core/data/stored_records.h"
#include "game/core/data/translation.h"
#include "game/core/manager/game_manager.h"

namespace engine {
class AudioSource;
class GameObject;
}  // namespace engine

struct GameManager::Online {
    // Whether the store opened at start-up. While it is busy (another process holds it) the
    // manager tries again every second; while it is not open, the client is an offline one
    // over an empty stand-in, no sign-in is sent and the store alert stays up. A store not
    // closed cleanly is checked in the background while the title shows (Checking): no
    // sign-in is sent until it is found sound, and damage found fails it as at opening.
    enum class Store { Open, Checking, Waiting, Failed };
    Store store = Store::Open;
    backend::StoreOpenError::Reason storeProblem = backend::StoreOpenError::Reason::Busy;
    engine::Ref<engine::GameObject> storeAlertObject;
    std::unique_ptr<backend::Service> standIn;

    std::unique_ptr<backend::Service> ownedService;
    backend::Service* service = nullptr;
    std::unique_ptr<backend::Client> client;

    Translation translation;

    // Which record keys the sign-in decoded; a key that failed is never written back.
    RecordLoad recordLoad;
    bool decodeDone = false;
    // Record keys written by a payment request on its way: the save loop holds their pending
    // texts until it is answered, so a stale text never lands after the paid one.
    std::multiset<std::string> paidInFlight;
    // Rewards applied in memory and not yet stored (GameManager::saveReward): the rubies they
    // pay and the records that mark them taken, waiting and on their way. The save loop holds
    // these keys, so a record never lands without its rubies.
    struct Owed {
        std::int32_t rubies = 0;
        std::set<std::string> keys;
        bool empty() const { return rubies == 0 && keys.empty(); }
    };
    Owed owed;
    Owed owedSending;
    bool owedInFlight = false;

    // Sign-in.
    bool loginInFlight = false;
    bool signedIn = false;
    int loginFailures = 0;

    // Sources that the application pause paused, to be resumed.
    std::vector<engine::Ref<engine::AudioSource>> pausedSources;
};

namespace manager_detail {

// The products of the store catalogue (resources/Store/catalogue.json).
std::vector<engine::StoreProduct> storeCatalogue();

// Asks the application to quit.
void quitApplication();

// The alert shown under the UI camera (or among the root objects), if one is open.
engine::GameObject* openAlert();

// Delay before the n-th retry of a failed sign-in (n from 1): 1 s doubling to at most 30 s.
float loginRetryDelay(int failures);

}  // namespace manager_detail
