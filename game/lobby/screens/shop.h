#pragma once
// The shop: rubies, packages and 30-day passes for real money through the platform's in-app
// purchases, gold, bolts, fuel and battle items for rubies, and free rubies, gold and bolts for a
// rewarded video. What a store product grants is the game manager's; the manager calls the shop
// back by name ("doInAppSucess", "InAppTimeout").

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/tween.h"

class Shop : public engine::Behaviour {
  public:
    static constexpr const char* kTemplate = "Prefabs/shopPopup";
    static constexpr const char* kName = "shopPopup";
    // Seconds after which a purchase the store never answers gives the screen back.
    static constexpr float kPurchaseTimeout = 31.0f;

    engine::Ref<engine::Component> lobbyScene;
    engine::Ref<engine::GameObject> Waiting;
    std::vector<engine::Ref<engine::GameObject>> TabBtn;
    std::vector<engine::Ref<engine::GameObject>> grids;
    std::int32_t tapIdex = 0;
    engine::Ref<engine::GameObject> FreeVideoObj;
    bool TapSound = false;

    // Creates the shop under the UI camera as "shopPopup" (second tab shown). Null without the
    // template.
    static Shop* open(const engine::Ref<engine::Component>& lobbyScene);

    void TabBtnClick(engine::GameObject& g);
    void selectTab(int index);
    void refreshShop();
    void buyClick(engine::GameObject& obj);
    void doInAppSucess(const std::string& pid);
    void InAppTimeout();
    void videoClick(engine::GameObject& obj);
    void RewardedAdCompletedHandler(bool watched);
    void buyItem(engine::GameObject& obj);
    void NotEnoughRuby();

    bool purchasePending() const { return purchasePending_; }

    void awake() override;
    void start() override;
    void onDestroy() override;

  private:
    engine::GameObject* item(const std::string& name) const;
    void endPurchase();

    // The free amounts as the template gives them, before any pass doubles them.
    std::map<std::string, std::int64_t> baseFree_;
    bool purchasePending_ = false;
    bool videoPending_ = false;
    // A purchase for rubies on its way to the store: a second tap buys nothing meanwhile.
    bool buyPending_ = false;
    engine::Tween timeout_;
    std::uint64_t videoSubscription_ = 0;
};

// Registers the shop's templates.
void registerShop();
