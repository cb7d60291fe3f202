// The hub's start-up, time sync, counters and the refreshes other screens call.
#include "game/lobby/lobby_scene.h"

#include <cmath>
#include <string>
#include <vector>

#include "backend/client.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/templates.h"
#include "engine/core/tween.h"
#include "engine/platform/platform.h"
#include "engine/text/format.h"
#include "engine/ui/label.h"
#include "game/core/data/record_json.h"
#include "game/core/manager/game_manager.h"
#include "game/core/scenes/screen_ui.h"
#include "game/core/scenes/title_scene.h"
#include "game/core/widgets/increasing_num.h"
#include "game/lobby/lobby_link.h"
#include "game/lobby/lobby_paths.h"
#include "game/lobby/lobby_robot.h"
#include "game/roster/robot_select_popup.h"
#include "game/roster/robot_upgrade_popup.h"
#include "game/roster/roster_paths.h"
#include "game/roster/team_popup.h"
#include "game/summon/draw_popup.h"
#include "game/summon/summon_paths.h"

// Indexed from 0 by showEpisodePanel, which repeats the list after 20 episodes. The names are also
// the lookup keys for getString, so changing one here needs the same change in the translations.
const std::array<const char*, 20> LobbyScene::bossNames = {
    "메가봇",         "기계수메탈라이언", "매드봇 B",         "슈터어썰트론",    "헤비풋파워봇",
    "중전차건탱크",   "메가소드 RZ",      "기계전함봇",       "바주카헤비메카",  "워해머머신",
    "패러사이트봇",   "엔젤윙 MK1",       "헤비드론 Z",       "프로토타입 S",    "블랙워머신",
    "크로노다이노봇", "샤프니스_알파",    "에일리언타이탄봇", "딥_스파이더마더", "엔틀리스_갓"};

namespace paths = lobby_paths;

namespace {

using screen_ui::setLabel;

}  // namespace

// Fills two parallel lists for the tutorial: entry i of tutorail_t is the button to press and
// entry i of tutorail_s the text shown for it. Both hold nine entries, so a step must be added to
// or removed from both at the same position.
LobbyScene::LobbyScene() {
    // The buttons of the steps, by their paths under the UI root.
    const auto draw = paths::kLobby / DrawPopup::kName;
    // The draw screen is addressed under the main panel, but the team and robot screens under the
    // UI camera. The paths only resolve if those screens are opened under these parents and with
    // these names.
    const auto team = paths::kCamera / TeamPopup::kName;
    tutorail_t = {paths::kDownPanel / paths::kDraw,
                  draw / draw_paths::kFirstDraw,
                  draw / draw_paths::kChild / draw_paths::kRobotPanel / draw_paths::kChild /
                      draw_paths::kCloseBtn,
                  draw / draw_paths::kChild / draw_paths::kTabs / draw_paths::kCloseBtn,
                  paths::kDownPanel / paths::kTeam,
                  team / roster_paths::teamPlacePath(2),
                  paths::kCamera / RobotUpgradePopup::kName / roster_paths::kTeamBtnPath,
                  team / roster_paths::kChild / roster_paths::kCloseBtn,
                  paths::kBattlePath};
    tutorail_s = {
        "격납고 튜토리얼을 시작합니다. 로봇을 소환하도록 하겠습니다.\n소환 버튼을 눌러주세요",
        "매일 무료소환이 한번 가능합니다.\n1회 소환 버튼을 눌러주세요",
        "소환한 로봇의 정보입니다.\n닫기 버튼을 눌러주세요",
        "로봇 화면의 닫기 버튼을 눌러주세요",
        "팀을 편성하도록 하겠습니다. 팀구성 버튼을 눌러주세요",
        "팀의 정보입니다. 로봇을 추가 편성하기 위해 편성표의 로봇 선택을 눌러주세요.",
        "로봇의 정보창입니다. 정보창에서 팀편성 버튼을 눌러주세요.",
        "선택한 로봇이 팀에 편성되었습니다. 이제 출격 준비가 되었습니다. \n로봇팀의 닫기 버튼을 "
        "클릭하여 주세요.",
        "에피소드 버튼을 눌러 세계를 구하세요."};
}

// The path string is built once, but the object is looked up on each call, so no pointer to a
// destroyed scene is kept.
engine::GameObject* LobbyScene::uiCamera() {
    static const std::string camera = paths::kUiRoot / paths::kCamera;
    return engine::findObject(camera, true);
}

