/*
 * Shows four leaderboards on tabs, with the player's own rank and score below the list and the
 * weekly duel reward on page 2. Choosing a tab locks the tabs and requests the board, unless its
 * rows are already there; the reply fills the rows and checkMyRank() writes the player's line and
 * unlocks the tabs. The page number indexes TabBtn, tabscroll, grids, myRank and myscore alike, so
 * these have to keep the same order. Rows are kept until the page is disabled, which forces a new
 * request the next time. Taking the reward stores it together with its rubies.
 */
#include "game/lobby/screens/rank_page.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/templates.h"
#include "engine/text/format.h"
#include "engine/text/utf16.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/data/record_json.h"
#include "game/core/manager/game_manager.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/widgets/brelko_btn.h"
#include "game/core/widgets/toggle_btn.h"
#include "game/lobby/screens/screen_parts.h"
#include "game/lobby/screens/screen_paths.h"
#include "game/lobby/screens/screens_hub.h"

namespace parts = screen_parts;
namespace paths = rank_paths;

// Places count from 1 here, while the position of a leaderboard entry counts from 0. Both ends of
// a range belong to it: 10 gives 500, 11 gives 300, 1000 gives 10, and 1001 or 0 gives nothing.
// The text set in start() lists the same amounts, so the two have to change together.
std::int32_t weeklyDuelReward(std::int32_t r) {
    if (r == 1) return 3000;
    if (r == 2) return 2000;
    if (r == 3) return 1000;
    if (r >= 4 && r <= 10) return 500;
    if (r >= 11 && r <= 20) return 300;
    if (r >= 21 && r <= 50) return 100;
    if (r >= 51 && r <= 100) return 50;
    if (r >= 101 && r <= 1000) return 10;
    return 0;
}

std::string shownName(const std::string& name) {
    // The length is counted in UTF-16 units, so two Korean syllables and a dot are 3 although they
    // take seven bytes. "ab." is shown as "ab", while "abc." stays whole. The dot is a single
    // byte, so cutting one byte never splits a character.
    if (engine::utf16Length(name) == 3 && !name.empty() && name.back() == '.')
        return name.substr(0, name.size() - 1);
    return name;
}

// These are the statistic names the boards are requested by. Any page beyond 2 falls to "stat",
// which makes it the board of page 3.
const char* RankPage::boardOf(int page) {
    switch (page) {
        case 0:
            return "day";
        case 1:
            return "wave";
        case 2:
            return "pvp";
        default:
            return "stat";
    }
}

// Answers in three ways like a comparator: negative when a stands higher on the board, 0 for equal
// positions. loadData turns it into the "less than" that the sort needs.
int RankPage::NoAscCompare(const backend::LeaderboardEntry& a, const backend::LeaderboardEntry& b) {
    if (a.position < b.position) return -1;
    if (a.position > b.position) return 1;
    return 0;
}

void RankPage::awake() {
    // The names have to match the messages set in registerRankPage, since presses arrive by name.
    handle("TabBtnClick", &RankPage::TabBtnClick);
    handle("rankClick", &RankPage::rankClick);
    handle("rewardBtnClick", &RankPage::rewardBtnClick);
}

void RankPage::start() {
    if (resettext)
        parts::setText(*resettext, "", parts::getString("PVP 랭킹 보상(일주일마다 초기화)"));
    // The amounts in this text repeat those of weeklyDuelReward.
    if (resetDetails)
        parts::setText(
            *resetDetails, "",
            parts::getString("* 1위:루비 3000개\n* 2위:루비 2000개\n* 3위:루비 1000개\n* "
                             "4위~10위:루비 500개\n* 11위~20위:루비 300개\n* 21위~50위:루비 "
                             "100개\n* 51위~100위:루비 50개\n* 101위~1000위: 루비 10개"));
    // The first page is opened as if its tab had been pressed, so loading and marking go through
    // the same path as a real press.
    if (nowPage >= 0 && nowPage < static_cast<int>(TabBtn.size()) && TabBtn[nowPage])
        TabBtnClick(*TabBtn[nowPage]);
}

void RankPage::onDisable() {
    // TabBtnClick takes a grid with rows as loaded, so emptying the grids is what makes the boards
    // fresh when the page is shown again.
    for (auto& g : grids)
        if (g) BrelkoUtils::DestroyAllChild(g->transform());
    myscore.fill(0);
    // -1 means that no rank is known; 0 would be the first place.
    myRank.fill(-1);
}

