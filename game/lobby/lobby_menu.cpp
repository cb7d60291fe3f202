// The hub's menu, the shop openers, the duel entry and the campaign and defense entries.
#include <cmath>
#include <string>
#include <vector>

#include "backend/client.h"
#include "engine/core/scene.h"
#include "engine/core/templates.h"
#include "engine/text/format.h"
#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "game/core/data/record_json.h"
#include "game/core/manager/game_manager.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/scenes/screen_ui.h"
#include "game/core/widgets/toggle_btn.h"
#include "game/lobby/lobby_link.h"
#include "game/lobby/lobby_paths.h"
#include "game/lobby/lobby_scene.h"
#include "game/lobby/lobby_text.h"
#include "game/lobby/screens/boss_popup.h"
#include "game/lobby/screens/chat_popup.h"
#include "game/lobby/screens/check_in_popup.h"
#include "game/lobby/screens/quest_popup.h"
#include "game/lobby/screens/rank_page.h"
#include "game/lobby/screens/setting_popup.h"
#include "game/lobby/screens/shop.h"
#include "game/roster/pilot_popup.h"
#include "game/roster/robot_select_popup.h"
#include "game/roster/robot_upgrade_popup.h"
#include "game/roster/team_popup.h"
#include "game/summon/draw_popup.h"
#include "game/summon/treasure_popup.h"

namespace paths = lobby_paths;

namespace {

using screen_ui::setLabel;

// A missing popup, child or component comes back as null, so callers need only one test.
engine::UISlider* sliderOf(engine::GameObject* popup) {
    engine::GameObject* obj = popup ? popup->find(paths::kChildSlider) : nullptr;
    return obj ? obj->getComponent<engine::UISlider>() : nullptr;
}

// Reads the popup's repeat toggle. With no popup or no toggle the result is 0, the same value the
// direct stage 1 and wave 1 entries store for "no repeat".
int repeatOf(engine::GameObject* popup) {
    engine::GameObject* obj = popup ? popup->find(paths::kChildRepeat) : nullptr;
    ToggleBtn* toggle = obj ? obj->getComponent<ToggleBtn>() : nullptr;
    return toggle ? toggle->toggleIdx : 0;
}

// The day of the month of the manager's server time.
int serverDay(const GameManager& gm) {
    // Flooring to whole days drops the time of day, so 00:00 and 23:59 on the 14th both give 14.
    const auto days = std::chrono::floor<std::chrono::days>(gm.serverTime);
    return static_cast<int>(static_cast<unsigned>(std::chrono::year_month_day(days).day()));
}

// The popup a template builds, as the opener sees it.
UIPopup* popupOf(engine::GameObject* obj) {
    return obj ? obj->getComponent<UIPopup>() : nullptr;
}

// The no-fuel popup, kept at its template's own place.
void openNoFuel() {
    engine::GameObject* camera = LobbyScene::uiCamera();
    if (!camera) return;
    if (engine::GameObject* popup = engine::instantiate(paths::kNoFuelTemplate, camera)) {
        popup->setName(paths::kNoFuelPopup);
        popup->transform().setLocalScale(1.0f);
    }
}

}  // namespace

// ---- menu -------------------------------------------------------------------------------------