LobbyScene* LobbyScene::current() {
    return engine::findObjectOfType<LobbyScene>(true);
}

// Creates a screen from a template and centres it at full size under the parent, or under the UI
// camera if none is given. The given name replaces the instance's own, because other code finds
// screens by path. Binding comes last, once name and place are set. Returns null if the template
// can't be instantiated, so callers must test the result.
engine::GameObject* LobbyScene::openScreen(std::string_view path, const std::string& name,
                                           engine::GameObject* parent) {
    if (!parent) parent = uiCamera();
    engine::GameObject* screen = engine::instantiate(path, parent);
    if (!screen) return nullptr;
    screen->setName(name);
    screen->transform().setLocalScale(1.0f);
    screen->transform().setLocalPosition({0, 0, 0});
    bindScreen(*screen);
    return screen;
}

// Gives the hub's link component, reusing one already on the object and adding one only if there
// is none. The back pointer is set once, when the link is first fetched.
LobbyLink* LobbyScene::link() {
    if (!link_) {
        link_ = getComponent<LobbyLink>();
        if (!link_) link_ = &gameObject().addComponent<LobbyLink>();
        link_->hub = this;
    }
    return link_.get();
}

// ---- engine calls -----------------------------------------------------------------------------

void LobbyScene::awake() {
    // The link is fetched first, so its hub pointer is set before a handler below can run. The
    // handler names are plain strings that must match what the senders use, odd spellings
    // included: getLobbyData, for one, schedules "shwoPhone" by name.
    link();
    handle("BtnClick", [this](engine::GameObject& o) { BtnClick(o); });
    handle("gotoShopClick", [this](engine::GameObject& o) { gotoShopClick(o); });
    handle("BattleClick", [this](const engine::Value& v) { BattleClick(v.object()); });
    handle("BattleSliderNoiify", [this] { BattleSliderNoiify(); });
    handle("BattleOkClick", [this](const engine::Value& v) { BattleOkClick(v.object()); });
    handle("waveClick", [this](const engine::Value& v) { waveClick(v.object()); });
    handle("sliderNoiify", [this] { sliderNoiify(); });
    handle("okClick", [this](const engine::Value& v) { okClick(v.object()); });
    handle("PhoneClick", [this](const engine::Value& v) { PhoneClick(v.object()); });
    handle("videoClick", [this](const engine::Value& v) { videoClick(v.object()); });
    handle("shwoPhone", [this] { shwoPhone(); });
    handle("UpdateItems", [this] { UpdateItems(); });
    handle("waitForSignIn", [this] { waitForSignIn(); });
    // Both back key cases end in onBackKey, which gets the top popup, or null when none is open.
    backKey_.onPopup = [this](UIPopup& top) {
        onBackKey(&top);
        return true;
    };
    backKey_.onNoPopup = [this] { onBackKey(nullptr); };
}

void LobbyScene::start() {
    backKey_.ripple = ripple;
    // 1. A fresh random sequence for this visit: the tick count of the game's clock plus its
    // current millisecond (the game's clock, so a headless run stays reproducible).
    const auto ticks =
        static_cast<std::int64_t>(engine::Engine::instance().realtimeSeconds() * 1000.0);
    // The mask keeps the seed within 31 bits, so it is never negative. At 12.5 s the ticks are
    // 12500 and the seed is 12500 + 500 = 13000.
    engine::Random::initState(static_cast<int>((ticks + ticks % 1000) & 0x7fffffff));
    // 2. Time runs at normal speed in the hub.
    engine::tweens().setTimeScale(1.0f);
    engine::Time::setTimeScale(1.0f);
    // 3. A video is loaded for the phone reward.
    engine::RewardedVideoService& video = engine::Platform::rewardedVideo();
    video.load();
    // The video service lives longer than the hub, so the handler holds a Ref and tests it, and
    // onDestroy removes it by the stored id. A video that wasn't watched to the end calls nothing.
    engine::Ref<LobbyScene> self(this);
    videoSubscription_ = video.onCompleted.add([self](bool watched) {
        if (watched && self) self->RewardedAdCompletedHandler();
    });
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // 4. to 6.
    gm->Bg_sound("Sounds/bgm_lobby");
    // Both panels stay hidden until showEpisodePanel has something to show, at the end of
    // getLobbyData.
    if (characterInfo) characterInfo->setActive(false);
    if (stageInfo) stageInfo->setActive(false);
    gm->repeatBattle = 0;
    // 7. Signed in: now. Otherwise the hub shows what it holds after 5 s and waits for the
    // sign-in to read the rest.
    if (gm->client().isSignedIn()) {
        getLobbyData();
    } else {
        // The delay isn't cut short by a sign-in that arrives within the 5 s; getLobbyData tests
        // the sign-in again and picks the right branch itself.
        engine::tweens().delay(5.0f, &gameObject()).onComplete([self] {
            if (self) self->getLobbyData();
        });
    }
}

