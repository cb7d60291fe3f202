#pragma once
// The game manager: the one object that lives for the whole process. It holds the player's
// records, the rules tables, the translation table, the audio sources, the sign-in state and
// the pending saves.
//
// GameManager::Instance() is the one way to it for scenes, screens and the scenes' seams to
// their units: the manager held, else one present in the scene, else a new object
// "GameManager" that survives scene changes. From the moment the application quits it answers
// null, held manager or not, so nothing works on a manager that is being torn down. Widgets and
// battle units that only need sounds, strings, toasts or dialogs go through gameServices()
// (game/core/services/game_services.h), which never makes a manager for a sound or a string.
//
// Before the first Instance() the app may choose where the backend store lives
// (GameManager::setDataDirectory) or hand over a ready backend (GameManager::useBackend).
// Tests use an in-memory store (the default when neither is called).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/client.h"
#include "backend/service.h"
#include "backend/time.h"
#include "backend/types.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "game/core/data/excel_rows.h"
#include "game/core/data/ordered_map.h"
#include "game/core/data/records.h"

#include "engine/audio/audio_clip.h"

namespace engine {
class AudioSource;
}  // namespace engine

// Deployment settings read from resources/settings/settings.json.
struct GameSettings {
    std::string titleId;           // backend title identifier
    std::string storePageUrl;      // the game's page in the app store (review, forced update)
    std::string privacyUrl;        // privacy policy page
    std::string privacyUrlKorean;  // the same page in Korean, for Korean players
    std::string termsUrl;          // terms of service page

    // Reads "settings/settings.json" from the resources; missing keys keep their defaults.
    static GameSettings load();
};

class GameManager : public engine::Behaviour {
  public:
    // The parameterless callback of AlertDialog and Dialog.
    using Func = std::function<void()>;

    // ---- fields, in declaration order -----------------------------------------------------
    // the single instance handed out by Instance(). Read directly only where a manager must
    // never be made as a side effect: code that runs while objects are torn down (onDisable,
    // onDestroy) and the game services' sounds and strings.
    static engine::Ref<GameManager> _instance;
    // translations of the current language by key index
    std::map<std::int32_t, std::string> launguage;
    // the Korean keys of the translation table, cut to maxlanguageLength characters
    std::vector<std::string> launguageList;
    // system-language names taken over as they are on the first run
    std::vector<std::string> supportlaunguage = {"Korean", "Japanese", "ChineseSimplified",
                                                 "ChineseTraditional", "Spanish"};
    // ruby balance; changed only by addRuby
    std::int32_t RB = 0;
    // the identifier the backend account is found with
    std::string playerId;
    // the account's display name; none until read (or when shorter than two characters)
    std::optional<std::string> playerName;
    // the backend's own account identifier, set at sign-in
    std::string BackendId;
    // the looping music source
    engine::Ref<engine::AudioSource> BgAudio;
    // the 16 sound-effect sources, in creation order
    std::vector<engine::Ref<engine::AudioSource>> EffectAudios;
    // current language code (stored under "Launguage")
    std::int32_t Launguage = 0;
    // client version, compared with the published version
    float version = 1.14f;
    // the stored records were decoded at sign-in
    bool lobbyReady = false;
    // the account's display name was read at sign-in
    bool nameReady = false;
    // translation keys are cut at this many characters
    std::int32_t maxlanguageLength = 100;
    // save loop period in seconds
    std::int32_t serverpollingsec = 5;
    // this device's two-letter key for the one-device rule
    std::string phonekey;
    // raid stage chosen in the hub
    std::int64_t boss_stage = 1;
    // the raid friends (at most five)
    std::vector<backend::FriendInfo> Friends;
    LobbyData lobbyData;
    UserData userData;
    QuestMap QuestList;
    TreasureMap TreasureList;
    InvenMap invenList;
    RobotMap robotList;
    PilotMap pilotList;
    TowerMap towerList;
    // the rules tables
    OrderedMap<std::string, RobotExcel> RobotExcels;
    OrderedMap<std::string, PilotExcel> PilotExcels;
    OrderedMap<std::string, QuestExcel> QuestExcels;
    OrderedMap<std::string, TreasureExcel> TreasureExcels;
    OrderedMap<std::string, DrawExcel> DrawExcels;
    OrderedMap<std::string, EquipmentExcel> EquipmentExcels;
    // store product identifier -> localized price
    OrderedMap<std::string, std::string> priceList;
    // pending saves: record key -> JSON text
    std::map<std::string, std::string> AllSaveData;
    // last server time read
    backend::TimePoint serverTime{};
    // 1 when the hub asked to replay the same stage or wave
    std::int32_t repeatBattle = 0;