void RankPage::TabBtnClick(engine::GameObject& g) {
    GameManager* gm = GameManager::Instance();
    // A call that finds TapSound false is silent and switches the sound on for the presses after
    // it.
    if (TapSound && gm) gm->Effect_sound("Sounds/popupclose");
    TapSound = true;
    // The reward button and the two lines belong to the page being left, so they are cleared at
    // once rather than standing there while the next board loads.
    if (rewardBtn) rewardBtn->setActive(false);
    parts::setText(gameObject(), paths::kMyRank, "");
    parts::setText(gameObject(), paths::kMyText, "");
    const std::string& name = g.name();
    // The page number is read from the end of the tab's name, so a tab has to be named by
    // paths::tabName. An object with another name changes no page.
    if (name.rfind(paths::kTab, 0) != 0) return;
    nowPage = std::atoi(name.c_str() + paths::kTab.view().size());
    for (std::size_t k = 0; k < TabBtn.size(); ++k) {
        if (!TabBtn[k]) continue;
        auto* toggle = TabBtn[k]->getComponent<ToggleBtn>();
        // The tabs are locked while a board is on its way, so that a second press does not start
        // another request. checkMyRank() unlocks them.
        if (toggle && nowPage <= 3) toggle->setDisable(true);
        const bool selected = static_cast<std::int32_t>(k) == nowPage;
        if (toggle) toggle->setChecked(selected ? 1 : 0);
        if (k < tabscroll.size() && tabscroll[k]) {
            // The chosen list alone is visible, and it goes back to its beginning: the clip offset
            // and the scroll view are both reset, as either would keep the old place.
            tabscroll[k]->setActive(selected);
            if (selected) {
                if (auto* panel = tabscroll[k]->getComponent<engine::UIPanel>())
                    panel->setClipOffset({0, 0});
                if (auto* view = tabscroll[k]->getComponent<engine::UIScrollView>())
                    view->resetPosition();
            }
        }
    }
    // There are boards for pages 0 to 3; a higher number has marked its tab but loads nothing.
    if (nowPage > 3) return;
    // Rows from an earlier visit are used again without a request. An empty board counts as not
    // loaded and is asked for again.
    if (nowPage < static_cast<int>(grids.size()) && grids[nowPage] &&
        grids[nowPage]->childCount() > 0) {
        checkMyRank();
    } else {
        requestPage(nowPage);
    }
    // The duel reward belongs to page 2 and is offered while an amount is waiting in lobbyData.
    if (nowPage == 2 && gm && gm->lobbyData.pvprewards > 0 && rewardBtn) {
        rewardBtn->setActive(true);
        parts::setText(*rewardBtn, paths::kRubyNum,
                       engine::format("{0}", gm->lobbyData.pvprewards));
    }
}

void RankPage::requestPage(int page) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    backend::LeaderboardRequest req;
    req.statisticName = boardOf(page);
    req.maxResultsCount = 100;
    // loadData draws the row's picture and name from these two profile fields, so they have to be
    // asked for.
    req.profile.showAvatarUrl = true;
    req.profile.showDisplayName = true;
    // The reply may come after the page is gone. The Ref is then empty, where a plain this would
    // point at a destroyed object.
    engine::Ref<engine::Behaviour> self(this);
    gm->client().getLeaderboard(req, [self, page](const backend::LeaderboardResult& result) {
        auto* screen = dynamic_cast<RankPage*>(self.get());
        GameManager* m = GameManager::Instance();
        // A page that was closed meanwhile has emptied its grids; filling them now would leave
        // rows that the next opening takes as loaded.
        if (!screen || !m || !screen->isActiveAndEnabled()) return;
        screen->getList = result.entries;
        // The rows go to the page that was asked for, which was captured with the request, and not
        // to whatever nowPage says by now.
        screen->loadData(result.entries, page);
        for (const auto& e : result.entries) {
            // A player among the first 100 is found in the list itself, which saves the second
            // request.
            if (e.playerId != m->BackendId) continue;
            screen->myRank[page] = e.position;
            screen->myscore[page] = e.statValue;
            screen->checkMyRank();
            return;
        }
        // Further down the board the player's own place has to be asked for separately; one entry
        // is enough.
        backend::LeaderboardAroundPlayerRequest around;
        around.statisticName = boardOf(page);
        around.maxResultsCount = 1;
        m->client().getLeaderboardAroundPlayer(
            around, [self, page](const backend::LeaderboardResult& mine) {
                auto* s = dynamic_cast<RankPage*>(self.get());
                if (!s || !s->isActiveAndEnabled()) return;
                // A score of 0 is treated as not ranked: myRank keeps -1 and the line shows "-".
                if (!mine.entries.empty() && mine.entries.front().statValue != 0) {
                    s->myRank[page] = mine.entries.front().position;
                    s->myscore[page] = mine.entries.front().statValue;
                }
                // Called whatever the answer holds, because it also unlocks the tabs.
                s->checkMyRank();
            });
    });
}