// An id of 0 stands for no subscription, which is the case if start never ran. Resetting it keeps
// a second call from removing twice.
void LobbyScene::onDestroy() {
    if (videoSubscription_ != 0) {
        engine::Platform::rewardedVideo().onCompleted.remove(videoSubscription_);
        videoSubscription_ = 0;
    }
}

void LobbyScene::update() {
    backKey_.update();
}

// ---- start-up ---------------------------------------------------------------------------------

void LobbyScene::getLobbyData() {
    // Shows the stored records first and leaves the backend's part to callbacks, so the hub is
    // usable without waiting for an answer. The robots and the episode panel come last.
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    UserData& ud = gm->userData;
    // The phone rings 15 to 20 s from now, and only for a player with a team. One without a team
    // gets the robot choice instead, provided its template exists.
    if (!ud.teamlist.empty()) invoke("shwoPhone", engine::Random::range(15.0f, 20.0f));
    if (ud.teamlist.empty()) {
        engine::GameObject* camera = uiCamera();
        if (camera && engine::Templates::has(RobotSelectPopup::kTemplate)) {
            openScreen(RobotSelectPopup::kTemplate, RobotSelectPopup::kName, camera);
        }
    }
    if (gm->client().isSignedIn()) {
        askBackend();
    } else {
        // Nothing of the backend can be read yet: ask again each second until the sign-in is
        // done, so a late sign-in still brings the balances, tickets and news.
        invokeRepeating("waitForSignIn", 1.0f, 1.0f);
    }
    refreshQuestNew();
    if (newEquipment && !ud.boxlist.empty()) newEquipment->setActive(true);
    if (newTreasure && ud.treasures > 0) newTreasure->setActive(true);
    // The first values go in through SetInitNum; later changes go through SetNum, as in
    // UpdateItems and collectFuel.
    if (RubyNum) RubyNum->SetInitNum(gm->RB);
    if (goldNum) goldNum->SetInitNum(ud.gold);
    if (boltNum) boltNum->SetInitNum(ud.bolt);
    if (fuelNum) fuelNum->SetInitNum(ud.fuel);
    if (boosterNum) boosterNum->SetInitNum(ud.booster);
    if (shieldNum) shieldNum->SetInitNum(ud.shield);
    if (bombNum) bombNum->SetInitNum(ud.bomb);
    getRobots();
    showEpisodePanel();
}

// Runs each second until the sign-in is done, then cancels its own timer. The rank is asked for
// again because the earlier updateRank from getRobots stopped at the plain name while signed out.
void LobbyScene::waitForSignIn() {
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->client().isSignedIn()) return;
    cancelInvoke("waitForSignIn");
    askBackend();
    updateRank();
}

// The flag lets the requests go out once per hub, whichever of getLobbyData and waitForSignIn gets
// here first. It is set before the calls, so a repeat is refused even while answers are pending.
// Call it only when signed in: VersionCheck would return at once and the flag would block another
// try.
void LobbyScene::askBackend() {
    GameManager* gm = GameManager::Instance();
    if (!gm || backendAsked_) return;
    backendAsked_ = true;
    VersionCheck();
    isNewInCheckIn();
    if (!gm->userData.teamlist.empty()) getNews();
}

void LobbyScene::showEpisodePanel() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    if (characterInfo) characterInfo->setActive(true);
    if (stageInfo) stageInfo->setActive(true);
    // Ten stages make an episode: stages 1 to 10 give 1, stage 11 gives 2. A max_stage of 0 also
    // gives 1, since -1 / 10 is 0 in integer division.
    const std::int64_t e = (gm->userData.max_stage - 1) / 10 + 1;
    const std::int64_t m = e % 20;
    // Maps the episode to a boss index from 0 to 19: episode 1 gives 0, episode 20 has remainder 0
    // and gives 19, and episode 21 starts over at 0.
    const int k = m == 0 ? 19 : static_cast<int>(m) - 1;
    engine::GameObject* panel = stageInfo.get();
    setLabel(panel, "episode", engine::format("{0} {1}", gm->getString("에피소드"), e));
    setLabel(panel, "des1",
             engine::format(gm->getString("{0}! 너를 파괴하러 우리가 간다"),
                            gm->getString(bossNames[static_cast<std::size_t>(k)])));
    setLabel(panel, "des2", engine::format(gm->getString("{0} 에피소드를 돌파하자"), e * 10));
}