    // set when the application quits
    static bool isShuttingDown;

    GameManager();
    ~GameManager() override;

    // ---- instance -------------------------------------------------------------------------
    static GameManager* Instance();

    // Where the backend store file lives (the app's data directory). Takes effect for a manager
    // created afterwards; empty: an in-memory store.
    static void setDataDirectory(std::string dir);
    // Hands the manager a backend service to use instead of opening one (tests, several
    // devices on one store). The service must outlive the manager.
    static void useBackend(backend::Service* service);
    // Sends the game's requests to the hosted service instead (the game's --server); takes
    // effect for a manager created afterwards. An empty URL: back to the local store.
    static void useServer(const backend::RemoteOptions& remote);
    // The backend client the game's requests go through.
    backend::Client& client();
    backend::Service& service();
    // Whether the store opened. When it cannot be opened (held by another process beyond the
    // wait, damaged, or a new store's seed broken) the game never plays a fresh account in its
    // place: an alert that only quits stays up, no sign-in is sent, the file is left as it is;
    // while it is only busy the manager tries again every second and goes on once it opens.
    bool storeOpen() const;
    const GameSettings& settings() const { return settings_; }

    // ---- start-up -------------------------------------------------------------------------
    void getInitValue(int realInit);
    // Translation (rebuilds the table for Launguage) and lookup.
    void lanuageInit();
    std::string getString(std::string_view ko) const;
    // Reads the six rules tables the manager owns.
    void readExels();

    // ---- sign-in --------------------------------------------------------------------------
    void LogIn();
    void OnUserLoginSucceeded();
    void OnUserLoginFailed();

    // ---- save loop ------------------------------------------------------------------------
    void saveUserDataToServer(const std::map<std::string, std::string>& updateData);
    void saveAllUserDataToServer();
    // A payment (or credit) and the records it pays for, made durable in one request: the
    // currency changes (signed) and `records` (key -> record JSON text) are written together
    // or not at all, after the one-device check. On success the local ruby balance follows the
    // answer and `onDone` runs; on any failure (a refused payment among them) nothing changed
    // and `onError` runs. Pending saves of the same keys are superseded by `records` (and
    // restored if the request fails). Callers build the records on a copy and apply them to
    // their state in `onDone`, behind a busy flag so a repeated tap never pays twice.
    // A written record that differs after `onDone` from the text sent (a change made while the
    // request was on its way) is queued again as it is then, so no stale save wins.
    using PaidDone = std::function<void(const backend::PaidUpdateResult&)>;
    using PaidError = std::function<void(const backend::Error&)>;
    void saveWithPayment(std::vector<backend::CurrencyDelta> changes,
                         std::map<std::string, std::string> records, PaidDone onDone,
                         PaidError onError);
    void saveWithPayment(std::vector<backend::CurrencyDelta> changes,
                         std::map<std::string, std::string> records, std::function<void()> onDone,
                         PaidError onError);
    // Redeems a backend coupon together with what it grants (the grants by item, each with its
    // currency changes and records), in one backend transaction after the one-device check; the
    // pending saves of the records' keys are held and superseded as by saveWithPayment.
    using CouponDone = std::function<void(const backend::CouponResult&)>;
    void redeemCouponWithGrant(backend::CouponRedeemRequest req, CouponDone onDone,
                               PaidError onError);
    // A reward already applied to the records in memory, with the rubies it pays: the rubies
    // (added to RB at once) and the records of `keys` are stored together in one
    // saveWithPayment. Until that succeeds the keys are held back from the save loop; a failed
    // write is tried again by the next tick, together with any reward owed since.
    void saveReward(std::int32_t rubies, const std::vector<std::string>& keys);
    void saveTotalTime();
    // The JSON text of one of the manager's records as it is now ("userData", "robotList",
    // ...); none for a key that is not one of them.
    std::optional<std::string> recordText(std::string_view key) const;
    void OnApiCallError(const backend::Error& error);
    // The error report as a callback for backend requests.
    backend::ErrorCallback apiErrorCallback();
    // Whole seconds of serverTime on the tick scale.
    std::int64_t serverSeconds() const;

