#pragma once
// The hub: controller of the scene "Lobby", the scene every battle mode returns to.
//
// When the hub opens it reads the player's balances and the server clock, ends the passes that
// ran out, gathers the fuel that recharged on the backend, books the weekly duel reward, shows
// the counters, the episode panel and the team walking on the ground, and reads the news. Its
// menu opens the screens behind the buttons, its battle buttons enter the campaign, the duel
// and the defense, and it walks a new player through the tutorial.
//
// Screens opened from the hub receive it in their own `lobbyScene` field and call UpdateRuby,
// getRobots, refreshQuestNew, ShowTutorial, showShopPopUP and showReivewPopUp on it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/ui/atlas.h"
#include "game/core/manager/ui_popup.h"

namespace engine {
class UILabel;
class UIPanel;
}  // namespace engine

class IncreasingNum;
class SkeletonAniDone;
class GameManager;
class LobbyLink;
class Shop;

class LobbyScene : public engine::Behaviour {
  public:
    // ---- fields, in declaration order (set by the scene template) -------------------------
    engine::Ref<engine::GameObject> ripple;
    // The icon atlas ("i_ruby", "i_gold", ...), also used by the hub's screens.
    std::string Images = "Icons";
    engine::Ref<engine::GameObject> newInCheckIn;
    engine::Ref<engine::GameObject> newInQuest;
    engine::Ref<engine::GameObject> newRank;
    engine::Ref<engine::GameObject> newTreasure;
    engine::Ref<engine::GameObject> newEquipment;
    engine::Ref<engine::GameObject> newDraw;
    engine::Ref<engine::GameObject> RewardDialog;
    engine::Ref<engine::GameObject> WavePopup;
    engine::Ref<engine::GameObject> tutorialPopup;
    engine::Ref<engine::GameObject> GamePopup;
    // Robot class (grade frame) pictures, element g - 1 for grade g.
    std::vector<engine::SpriteImage> classImages;
    engine::Ref<SkeletonAniDone> Phone;
    engine::Ref<IncreasingNum> RubyNum;
    engine::Ref<IncreasingNum> goldNum;
    engine::Ref<IncreasingNum> boltNum;
    engine::Ref<IncreasingNum> fuelNum;
    engine::Ref<IncreasingNum> boosterNum;
    engine::Ref<IncreasingNum> shieldNum;
    engine::Ref<IncreasingNum> bombNum;
    engine::Ref<engine::GameObject> characterInfo;
    engine::Ref<engine::GameObject> stageInfo;
    engine::Ref<engine::GameObject> RobotLayer;
    engine::Ref<engine::GameObject> robyT;
    std::int32_t pvpPlayNum = 0;
    std::int32_t bossPlayNum = 0;
    engine::Ref<engine::UILabel> LeftPvpNum;
    std::int32_t serverCINum = 0;
    std::int32_t statRank = 0;
    std::int32_t freedraw = 0;
    static const std::array<const char*, 20> bossNames;
    std::array<std::string, 9> tutorail_t;
    std::array<std::string, 9> tutorail_s;
    std::int32_t tutorial_index = 0;

    LobbyScene();

    // ---- refreshes other screens call -----------------------------------------------------
    void UpdateRuby();
    void UpdateItems();
    void getRobots();
    void refreshQuestNew();
    bool ShowRewadBtn(const std::string& Key, std::int64_t num) const;
    void updateRank();
    static std::int32_t getpvpRewards(std::int32_t previousrank);

    // ---- start-up -------------------------------------------------------------------------
    void getLobbyData();
    void VersionCheck();
    void isNewInCheckIn();