// Sends two independent requests, one for the server's time and one for the current version; their
// answers may come in either order. The callbacks fetch the manager anew and don't touch the hub,
// so they work even after it has closed.
void LobbyScene::VersionCheck() {
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->client().isSignedIn()) return;
    gm->client().getTime([](const backend::TimePoint& t) {
        GameManager* gm = GameManager::Instance();
        if (!gm) return;
        gm->serverTime = t;
        LobbyData& ld = gm->lobbyData;
        ld.lastCheckInTime = backend::toTickSeconds(t);
        // A pass holds its end time in seconds. One that ended before the server's time is cleared
        // to 0, while one ending in this very second is kept. The time must be stored above first,
        // as it is what the passes are compared with.
        for (std::int64_t* pass :
             {&ld.month_ruby2, &ld.month_gold2, &ld.month_bolt2, &ld.month_fuel2, &ld.month_speed2,
              &ld.month_speed3, &ld.month_speed4}) {
            if (*pass < ld.lastCheckInTime) *pass = 0;
        }
        gm->saveUserDataToServer({{std::string(ServerDataKeys::lobbyData), RecordJson::write(ld)}});
    });
    gm->client().getTitleData(
        {"version"},
        [](const backend::TitleDataResult& result) {
            GameManager* gm = GameManager::Instance();
            if (!gm) return;
            auto it = result.data.find("version");
            if (it == result.data.end()) return;
            // Only a strictly newer server version asks for the update; an equal or older one, or
            // a missing entry, stays silent. Confirming calls gotoReview before quitting, since
            // nothing runs after the quit.
            if (TitleScene::parseServerVersion(it->second) > gm->version) {
                gm->AlertDialog(
                    gm->getString("최신 버전으로 업데이트 하셔야 합니다. 업데이트 하시겠습니까?"),
                    [] {
                        if (GameManager* m = GameManager::Instance()) m->gotoReview();
                        engine::Platform::application().quit();
                    },
                    true);
            }
        },
        gm->apiErrorCallback());
}

// One inventory answer feeds the draw marker, the duel tickets, the fuel, the raid tickets and the
// check-in marker. The hub may be gone when it arrives, so it is tested before use.
void LobbyScene::isNewInCheckIn() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    engine::Ref<LobbyScene> self(this);
    gm->client().getInventory(
        [self](const backend::InventoryResult& inv) {
            LobbyScene* hub = self.get();
            GameManager* gm = GameManager::Instance();
            if (!hub || !gm) return;
            // A currency code absent from the answer counts as 0, and so does a missing recharge
            // time below.
            auto balance = [&](const char* code) {
                auto it = inv.virtualCurrency.find(code);
                return it == inv.virtualCurrency.end() ? 0 : it->second;
            };
            auto recharge = [&](const char* code) {
                auto it = inv.rechargeTimes.find(code);
                return it == inv.rechargeTimes.end() ? 0 : it->second.secondsToRecharge;
            };
            hub->inventoryRead_ = true;
            // 1. The free draw.
            hub->freedraw = balance("FD");
            if (hub->freedraw > 0 && hub->newDraw) hub->newDraw->setActive(true);
            // 2. Duel tickets, or the time to the next one.
            hub->pvpPlayNum = balance("PV");
            if (hub->pvpPlayNum > 0) {
                if (hub->LeftPvpNum)
                    hub->LeftPvpNum->setText(
                        engine::format(gm->getString("티켓 : {0}장"), hub->pvpPlayNum));
            } else {
                hub->pvpCountdown(recharge("PV"));
            }
            // 3. The fuel that recharged on the backend.
            hub->collectFuel(balance("FU"));
            // 4. Raid tickets.
            hub->bossPlayNum = balance("BO");
            // 5. and 6. The weekly duel reward.
            backend::LeaderboardAroundPlayerRequest req;
            // This request names no version, and its answer is used only for the version number of
            // the running season. weeklyPvpReward then asks for the season before it.
            req.statisticName = std::string(RankBoard::RANK_PVP);
            req.maxResultsCount = 1;
            gm->client().getLeaderboardAroundPlayer(req,
                                                    [self](const backend::LeaderboardResult& r) {
                                                        if (LobbyScene* h = self.get())
                                                            h->weeklyPvpReward(r.version);
                                                    });
            // Rewards left unclaimed from earlier visits light the marker now, without waiting for
            // the leaderboard's answer.
            if (gm->lobbyData.pvprewards > 0 && hub->newRank) hub->newRank->setActive(true);
            // 7. The daily check-in right.
            hub->serverCINum = balance("CI");
            if (hub->serverCINum > 0 && hub->newInCheckIn) hub->newInCheckIn->setActive(true);
        },
        gm->apiErrorCallback());
}