void LobbyScene::BtnClick(engine::GameObject& obj) {
    // One handler serves the whole menu and tells the buttons apart by object name, so renaming a
    // button in the scene without its path constant leaves it dead. Once leaveTo has run, further
    // presses are ignored.
    GameManager* gm = GameManager::Instance();
    if (!gm || leaving_) return;
    const std::string_view name = obj.name();
    if (name == paths::kQuest) {
        openScreen(QuestPopup::kTemplate, QuestPopup::kName);
    } else if (name == paths::kPilot) {
        openScreen(PilotPopup::kTemplate, PilotPopup::kName);
    } else if (name == paths::kCheckIn) {
        openScreen(CheckInPopup::kTemplate, CheckInPopup::kName);
    } else if (name == paths::kPvp) {
        duelEntry();
    } else if (name == paths::kSettings) {
        openScreen(SettingPopup::kTemplate, SettingPopup::kName);
    } else if (name == paths::kRobotUpgrade) {
        // Checked before opening, so the upgrade screen is not opened from the menu with an empty
        // robot list.
        if (gm->robotList.empty()) {
            gm->Toast(gm->getString("로봇이 없습니다. 로봇을 먼저 만드세요."));
            return;
        }
        // The callback outlives this call, so it holds a reference that it can test instead of a
        // bare `this`. The hub may be gone by the time the popup closes.
        engine::Ref<LobbyScene> self(this);
        if (UIPopup* popup =
                popupOf(openScreen(RobotUpgradePopup::kTemplate, RobotUpgradePopup::kName)))
            popup->OnCloseCallback = [self](engine::GameObject&) {
                if (self) self->showTutorialPopup(0, 1);
            };
    } else if (name == paths::kChat) {
        openScreen(ChatPopup::kTemplate, ChatPopup::kName);
    } else if (name == paths::kTeam) {
        engine::Ref<LobbyScene> self(this);
        if (UIPopup* popup = popupOf(openScreen(TeamPopup::kTemplate, TeamPopup::kName)))
            popup->OnCloseCallback = [self](engine::GameObject&) {
                if (self) self->showTutorialPopup(0, 1);
            };
    } else if (name == paths::kShop) {
        showShopPopUP();
    } else if (name == paths::kDraw) {
        openScreen(DrawPopup::kTemplate, DrawPopup::kName, robyT.get());
    } else if (name == paths::kBoss) {
        BossBattle();
    } else if (name == paths::kArtefacts) {
        openScreen(TreasurePopup::kTemplate, TreasurePopup::kName);
    } else if (name == paths::kRanking) {
        openScreen(RankPage::kTemplate, RankPage::kName);
    }
}

void LobbyScene::BossBattle() {
    ::BossBattle(engine::Ref<engine::Component>(link()));
}

void LobbyScene::bindScreen(engine::GameObject& screen) {
    // Screens receive the link component, not the LobbyScene itself. A screen normally carries one
    // of these components and the other lookups give null. A new screen type with a `lobbyScene`
    // field needs its own line here, or this method leaves the field unset.
    const engine::Ref<engine::Component> hub(link());
    if (auto* s = screen.getComponent<QuestPopup>()) s->lobbyScene = hub;
    if (auto* s = screen.getComponent<RankPage>()) s->lobbyScene = hub;
    if (auto* s = screen.getComponent<ChatPopup>()) s->lobbyScene = hub;
    if (auto* s = screen.getComponent<CheckInPopup>()) s->lobbyScene = hub;
    if (auto* s = screen.getComponent<SettingPopup>()) s->lobbyScene = hub;
    if (auto* s = screen.getComponent<Shop>()) s->lobbyScene = hub;
    if (auto* s = screen.getComponent<BossPopup>()) s->lobbyScene = hub;
    if (auto* s = screen.getComponent<RobotSelectPopup>()) s->lobbyScene = hub;
    if (auto* s = screen.getComponent<RobotUpgradePopup>()) s->lobbyScene = hub;
    if (auto* s = screen.getComponent<TeamPopup>()) s->lobbyScene = hub;
    if (auto* s = screen.getComponent<PilotPopup>()) s->lobbyScene = hub;
    if (auto* s = screen.getComponent<DrawPopup>()) s->lobbyScene = hub;
    if (auto* s = screen.getComponent<TreasurePopup>()) s->lobbyScene = hub;
}

Shop* LobbyScene::showShopPopUP() {
    engine::GameObject* obj = openScreen(Shop::kTemplate, Shop::kName);
    return obj ? obj->getComponent<Shop>() : nullptr;
}

void LobbyScene::openShopTab(int tabIndex) {
    Shop* shop = showShopPopUP();
    // The shop is already open at this point, so a bad index only skips the tab change and leaves
    // the shop on the tab it opened with.
    if (!shop || tabIndex < 0 || static_cast<std::size_t>(tabIndex) >= shop->TabBtn.size()) return;
    if (engine::GameObject* tab = shop->TabBtn[static_cast<std::size_t>(tabIndex)].get())
        shop->TabBtnClick(*tab);
}