    // ---- menu, shop and duel entry --------------------------------------------------------
    void BtnClick(engine::GameObject& obj);
    // Opens the shop; null (after the "not ready" alert) when the shop is not in the game.
    Shop* showShopPopUP();
    // Opens the shop on the tab of this index (0 rubies, 3 gold and bolts).
    void openShopTab(int tabIndex);
    void gotoShopClick(engine::GameObject& obj);
    void NotEnoughRuby();
    // Closes every open popup below the UI root, in the order found.
    void closeAllPopups();
    // The ruby price of the paid duel entry number n + 1 of a day: floor(1.4^n x 3).
    static std::int32_t pvpPrice(std::int32_t n);
    // The raid gate of the "boss" button.
    void BossBattle();

    // ---- campaign and defense entry -------------------------------------------------------
    void BattleClick(engine::GameObject* obj);
    void BattleSliderNoiify();
    void BattleOkClick(engine::GameObject* obj);
    void waveClick(engine::GameObject* obj);
    void sliderNoiify();
    void okClick(engine::GameObject* obj);
    // "에피소드 2 - 5" for stage 15.
    static std::string stageLabel(std::int64_t stage);
    static std::string waveLabel(std::int64_t wave);

    // ---- tutorial -------------------------------------------------------------------------
    void ShowTutorial(float y, float delay);
    void showTutorialPopup(float y, float delay);
    void tutorial_done();
    void TutorialSkip(engine::GameObject* g);

    // ---- news, phone reward, review, back key ---------------------------------------------
    void getNews();
    void shwoPhone();
    void PhoneClick(engine::GameObject* obj);
    void videoClick(engine::GameObject* obj);
    // The completion of a rewarded video watched to its end.
    void RewardedAdCompletedHandler();
    void showReivewPopUp();
    // What the news dialog's yes grants: `action` "get" with the first of "ruby", "gift",
    // "bomb" and "gold" found in `valueJson`.
    void grantNews(const std::string& action, const std::string& valueJson);
    // One news item of the backend: shown as a dialog (and recorded as shown) when its "hide"
    // is 1, it was not shown before and it has texts for the player's country. Answers
    // whether it was shown.
    bool newsItem(const std::string& title, const std::string& body);

    // ---- the screens behind the menu ------------------------------------------------------
    // Creates the template `path` named `name` under `parent` (the UI camera when null) at
    // scale 1 and position 0, and hands it the hub; null (logged) for an unknown template.
    engine::GameObject* openScreen(std::string_view path, const std::string& name,
                                   engine::GameObject* parent = nullptr);

    // The UI camera ("UI Root/Camera"), parent of the hub's popups.
    static engine::GameObject* uiCamera();
    // The hub of the open scene, or null.
    static LobbyScene* current();

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    // What the hub hands to the screens it opens as their `lobbyScene`.
    LobbyLink* link();

    // Set once a battle scene was asked for: further entries do nothing.
    bool leaving() const { return leaving_; }

  private:
    void askBackend();
    void waitForSignIn();
    void pvpCountdown(std::int32_t seconds);
    void collectFuel(std::int32_t fu);
    void weeklyPvpReward(std::int32_t version);
    void showEpisodePanel();
    void duelEntry();
    void openPaidDuel();
    void leaveTo(const std::string& sceneName);
    void tutorialPoint();
    void tutorialAdvance();
    void onBackKey(UIPopup* top);
    void reviewDialog(const std::string& text, const std::string& closeText, bool quitOnClose);

    void bindScreen(engine::GameObject& screen);

    SceneBackKey backKey_;
    engine::Ref<LobbyLink> link_;
    bool backendAsked_ = false;
    bool inventoryRead_ = false;
    bool leaving_ = false;
    bool duelPending_ = false;
    bool fuelPending_ = false;
    std::int32_t pvpLeft_ = 0;
    std::uint64_t videoSubscription_ = 0;
    // The step on screen: its button and the parent it came from.
    engine::Ref<engine::GameObject> tutorialButton_;
    engine::Ref<engine::GameObject> tutorialParent_;
};

// The scene's name.
inline constexpr const char* kLobbyScene = "Lobby";