// Turns the ticket label into a countdown in a smaller font. The first text appears after one
// second: from 3661 the first step shows 01:01:00. The step after 00:00:00 restores the font and
// shows one ticket.
void LobbyScene::pvpCountdown(std::int32_t seconds) {
    engine::UILabel* label = LeftPvpNum.get();
    if (!label) return;
    label->setFontSize(24);
    pvpLeft_ = seconds;
    engine::Ref<LobbyScene> self(this);
    engine::tweens().delay(1.0f, &label->gameObject()).setLoops(-1).onStepComplete([self] {
        LobbyScene* hub = self.get();
        GameManager* gm = GameManager::Instance();
        if (!hub || !gm || !hub->LeftPvpNum) return;
        engine::UILabel& l = *hub->LeftPvpNum;
        if (hub->pvpLeft_ > 0) {
            hub->pvpLeft_ -= 1;
            const std::int32_t s = hub->pvpLeft_;
            l.setText(engine::format("{0:00}:{1:00}:{2:00}", s / 3600, (s / 60) % 60, s % 60));
        } else {
            // The loop has no end of its own, so it is stopped through the label's object, to
            // which the delay was bound. The ticket is then counted locally, without asking the
            // backend again.
            engine::tweens().kill(l.gameObject());
            l.setFontSize(32);
            hub->pvpPlayNum = 1;
            l.setText(engine::format(gm->getString("티켓 : {0}장"), 1));
        }
    });
}

// Moves recharged fuel from the backend's currency into the player's records. A zero balance or a
// transfer still under way returns at once, so the same fuel isn't collected twice.
void LobbyScene::collectFuel(std::int32_t fu) {
    GameManager* gm = GameManager::Instance();
    if (!gm || fu <= 0 || fuelPending_) return;
    // The gathered fuel leaves the backend and enters the records in one stored step, so a
    // failed subtraction pays nothing and a quit at any moment loses nothing.
    fuelPending_ = true;
    engine::Ref<LobbyScene> self(this);
    const bool pass = gm->lobbyData.month_fuel2 > gm->serverSeconds();
    // An active fuel pass doubles the gain but not the payment: with 5 gathered, 5 leave the
    // backend and 10 enter the records. The cast widens the value before it is doubled.
    const std::int64_t gain = pass ? 2 * static_cast<std::int64_t>(fu) : fu;
    // The gain goes into a copy for the request, and the live records stay as they are until the
    // payment has succeeded.
    UserData next = gm->userData;
    next.fuel += gain;
    gm->saveWithPayment(
        {{"FU", -fu}}, {{std::string(ServerDataKeys::userData), RecordJson::write(next)}},
        [self, gain] {
            GameManager* gm = GameManager::Instance();
            if (!gm) return;
            // Adds the gain instead of assigning the copy, which keeps changes made to the live
            // records while the request ran. This happens even if the hub has closed; only the
            // label and the flag need it.
            gm->userData.fuel += gain;
            if (LobbyScene* hub = self.get()) {
                hub->fuelPending_ = false;
                if (hub->fuelNum) hub->fuelNum->SetNum(gm->userData.fuel);
            }
        },
        [self](const backend::Error&) {
            // Nothing was added, so clearing the flag is enough to let a later call try again.
            if (LobbyScene* hub = self.get()) hub->fuelPending_ = false;
        });
}