void LobbyScene::closeAllPopups() {
    // Popups are searched from the camera's parent, not the camera, so those that hang beside the
    // camera under the same root are closed too.
    engine::GameObject* camera = uiCamera();
    engine::GameObject* root = camera ? camera->parent() : nullptr;
    if (!root) return;
    for (UIPopup* popup : root->getComponentsInChildren<UIPopup>(false)) {
        engine::Ref<UIPopup> keep(popup);
        // The active state is tested at each turn of the loop, because closing one popup can run a
        // callback that hides another. onCloseClicked is used so that a popup goes through its own
        // close handling.
        if (keep && keep->gameObject().activeInHierarchy()) keep->onCloseClicked();
    }
}

void LobbyScene::gotoShopClick(engine::GameObject& obj) {
    // The tab is chosen before the popups are closed, since the clicked button may belong to one
    // of them. The ruby button leads to tab 0, any other name to tab 3.
    const int tab = obj.name() == paths::kRuby ? 0 : 3;
    closeAllPopups();
    openShopTab(tab);
}

void LobbyScene::NotEnoughRuby() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    engine::Ref<LobbyScene> self(this);
    // Nothing happens unless the player agrees. Then the open popups are closed first and the shop
    // opened after, because the other order would close the shop as well.
    gm->Dialog("", gm->getString("루비가 충분하지 않습니다. 구입하시겠습니까?"), [self] {
        LobbyScene* hub = self.get();
        if (!hub) return;
        hub->closeAllPopups();
        hub->openShopTab(0);
    });
}

// ---- duel entry -------------------------------------------------------------------------------

std::int32_t LobbyScene::pvpPrice(std::int32_t n) {
    // The price grows by 1.4 for each paid entry already made that day, starting at 3 and rounded
    // down: n = 0 gives 3, n = 1 gives 4 (4.2), n = 2 gives 5 (5.88) and n = 3 gives 8 (8.23).
    const float base = 1.4f;
    const float scaled = std::pow(base, static_cast<float>(n)) * 3.0f;
    return static_cast<std::int32_t>(std::floor(scaled));
}

void LobbyScene::leaveTo(const std::string& sceneName) {
    // The flag is set before the load is requested. The entry methods test it, so a second press
    // while the scene changes cannot spend fuel, a ticket or rubies again.
    leaving_ = true;
    GameManager::LoadScene(sceneName);
}

void LobbyScene::duelEntry() {
    GameManager* gm = GameManager::Instance();
    // `duelPending_` covers the time between sending the ticket request and its answer, when
    // `leaving_` is not yet set. Without it a double press would send two requests and use two
    // tickets.
    if (!gm || leaving_ || duelPending_) return;
    if (!inventoryRead_) {
        // Until the tickets are read a ticket holder would be offered the paid entry.
        gm->Toast(gm->getString(lobby_text::kConnecting));
        return;
    }
    if (pvpPlayNum >= 1) {
        duelPending_ = true;
        engine::Ref<LobbyScene> self(this);
        // The scene changes only after the server has confirmed the ticket, so a failed request
        // leaves the player in the hub.
        gm->client().subtractVirtualCurrency(
            "PV", 1,
            [self](const backend::CurrencyResult&) {
                if (LobbyScene* hub = self.get()) hub->leaveTo("PvP");
            },
            [self](const backend::Error& e) {
                // Only a failure clears the flag, so that the player can try again. After a
                // success leaveTo blocks further entries.
                if (LobbyScene* hub = self.get()) hub->duelPending_ = false;
                if (GameManager* m = GameManager::Instance()) m->OnApiCallError(e);
            });
        return;
    }
    openPaidDuel();
}