void RankPage::loadData(std::vector<backend::LeaderboardEntry> entries, int page) {
    GameManager* gm = GameManager::Instance();
    if (!gm || page < 0 || page >= static_cast<int>(grids.size()) || !grids[page]) return;
    // The entries came in by value, so sorting them leaves the list in getList in the order
    // received. Entries with equal positions keep their order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return NoAscCompare(a, b) < 0; });
    engine::GameObject& grid = *grids[page];
    const std::string atlas = screensHub(lobbyScene).Images();
    for (const auto& e : entries) {
        if (!engine::Templates::has(kRowTemplate)) break;
        engine::GameObject* row = engine::instantiate(kRowTemplate, &grid);
        if (!row) break;
        // rankClick reads the player's identifier back from the row's name.
        row->setName(e.playerId);
        row->transform().setLocalScale(1.0f);
        row->transform().setLocalPosition({});
        // The picture takes the touches on it, so drags that begin there have to be passed on to
        // the list of this page. Its button gets the page as target here because the row template
        // cannot know it.
        if (engine::GameObject* detail = row->find(paths::kDetail)) {
            if (auto* drag = detail->getComponent<engine::UIDragScrollView>())
                if (page < static_cast<int>(tabscroll.size()) && tabscroll[page])
                    drag->scrollView = tabscroll[page]->getComponent<engine::UIScrollView>();
            if (auto* b = detail->getComponent<BrelkoBtn>()) b->target = &gameObject();
            // The avatar value is used as the end of a picture name, not as an address: "3" gives
            // "robot3". Without a value the picture of the template stays.
            const std::optional<std::string>& url = e.profile.avatarUrl;
            if (url && !url->empty())
                if (auto* s = detail->getComponent<engine::UISprite>())
                    s->setImage({atlas, engine::format("robot{0}", *url)});
        }
        // The entry's own name comes first, then the one in the profile, and a player with neither
        // gets an empty name.
        const std::string name = e.displayName.value_or(e.profile.displayName.value_or(""));
        parts::setText(*row, paths::kName, shownName(name));
        // Positions 0 to 2 get a picture from ranks and no number. The others get the number
        // counted from 1, so position 3 shows 4.
        if (e.position >= 0 && e.position <= 2 && e.position < static_cast<int>(ranks.size())) {
            if (engine::GameObject* r = row->find(paths::kIconRibbon)) {
                r->setActive(true);
                if (auto* s = r->getComponent<engine::UISprite>()) s->setImage(ranks[e.position]);
            }
            parts::setText(*row, paths::kIconRank, "");
        } else {
            parts::show(*row, paths::kIconRibbon, false);
            parts::setText(*row, paths::kIconRank, engine::format("{0}", e.position + 1));
        }
        // Page 0 holds a stage number, shown with ten stages to an episode: 27 becomes 3 - 7 and
        // 20 becomes 2 - 10, since the - 1 keeps the tenth stage in its own episode. A value of 0
        // reads 1 - 0.
        const std::int32_t v = e.statValue;
        std::string point;
        switch (page) {
            case 0:
                point = engine::format("{0} {1} - {2}", gm->getString("에피소드"), (v - 1) / 10 + 1,
                                       v - 10 * ((v - 1) / 10));
                break;
            case 1:
                point = engine::format("{0} {1}", gm->getString("웨이브"), v);
                break;
            case 2:
                point = engine::format(gm->getString("{0} 점"), v);
                break;
            default:
                point = engine::format(gm->getString("{0}"), v);
                break;
        }
        parts::setText(*row, paths::kPoint, point);
        // The player's own name is drawn in cyan to stand out in the list.
        if (e.playerId == gm->BackendId)
            if (engine::GameObject* n = row->find(paths::kName))
                if (auto* l = n->getComponent<engine::UILabel>())
                    l->setColor(engine::Color{0.0f, 1.0f, 1.0f, 1.0f});
    }
    // One layout pass after all rows are in, and then the list, which is the grid's parent, goes
    // back to its beginning.
    if (auto* layout = grid.getComponent<engine::UIGrid>()) layout->reposition();
    if (engine::GameObject* list = grid.parent())
        if (auto* view = list->getComponent<engine::UIScrollView>()) view->resetPosition();
}