    // ---- rubies and reset -----------------------------------------------------------------
    // A ruby change that a record changes with (a reward marked taken, goods paid for) goes in
    // one saveWithPayment or saveReward; addRuby alone only where no record changes with it.
    void addRuby(std::int32_t num);
    void resetServerData();

    // ---- dialogs, toast, sound ------------------------------------------------------------
    // One-button alert under the UI camera (the open one is reused); with stopbackkey no
    // button and no back key close it.
    void AlertDialog(const std::string& text, Func func = nullptr, bool stopbackkey = false);
    void Dialog(const std::string& top_txt, const std::string& text, Func func = nullptr);
    void Toast(const std::string& text);
    // Plays an effect on the first idle effect source (after `delay` seconds when not 0);
    // dropped when all 16 are busy or there is no clip.
    void Effect_sound(engine::AudioClipRef clip, float delay = 0.0f);
    void Effect_sound(std::string_view clipPath, float delay = 0.0f);
    // Makes the clip the (looping) music.
    void Bg_sound(engine::AudioClipRef clip);
    void Bg_sound(std::string_view clipPath);
    void Btn_sound();
    void gotoReview();

    // ---- purchases ------------------------------------------------------------------------
    void ProductConsumed(const std::string& pid);
    // The store's purchase-completed and purchase-failed events, by product identifier.
    void OnProductConsumed(const std::string& productId);
    void OnPurchaseFailed(const std::string& productId);
    void getPriceList();

    // ---- chat -----------------------------------------------------------------------------
    void sendChat(const std::string& msg);

    // ---- scene change (fade out 0.1 s, in 0.5 s) ------------------------------------------
    void changeScene(const std::string& sceneName, float fadeOut = 0.1f, float fadeIn = 0.5f);
    static void LoadScene(const std::string& sceneName, float fadeOut = 0.1f, float fadeIn = 0.5f);

    // ---- engine calls ---------------------------------------------------------------------
    void awake() override;
    void start() override;
    void update() override;
    void onApplicationPause(bool paused) override;
    void onApplicationQuit() override;
    void onDestroy() override;

    struct Online;

  private:
    void openBackend();
    bool openStore(int busyTimeoutMs);
    std::string storeAlertText() const;
    void showStoreAlert();
    void retryStore();
    // A store checked in the background: open once found sound, failed once found damaged.
    void followStoreCheck();
    void createAudioSources();
    void applySoundPreferences();
    void subscribePlatform();
    void onLoginResult(const backend::LoginResult& result);
    void onLoginError(const backend::Error& error);
    void onAccountInfo(const backend::AccountInfo& info);
    void decodeRecords(const backend::UserDataResult& result);
    void onFriendList(const backend::FriendsResult& result);
    void writeIfSameDevice(const backend::UserDataResult& result);
    void settleRewards();
    // Sends a paid request through `send` (given the one-device precondition) after the device
    // check, holding the pending saves of `recordKeys` until it is answered.
    using PaidSend =
        std::function<void(std::map<std::string, std::string> expect, PaidDone, PaidError)>;
    void sendPaid(const std::vector<std::string>& recordKeys, PaidSend send, PaidDone onDone,
                  PaidError onError);
    // The pending texts a paid request superseded, by key ("" for none), and the hold of its
    // keys: taken before the request, ended by its answer (on failure the texts come back).
    using HeldTexts = std::map<std::string, std::string>;
    std::shared_ptr<HeldTexts> holdPaidKeys(const std::vector<std::string>& recordKeys);
    void releasePaidKeys(HeldTexts& held, bool ok);
    // Logs a refused payment; after a shortage the ruby balance is read again.
    void paymentRefused(const backend::Error& e);

    GameSettings settings_;
    std::unique_ptr<Online> online_;
};