void LobbyScene::openPaidDuel() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    LobbyData& ld = gm->lobbyData;
    const int today = serverDay(*gm);
    // The count belongs to the stored day. When the server day differs, it restarts at 0 and is
    // saved at once, so the first paid entry of the day costs 3 rubies again.
    if (ld.pvpday != today) {
        ld.pvpday = today;
        ld.pvpdaynum = 0;
        gm->saveUserDataToServer({{std::string(ServerDataKeys::lobbyData), RecordJson::write(ld)}});
    }
    // `n` and `price` are fixed here and captured by the dialog, so the player pays exactly the
    // price that was shown, even if the stored count changes while the dialog is open.
    const std::int32_t n = ld.pvpdaynum;
    const std::int32_t price = pvpPrice(n);
    engine::Ref<LobbyScene> self(this);
    gm->Dialog("",
               engine::format(gm->getString("하루에 10번 PVP에 입장 가능합니다. 루비 {0}개를 "
                                            "사용하여 추가 {1}번째 입장하시겠습니까?"),
                              price, n + 1),
               [self, n, price] {
                   LobbyScene* hub = self.get();
                   GameManager* gm = GameManager::Instance();
                   // A second yes (of a second dialog) pays nothing once the duel is entered.
                   if (!hub || !gm || hub->leaving_) return;
                   // The balance is tested when the player agrees, not when the dialog opens,
                   // because rubies can be spent or gained in between. Too few rubies lead to the
                   // shop offer and the day's count stays as it was.
                   if (gm->RB < price) {
                       hub->NotEnoughRuby();
                       return;
                   }
                   // The count is raised before leaving, so the next offer is dearer: after the
                   // entry for 3 rubies, `n` is 1 and the price 4.
                   gm->lobbyData.pvpdaynum = n + 1;
                   gm->saveUserDataToServer({{std::string(ServerDataKeys::lobbyData),
                                              RecordJson::write(gm->lobbyData)}});
                   gm->addRuby(-price);
                   hub->UpdateRuby();
                   hub->leaveTo("PvP");
               });
}

// ---- campaign and defense entry ---------------------------------------------------------------

std::string LobbyScene::stageLabel(std::int64_t s) {
    GameManager* gm = GameManager::Instance();
    const std::string word = gm ? gm->getString("에피소드") : "에피소드";
    // Ten stages make an episode, and both numbers count from 1. Stage 10 is "1 - 10", stage 11 is
    // "2 - 1" and stage 37 is "4 - 7". Subtracting 1 before the division keeps stage 10 in the
    // first episode.
    const std::int64_t episode = (s - 1) / 10 + 1;
    const std::int64_t within = s - ((s - 1) / 10) * 10;
    return word + " " + std::to_string(episode) + " - " + std::to_string(within);
}

std::string LobbyScene::waveLabel(std::int64_t w) {
    GameManager* gm = GameManager::Instance();
    return engine::format("{0} {1}", gm ? gm->getString("웨이브") : "웨이브", w);
}

void LobbyScene::BattleClick(engine::GameObject*) {
    GameManager* gm = GameManager::Instance();
    if (!gm || leaving_) return;
    UserData& ud = gm->userData;
    // While `t1` is 0 the battle button runs the tutorial step instead, ahead of the team and fuel
    // checks.
    if (ud.t1 == 0) {
        TutorialSkip(nullptr);
        return;
    }
    // A battle needs a robot of the team: the campaign reads the team's first robot.
    bool team = false;
    // One key in the team list that is also in the robot list is enough. Keys without a robot
    // behind them do not count, so a list full of such keys is still refused.
    for (const std::string& key : ud.teamlist) team = team || gm->robotList.contains(key);
    if (!team) {
        gm->Toast(gm->getString("로봇이 없습니다. 로봇을 먼저 만드세요."));
        return;
    }
    if (ud.fuel < 1) {
        openNoFuel();
        return;
    }
    if (ud.max_stage == 1) {
        // No stage popup, so no repeat: a repeat chosen earlier would hold stage 1 for ever.
        gm->repeatBattle = 0;
        // Fuel is taken only on the paths that really start a battle. Opening the stage popup
        // costs nothing; there BattleOkClick takes the unit.
        ud.fuel -= 1;
        leaveTo("Game");
        return;
    }
    engine::GameObject* popup = GamePopup.get();
    if (!popup) return;
    popup->setActive(true);
    setLabel(popup, paths::kChildMax, stageLabel(ud.max_stage));
    setLabel(popup, paths::kChildTopText, stageLabel(ud.max_stage));
    setLabel(popup, paths::kChildMin, stageLabel(1));
    if (engine::UISlider* slider = sliderOf(popup)) slider->setValue(1.0f);
    // The stage is set to match the slider's starting place at the far right, so confirming
    // without touching the slider plays the highest stage reached.
    ud.stage = ud.max_stage;
}