void RankPage::checkMyRank() {
    if (TabBtn.empty() || !TabBtn[0]) return;
    // Lifts the lock set by TabBtnClick. This comes before the checks below, so the tabs work
    // again even when there is no line to write.
    for (auto& t : TabBtn)
        if (t)
            if (auto* toggle = t->getComponent<ToggleBtn>()) toggle->setDisable(false);
    GameManager* gm = GameManager::Instance();
    if (!gm || nowPage < 0 || nowPage > 3) return;
    // A board without rows shows "-" even if a rank was found, as does a rank of -1.
    const bool noRows = nowPage >= static_cast<int>(grids.size()) || !grids[nowPage] ||
                        grids[nowPage]->childCount() == 0;
    if (noRows || myRank[nowPage] < 0) {
        parts::setText(gameObject(), paths::kMyRank,
                       engine::format(gm->getString("내순위 : {0}"), "-"));
    } else {
        parts::setText(gameObject(), paths::kMyRank,
                       engine::format(gm->getString("내순위 : {0}"), myRank[nowPage] + 1));
    }
    // The score is shown in the same form as in the rows of the page, so page 0 splits it into
    // episode and stage in the same way. A player without a score has 0 here.
    const std::int32_t s = myscore[nowPage];
    std::string line;
    switch (nowPage) {
        case 0:
            line = engine::format(gm->getString("최고 에피소드 : {0} - {1}"), (s - 1) / 10 + 1,
                                  s - 10 * ((s - 1) / 10));
            break;
        case 1:
            line = engine::format(gm->getString("최고 웨이브 : {0}"), s);
            break;
        case 2:
            line = engine::format(gm->getString("PVP 점수 : {0}점"), s);
            break;
        default:
            line = engine::format("{0} : {1}", gm->getString("팀전투력"), s);
            break;
    }
    parts::setText(gameObject(), paths::kMyText, line);
}

void RankPage::rankClick(engine::GameObject& g) {
    GameManager* gm = GameManager::Instance();
    // The pressed object is the picture inside a row; the row around it holds the identifier as
    // its name and the label with the shown name.
    engine::GameObject* row = g.parent();
    if (!gm || !row) return;
    constexpr const char* kProfile = "Prefabs/userCharPopup";
    engine::GameObject* view = engine::instantiate(kProfile, parts::uiCamera());
    if (!view) return;
    view->setName("userCharPopup");
    view->transform().setLocalScale(1.0f);
    view->transform().setLocalPosition({});
    // The view takes the player's identifier and the shown name, one line each.
    view->broadcastMessage("setPlayerData",
                           engine::Value(row->name() + "\n" + parts::textOf(*row, paths::kName)));
}

void RankPage::rewardBtnClick(engine::GameObject&) {
    GameManager* gm = GameManager::Instance();
    if (!gm || nowPage != 2) return;
    // Hidden before the amount is even read, so the button is gone whether or not there is
    // something to pay.
    if (rewardBtn) rewardBtn->setActive(false);
    // Copied first, because the stored amount is set to 0 before the save that pays it.
    const std::int32_t rubies = gm->lobbyData.pvprewards;
    if (rubies <= 0) return;
    // The reward is stored as taken together with its rubies: a repeated tap finds it 0 and a
    // quit at any moment leaves both or neither.
    gm->lobbyData.pvprewards = 0;
    gm->saveReward(rubies, {"lobbyData"});
    gm->Effect_sound("Sounds/itemget");
    ScreensHub& hub = screensHub(lobbyScene);
    // The hub is brought up to date after the save, so it shows the balance with the reward in it,
    // and the mark for a waiting reward is taken away.
    hub.UpdateRuby();
    hub.setMarker("newRank", false);
}

// ---- templates
// ------------------------------------------------------------------------------------

