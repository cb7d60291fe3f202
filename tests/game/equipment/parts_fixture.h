#pragma once
// A signed-in game with the parts screen opened by a stand-in robot screen, the player's rubies
// in the backend, and helpers to tap through the screen's panels and dialogs.

#include <string>

#include "engine/core/random.h"
#include "game/core/data/record_json.h"
#include "game/equipment/equipment_owner.h"
#include "game/equipment/equipment_popup.h"
#include "game/equipment/part_record.h"
#include "tests/game/roster/roster_fixture.h"

// The robot screen as the parts screen sees it, recording what it was asked.
class OwnerStandIn : public engine::Behaviour, public EquipmentOwner {
  public:
    std::string robot = "0";
    int refreshed = 0, rubyShown = 0, shopTab = -1;
    bool newBox = false, feelSoGood = false;
    std::int64_t gold = -1;
    std::string ownerRobotKey() const override { return robot; }
    void refreshRobot() override { ++refreshed; }
    void setNewBox(bool shown) override { newBox = shown; }
    void setFeelSoGood() override { feelSoGood = true; }
    void UpdateRuby() override { ++rubyShown; }
    void setGoldNum(std::int64_t g) override { gold = g; }
    void leaveForShop(int tab) override { shopTab = tab; }
};

class EquipTest : public RosterTest {
  protected:
    void SetUp() override {
        RosterTest::SetUp();
        auto& o = engine::GameObject::create("robotupgradePopup", camera_);
        owner_ = &o.addComponent<OwnerStandIn>();
        world().step();
    }

    EquipmentPopup& openParts() {
        engine::GameObject* obj = engine::instantiate(EquipmentPopup::kTemplate, camera_);
        obj->setName(EquipmentPopup::kName);
        auto* screen = obj->getComponent<EquipmentPopup>();
        screen->robotUpgradePopup = owner_;
        world().step();
        screen->Init();
        return *screen;
    }

    EquipmentData& addPart(const std::string& key, const std::string& f, float s = 10, int l = 0) {
        EquipmentData p;
        p.f = f;
        p.s = s;
        p.l = l;
        gm_->invenList.insert_or_assign(key, p);
        return *gm_->invenList.get(key);
    }

    // The player holds n rubies, in the backend and as the game last read them.
    void rubies(int n) {
        const int now = balance("tester", "RB");
        if (n > now) {
            ASSERT_TRUE(service().addVirtualCurrency(ticketOf("tester"), {"RB", n - now, {}}).ok());
        } else if (n < now) {
            ASSERT_TRUE(
                service().subtractVirtualCurrency(ticketOf("tester"), {"RB", now - n, {}}).ok());
        }
        gm_->RB = n;
    }

    // Lets the backend answer a paid request.
    void settle() { world().step(6); }

    // Presses yes (or no) on the newest yes/no dialog.
    void answer(bool yes) {
        engine::GameObject* last = nullptr;
        for (engine::GameObject* c : camera_->children())
            if (c->name() == "Dialog" && c->activeSelf()) last = c;
        ASSERT_NE(last, nullptr);
        tap(*last, yes ? "Child/yesButton" : "Child/noButton");
    }
    int dialogs() {
        int n = 0;
        for (engine::GameObject* c : camera_->children())
            if (c->name() == "Dialog" && c->activeSelf()) ++n;
        return n;
    }
    std::string toast() {
        engine::GameObject* t = child("toast");
        return t ? text(*t, "Child/text") : "";
    }

    // The stored record of this key, as the backend holds it.
    std::string storedRecord(const std::string& key) { return stored("tester", key); }
    InvenMap storedInven() {
        return RecordJson::readMap<EquipmentData>(storedRecord("invenList")).value_or(InvenMap{});
    }
    UserData storedUser() {
        return RecordJson::read<UserData>(storedRecord("userData")).value_or(UserData{});
    }

    engine::Ref<OwnerStandIn> owner_;
};