void LobbyScene::BattleSliderNoiify() {
    GameManager* gm = GameManager::Instance();
    engine::UISlider* slider = sliderOf(GamePopup.get());
    if (!gm || !slider) return;
    UserData& ud = gm->userData;
    // The slider's share of the highest stage is cut to a whole number: with `max_stage` 25, a
    // value of 0.5 gives 12 and 1.0 gives 25. Below 0.04 the result is 0, which is raised to 1
    // because stages count from 1.
    auto s = static_cast<std::int64_t>(slider->value() * static_cast<float>(ud.max_stage));
    if (s == 0) s = 1;
    ud.stage = s;
    setLabel(GamePopup.get(), paths::kChildTopText, stageLabel(s));
}

void LobbyScene::BattleOkClick(engine::GameObject*) {
    GameManager* gm = GameManager::Instance();
    if (!gm || leaving_) return;
    if (GamePopup) GamePopup->setActive(false);
    UserData& ud = gm->userData;
    // Fuel is tested again because this is the step that spends it, and time has passed since the
    // popup opened. The popup is already hidden here, so the no-fuel popup does not appear on top
    // of it.
    if (ud.fuel < 1) {
        openNoFuel();
        return;
    }
    ud.fuel -= 1;
    // The toggle can still be read although the popup was hidden above, since hiding it does not
    // destroy its children.
    gm->repeatBattle = repeatOf(GamePopup.get());
    leaveTo("Game");
}

void LobbyScene::waveClick(engine::GameObject*) {
    GameManager* gm = GameManager::Instance();
    if (!gm || leaving_) return;
    UserData& ud = gm->userData;
    // Defense looks at the number of robots owned, not at the team: two are refused, three are
    // enough.
    if (gm->robotList.size() < 3) {
        gm->AlertDialog(engine::format(
            gm->getString("보유한 로봇 수가 {0}기 이상되면 기지방어를 할수 있습니다."), 3));
        return;
    }
    if (ud.fuel < 1) {
        openNoFuel();
        return;
    }
    if (ud.max_wave == 1) {
        // No wave popup, so no repeat: a repeat chosen earlier would hold wave 1 for ever.
        gm->repeatBattle = 0;
        ud.fuel -= 1;
        leaveTo("Defense");
        return;
    }
    engine::GameObject* popup = WavePopup.get();
    if (!popup) return;
    popup->setActive(true);
    setLabel(popup, paths::kChildMax, waveLabel(ud.max_wave));
    setLabel(popup, paths::kChildTopText, waveLabel(ud.max_wave));
    setLabel(popup, paths::kChildMin, waveLabel(1));
    if (engine::UISlider* slider = sliderOf(popup)) slider->setValue(1.0f);
    // As with the campaign, the starting choice is the highest wave, which matches the slider at
    // 1.0 until sliderNoiify changes it.
    ud.wave = ud.max_wave;
}

void LobbyScene::sliderNoiify() {
    GameManager* gm = GameManager::Instance();
    engine::UISlider* slider = sliderOf(WavePopup.get());
    if (!gm || !slider) return;
    UserData& ud = gm->userData;
    // Same rule as for stages: with `max_wave` 8, a value of 0.3 gives 2.4, cut to 2, and a value
    // of 0.1 gives 0, raised to wave 1.
    auto w = static_cast<std::int64_t>(slider->value() * static_cast<float>(ud.max_wave));
    if (w == 0) w = 1;
    ud.wave = w;
    setLabel(WavePopup.get(), paths::kChildTopText, waveLabel(w));
}

void LobbyScene::okClick(engine::GameObject*) {
    GameManager* gm = GameManager::Instance();
    if (!gm || leaving_) return;
    if (WavePopup) WavePopup->setActive(false);
    UserData& ud = gm->userData;
    if (ud.fuel < 1) {
        openNoFuel();
        return;
    }
    // The repeat choice, the fuel and the wave must be in place before leaveTo, since that call
    // starts the change of scene.
    gm->repeatBattle = repeatOf(WavePopup.get());
    ud.fuel -= 1;
    leaveTo("Defense");
}