void registerRankPage() {
    engine::Templates::add(RankPage::kTemplate, [](engine::GameObject& root) {
        engine::GameObject& body = parts::popupBody(root, 40, 1160, 660);
        // Added before the widgets, so that each can be put into its field as it is created.
        auto& page = root.addComponent<RankPage>();
        const char* tabs[] = {"스테이지", "방어전", "PVP", "전투력"};
        // One pass adds a tab, its list and its grid, which keeps the same index for all three.
        // The tabs stand 180 apart, from x -480 to 60.
        for (int k = 0; k < 4; ++k) {
            ToggleBtn& t =
                parts::toggle(body, paths::tabName(k), 170, 60, 5, {-480.0f + 180.0f * k, 280, 0},
                              &root, "TabBtnClick", parts::getString(tabs[k]));
            t.CheckChangedForClick = false;
            page.TabBtn.emplace_back(&t.gameObject());
            engine::GameObject& list =
                parts::scrollList(body, paths::listName(k), 760, 470, 41, {-180, -10, 0}, 760, 92);
            // Hidden until TabBtnClick chooses a page.
            list.setActive(false);
            page.tabscroll.emplace_back(&list);
            page.grids.emplace_back(list.find(paths::kGrid));
        }
        // One picture for each of the positions 0, 1 and 2, in that order.
        page.ranks = {{"Icons", "i_gold"}, {"Icons", "i_bolt"}, {"Icons", "i_fuel"}};
        auto& info = engine::GameObject::create(paths::kMyInfo, &body);
        parts::frame(info, paths::kBg, 760, 60, 2, {-180, -280, 0});
        parts::text(info, paths::kRank, "", 26, 3, {-420, -280, 0});
        parts::text(info, paths::kText, "", 26, 3, {-80, -280, 0});
        auto& side = engine::GameObject::create(paths::kReward, &body);
        parts::frame(side, paths::kBg, 340, 470, 2, {390, -10, 0});
        page.resettext =
            &parts::text(side, paths::kTitle, "", 24, 3, {390, 200, 0}, 320).gameObject();
        engine::UILabel& details = parts::text(side, paths::kDetails, "", 20, 3, {390, 20, 0}, 0,
                                               engine::UILabel::Alignment::Left);
        // The width is held at 300 and the height follows the text, so translations of different
        // length fit without a fixed number of lines.
        details.setOverflow(engine::UILabel::Overflow::ResizeHeight);
        details.setWidth(300);
        page.resetDetails = &details.gameObject();
        BrelkoBtn& reward = parts::button(side, paths::kRewardBtn, "btn_yellow", 260, 70, 4,
                                          {390, -190, 0}, &root, "rewardBtnClick");
        engine::UISprite& ruby = parts::picture(reward.gameObject(), paths::kRuby, "Icons",
                                                "i_ruby", 36, 36, 5, {-60, 0, 0});
        parts::text(ruby.gameObject(), paths::kNum, "", 26, 5, {80, 0, 0});
        // TabBtnClick shows it on page 2 when there is something to claim.
        reward.gameObject().setActive(false);
        page.rewardBtn = &reward.gameObject();
    });
    engine::Templates::add(RankPage::kRowTemplate, [](engine::GameObject& root) {
        parts::frame(root, paths::kBg, 740, 84, 1, {380, -46, 0});
        engine::UISprite& detail =
            parts::picture(root, paths::kDetail, "Common", "slot", 72, 72, 2, {150, -46, 0});
        // Gives the picture a touch area of its own size, which both the tap and the drag need.
        detail.gameObject().addComponent<engine::BoxCollider2D>(engine::Vec2{72.0f, 72.0f});
        detail.gameObject().addComponent<engine::UIDragScrollView>();
        // No target is set at this point; loadData fills it in for each row, along with the scroll
        // view of the drag component.
        auto& tapBtn = detail.gameObject().addComponent<BrelkoBtn>();
        tapBtn.message = "rankClick";
        // The ribbon and the number share this place, and loadData leaves one of them to be seen.
        auto& icon = engine::GameObject::create(paths::kIcon, &root);
        icon.transform().setLocalPosition({60, -46, 0});
        parts::picture(icon, paths::kRibbon, "Icons", "i_gold", 48, 48, 3);
        parts::text(icon, paths::kRank, "", 28, 3);
        parts::text(root, paths::kName, "", 26, 3, {210, -46, 0}, 260,
                    engine::UILabel::Alignment::Left)
            .setPivot(engine::Pivot::Left);
        // Anchored at its right edge, so scores of different length all end at x 730, just inside
        // the background that ends at 750.
        parts::text(root, paths::kPoint, "", 24, 3, {730, -46, 0}, 240,
                    engine::UILabel::Alignment::Right)
            .setPivot(engine::Pivot::Right);
    });
}