// Books the reward for the season that ended before the given one. A version equal to pvpversion
// has been settled already, and for version 7 the standings of season 6 are read.
void LobbyScene::weeklyPvpReward(std::int32_t version) {
    GameManager* gm = GameManager::Instance();
    if (!gm || version <= 0 || version == gm->lobbyData.pvpversion) return;
    // The season is marked as paid only with the answer about the season before, so a failed
    // lookup is asked again on the next visit instead of losing the reward.
    engine::Ref<LobbyScene> self(this);
    backend::LeaderboardAroundPlayerRequest req;
    req.statisticName = std::string(RankBoard::RANK_PVP);
    req.maxResultsCount = 1;
    req.version = version - 1;
    gm->client().getLeaderboardAroundPlayer(req, [self,
                                                  version](const backend::LeaderboardResult& r) {
        GameManager* gm = GameManager::Instance();
        if (!gm || gm->lobbyData.pvpversion == version) return;  // booked meanwhile
        LobbyData& ld = gm->lobbyData;
        ld.pvpversion = version;
        // The season counts as settled even without an entry or with a score of 0; then there is
        // just no reward. The reward is added to what is still unclaimed, never put in its place.
        if (!r.entries.empty() && r.entries.front().statValue != 0) {
            // Positions count from 0 and ranks from 1: position 0 is rank 1 and earns 3000, or
            // 6000 in total while the ruby pass is active.
            const std::int32_t reward = getpvpRewards(r.entries.front().position + 1);
            ld.pvprewards += reward;
            if (ld.month_ruby2 > gm->serverSeconds()) ld.pvprewards += reward;
        }
        // The hub is needed only for the marker. If it has closed, the reward is still booked and
        // saved.
        LobbyScene* hub = self.get();
        if (hub && ld.pvprewards > 0 && hub->newRank) hub->newRank->setActive(true);
        gm->saveUserDataToServer({{std::string(ServerDataKeys::lobbyData), RecordJson::write(ld)}});
    });
}

// The bands include both ends: rank 10 earns 500 and rank 11 earns 300. Ranks past 1000, and
// values below 1, earn nothing.
std::int32_t LobbyScene::getpvpRewards(std::int32_t rank) {
    if (rank == 1) return 3000;
    if (rank == 2) return 2000;
    if (rank == 3) return 1000;
    if (rank >= 4 && rank <= 10) return 500;
    if (rank >= 11 && rank <= 20) return 300;
    if (rank >= 21 && rank <= 50) return 100;
    if (rank >= 51 && rank <= 100) return 50;
    if (rank >= 101 && rank <= 1000) return 10;
    return 0;
}

// ---- refreshes --------------------------------------------------------------------------------

void LobbyScene::UpdateRuby() {
    // The ruby count is held by the manager itself, not in the user records like the other
    // counters.
    GameManager* gm = GameManager::Instance();
    if (gm && RubyNum) RubyNum->SetNum(gm->RB);
}

// Plays the pickup sound on each call, so it suits a gain of items; UpdateRuby alone refreshes
// silently.
void LobbyScene::UpdateItems() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    gm->Effect_sound("Sounds/itemget");
    UpdateRuby();
    const UserData& ud = gm->userData;
    if (goldNum) goldNum->SetNum(ud.gold);
    if (boltNum) boltNum->SetNum(ud.bolt);
    if (fuelNum) fuelNum->SetNum(ud.fuel);
    if (boosterNum) boosterNum->SetNum(ud.booster);
    if (shieldNum) shieldNum->SetNum(ud.shield);
    if (bombNum) bombNum->SetNum(ud.bomb);
}

void LobbyScene::getRobots() {
    GameManager* gm = GameManager::Instance();
    engine::GameObject* layer = RobotLayer.get();
    if (!gm || !layer) return;
    // The loop walks a copy of the child list, because destroying a child may change the list
    // itself. Clearing first makes repeated calls replace the robots instead of doubling them.
    for (engine::GameObject* child : std::vector<engine::GameObject*>(layer->children()))
        engine::destroy(child);
    for (const std::string& key : gm->userData.teamlist) {
        // A key without a robot record is skipped: the others still walk.
        if (!gm->robotList.contains(key)) continue;
        const int x = engine::Random::range(-440, 440);
        const int y = engine::Random::range(-280, 40);
        engine::GameObject* robot = engine::instantiate("Prefabs/char/char" + key, layer);
        if (!robot) continue;
        robot->setName(key);
        robot->transform().setLocalScale(1.0f);
        robot->transform().setLocalPosition({static_cast<float>(x), static_cast<float>(y), 0});
        auto& walker = robot->addComponent<LobbyRobot>();
        // These fields are filled after the component is added, so awake can't rely on them;
        // LobbyRobot::start can, and reads key to find the pilot.
        walker.lobbyScene = this;
        walker.type = std::atoi(key.c_str());
        walker.key = key;
        // The level label is hidden, not destroyed, because LobbyRobot::start uses its parent and
        // height to place the pilot.
        if (engine::GameObject* lv = robot->find(paths::kLevel)) lv->setActive(false);
    }
    updateRank();
}

// Shows the plain name at once and adds the rank when the answer comes: position 11 turns the
// label into the name followed by (12위). Signed out, without an entry or with a score of 0, the
// plain name stays.
void LobbyScene::updateRank() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    engine::GameObject* info = characterInfo.get();
    const std::string name = gm->playerName.value_or("");
    setLabel(info, paths::kPlayerName, name);
    if (!gm->client().isSignedIn()) return;
    backend::LeaderboardAroundPlayerRequest req;
    req.statisticName = std::string(RankBoard::RANK_STAT);
    req.maxResultsCount = 1;
    engine::Ref<LobbyScene> self(this);
    gm->client().getLeaderboardAroundPlayer(req, [self](const backend::LeaderboardResult& r) {
        LobbyScene* hub = self.get();
        GameManager* gm = GameManager::Instance();
        if (!hub || !gm || r.entries.empty() || r.entries.front().statValue == 0) return;
        hub->statRank = r.entries.front().position + 1;
        setLabel(hub->characterInfo.get(), paths::kPlayerName,
                 engine::format(gm->getString("{0}({1}{2})"), gm->playerName.value_or(""),
                                hub->statRank, gm->getString("위")));
    });
}

// Tells whether the counter chosen by the quest's key has reached num; an exact match counts. Keys
// outside 0 to 7 have no counter and give false.
bool LobbyScene::ShowRewadBtn(const std::string& Key, std::int64_t num) const {
    GameManager* gm = GameManager::Instance();
    if (!gm) return false;
    const UserData& ud = gm->userData;
    const int key = std::atoi(Key.c_str());
    std::int64_t counter = 0;
    switch (key) {
        case 0:
            counter = ud.max_stage;
            break;
        case 1:
            counter = ud.wave;
            break;
        case 2:
            counter = ud.killsOn24;
            break;
        case 3:
            counter = ud.upgradeOn1;
            break;
        case 4:
            counter = ud.pvpnum;
            break;
        case 5:
            counter = ud.kills;
            break;
        case 6:
            counter = ud.bolts;
            break;
        case 7:
            counter = ud.draws;
            break;
        default:
            return false;
    }
    // atoi reads "" as 0 and "3x" as 3, so both would pick a counter above. This test turns them
    // down.
    if (Key.empty() || Key.find_first_not_of("0123456789") != std::string::npos) return false;
    return counter >= num;
}

void LobbyScene::refreshQuestNew() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // The marker goes off first and is then only switched on, so one quest that is ready is
    // enough, whatever the order of the rows.
    if (newInQuest) newInQuest->setActive(false);
    for (const auto& [key, row] : gm->QuestExcels) {
        // The growth rule is a letter, a colon and a number: "a:5" splits into "a" and 5. Without
        // a colon the whole text is the prefix and x is 0.
        const std::size_t colon = row.increase.find(':');
        const std::string prefix = row.increase.substr(0, colon);
        const float x = colon == std::string::npos
                            ? 0.0f
                            : std::strtof(row.increase.c_str() + colon + 1, nullptr);
        std::int64_t target = 0;
        // A quest with no record yet uses its starting target; otherwise the target grows with the
        // stored num.
        const QuestData* done = gm->QuestList.get(key);
        if (!done) {
            target = row.init;
        } else {
            const float n = static_cast<float>(done->num);
            const float init = static_cast<float>(row.init);
            // Rule "a" grows by a fixed step: x = 5, n = 2 and init = 10 give 20. Rule "m"
            // multiplies each time: x = 2, n = 3 and init = 10 give 80. Fractions are rounded
            // down.
            if (prefix == "a")
                target = static_cast<std::int64_t>(std::floor(x * n + init));
            else if (prefix == "m")
                target = static_cast<std::int64_t>(std::floor(std::pow(x, n) * init));
        }
        if (ShowRewadBtn(key, target) && newInQuest) newInQuest->setActive(true);
    }
}
