// The draw screen's template: the door, the four page tabs and panels, the guarantee gauge, the
// week's pickup, the result panels of one robot, one pilot and the ten-draw, and the rates panel.
#include "game/summon/summon_layout.h"

#include <cstddef>
#include <string>

#include "engine/core/templates.h"
#include "engine/physics/collider.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/scenes/screen_ui.h"
#include "game/core/widgets/health_bar.h"
#include "game/core/widgets/increasing_num.h"
#include "game/core/widgets/toggle_btn.h"
#include "game/core/widgets/ui_model_renderer.h"
#include "game/summon/draw_popup.h"
#include "game/summon/summon_paths.h"

using engine::GameObject;
using engine::Vec3;
namespace ui = screen_ui;
namespace paths = draw_paths;

namespace summon_layout {

// Builds a panel that starts hidden and hands back its outer node, the one later switched on and
// off. The body is not returned, so a caller that fills it looks it up again under the root as
// paths::kChild, as buildResultPanels() does.
GameObject& subPopup(GameObject& parent, const std::string& name, int depth, int width,
                     int height) {
    auto& root = node(parent, name);
    auto& body = popupRoot(root, depth, width, height);
    // The close button's centre lies 36 units in from the right and top edges: a 1000 by 600 panel
    // puts it at (464, 264).
    closable(root, body, {width / 2.0f - 36.0f, height / 2.0f - 36.0f, 0}, false);
    root.setActive(false);
    return root;
}

// Alignment and pivot are both set to the left, so `at` is where the text begins and the width
// extends to its right. Rows built at the same x therefore line up whatever their length.
engine::UILabel& leftText(GameObject& parent, const std::string& name, int size, int depth, Vec3 at,
                          int width) {
    auto& l = ui::text(parent, name, size, depth, at, width);
    l.setAlignment(engine::UILabel::Alignment::Left);
    l.setPivot(engine::Pivot::Left);
    return l;
}

}  // namespace summon_layout

namespace {

using namespace summon_layout;

// A draw button: the button "buyBtn" under the group "item{N}", with the currency picture and
// its number, the caption "grade" above it.
GameObject& drawButton(GameObject& page, GameObject& screen, const std::string& group, Vec3 at,
                       const std::string& icon, const std::string& number,
                       const std::string& caption) {
    // The group is data as well as a name: DrawPopup strips the prefix from this node's name and
    // runs ten draws when "10" is left.
    auto& item = node(page, paths::groupName(group), at);
    auto& btn = ui::button(item, paths::kBuyBtn, group == "10" ? "btn_green" : "btn_blue", 250, 84,
                           4, {}, screen, "charDrawClick");
    // A match at position 0 means the icon's name starts with "i_ticket". "i_ticket4" names the
    // picture kTicket and "i_ruby" names it kRuby, and DrawPopup finds the number under these
    // names: a price under kRuby, the tickets held under kTicketNum.
    const bool ticket = icon.rfind("i_ticket", 0) == 0;
    auto& pic = ui::picture(btn, std::string(ticket ? paths::kTicket.view() : paths::kRuby.view()),
                            "Icons", icon, 44, 44, 5, {-50, 0, 0});
    // On a ruby button this text is the price itself, not a copy of it: charDrawClick() reads the
    // digits back from the label and charges that amount.
    ui::text(pic.gameObject(), paths::kNum, 28, 6, {80, 0, 0}, 120).setText(number);
    auto& grade = ui::text(item, paths::kGrade, 24, 5, {0, 62, 0}, 250);
    grade.setText(ui::tr(caption));
    return item;
}

// A drawn robot's or pilot's panel: backdrop, figure `figure` of skeleton `data`, title, stars,
// text, the "new" mark, the value rows `rows` (`rowStep` apart) and the copies held.
template <std::size_t N>
void buildDrawnPanel(GameObject& body, std::string_view figure, const char* data,
                     const std::string_view (&rows)[N], float rowStep, const char* havePicture) {
    // The backdrop and the figure are skeletons that DrawPopup restarts when a result is shown.
    // The figure's `data` stands in until the drawn unit's own skeleton replaces it.
    model(body, paths::kBackdrop, "draw_bg", {0, -40, 0}, 1.0f, 2);
    model(body, std::string(figure), data, {-240, -120, 0}, 1.5f, 4);
    ui::text(body, paths::kTitle, 34, 5, {-240, 220, 0}, 360);
    ui::stars(body, 6, 26, 5, {-240, 180, 0});
    ui::text(body, paths::kText, 20, 5, {-240, -252, 0}, 380);
    auto& news = ui::picture(body, paths::kNew, "Common", "new", 70, 36, 6, {-380, 250, 0});
    news.gameObject().setActive(false);
    auto& des = node(body, paths::kDes, {20, 230, 0});
    float y = 0;
    // Rows go down from the top of the group and take their path constant as node name. The
    // robot's 14 rows at a step of 26 end at y -338, the pilot's 11 at a step of 30 end at -300,
    // so a new row needs a look at the step too.
    for (std::string_view r : rows) {
        leftText(des, std::string(r), 20, 5, {0, y, 0}, 420);
        y -= rowStep;
    }
    auto& have = node(body, paths::kHave, {380, -250, 0});
    ui::picture(have, paths::kImage, "Icons", havePicture, 48, 48, 5, {-160, 0, 0});
    ui::text(have, paths::kText, 24, 5, {-90, 0, 0}, 100);
}

// The names listed here are the ones fillRobot() writes to under kDes. A value shown there needs
// its row in this list, and the order here is the order on screen.
void buildRobotPanel(GameObject& body) {
    static constexpr std::string_view kRows[] = {
        paths::kJob,        paths::kHp,     paths::kAtk,      paths::kDef,     paths::kRange,
        paths::kSkillRange, paths::kAspd,   paths::kMspd,     paths::kAvoid,   paths::kCrt,
        paths::kCrtPwr,     paths::kPierce, paths::kSkillSpd, paths::kSkillPwr};
    buildDrawnPanel(body, paths::kRobotFigure, "robot", kRows, 26, "robot1");
}

// Counterpart of buildRobotPanel() for fillPilot(), which writes to these eleven names. With fewer
// rows than a robot has, the step can be wider.
void buildPilotPanel(GameObject& body) {
    static constexpr std::string_view kRows[] = {paths::kBuff,      paths::kHp,
                                                 paths::kAtk,       paths::kDef,
                                                 paths::kBombPwr,   paths::kBombNum,
                                                 paths::kBombSpd,   paths::kShieldDuration,
                                                 paths::kShieldSpd, paths::kBoosterDuration,
                                                 paths::kBoosterSpd};
    buildDrawnPanel(body, paths::kPilotFigure, "pilot", kRows, 30, "p1");
}

void buildTenPanel(GameObject& body, GameObject& screen) {
    ui::text(body, paths::kTitle, 30, 5, {0, 290, 0}, 400).setText(ui::tr("10회 소환"));
    auto& grid =
        ui::scrollList(body, paths::kScroll, paths::kGrid, {0, 20, 0}, 1060, 500, 42, 212, 250, 5);
    // The sample item hangs beside the grid, under the grid's parent, and is inactive, so it takes
    // up no cell and is not seen itself.
    auto& item = node(*grid.gameObject().parent(), paths::kItem);
    item.setActive(false);
    ui::picture(item, paths::kBg, "Common", "slot", 196, 236, 2)
        .setType(engine::UISprite::Type::Sliced);
    auto& fg = ui::picture(item, paths::kFg, "Common", "grade3", 150, 150, 3, {0, 22, 0});
    ui::picture(fg.gameObject(), paths::kFiveStarEffect, "Common", "select", 170, 170, 6)
        .gameObject()
        .setActive(false);
    ui::picture(fg.gameObject(), paths::kFourStarEffect, "Common", "frame", 164, 164, 6)
        .gameObject()
        .setActive(false);
    ui::picture(item, paths::kImage, "Icons", "robot1", 120, 120, 4, {0, 22, 0});
    ui::text(item, paths::kItemTitle, 20, 5, {0, -84, 0}, 190);
    ui::picture(item, paths::kNew, "Common", "new", 60, 30, 7, {-60, 96, 0})
        .gameObject()
        .setActive(false);
    // Plays its starting animation once instead of looping, and has the highest depth in the item,
    // 8 against 7 for the "new" mark.
    auto& effect = model(item, paths::kSkeletonEffect, "effect", {0, 22, 0}, 0.8f, 8);
    effect.startingAnimation = "equipment_upgrade";
    effect.loop = false;
    auto& again = ui::button(body, paths::kAgainBtn, "btn_green", 260, 80, 5, {0, -280, 0}, screen,
                             "charDraw10Again");
    auto& pic = ui::picture(again, paths::kRuby, "Icons", "i_ruby", 40, 40, 6, {-50, 0, 0});
    // Repeats the 1000 that buildPages() puts on its ten-draw buttons. A new price has to be
    // entered in both places for the screen to show one figure.
    ui::text(pic.gameObject(), paths::kNum, 28, 7, {80, 0, 0}, 120).setText("1000");
}

void buildRatePanel(GameObject& body) {
    ui::text(body, paths::kTitle, 30, 5, {0, 290, 0}, 400).setText(ui::tr("소환 확률"));
    // Builds one kind's column: the grade labels named "3", "4" and "5" at y 240, 206 and 172,
    // then the list of units under the last of them. rateClick() addresses the labels by these
    // names.
    auto column = [&](const std::string& kind, float x, int rows) {
        auto& col = node(body, kind, {x, 0, 0});
        for (int g = 3; g <= 5; ++g)
            leftText(col, std::to_string(g), 22, 5, {0, 240.0f - (g - 3) * 34.0f, 0}, 420);
        // The label "5" was made by the loop just above, so the lookup finds it. Hanging the grid
        // below it gives the path kind/"5"/kGrid that rateClick() uses.
        GameObject* five = col.find("5");
        auto& grid = node(*five, paths::kGrid, {0, -50, 0});
        // Names count from 1 while offsets count from 0: row 1 sits at y 0 and row 12 at -330. The
        // percentage is a child of its title, 290 units to the right.
        for (int k = 1; k <= rows; ++k) {
            auto& row = leftText(grid, std::to_string(k), 20, 5, {20, -(k - 1) * 30.0f, 0}, 260);
            leftText(row.gameObject(), paths::kRate, 20, 5, {290, 0, 0}, 130);
        }
    };
    // The row counts are the room for the lists of rateClick(), which writes one row per unit it
    // gets. A list of more than 12 robots or 6 pilots needs larger numbers here.
    column(paths::kRobotColumn, -460, 12);
    column(paths::kPilotColumn, 60, 6);
}

// The gate, the rubies held and the rates button.
void buildDoorAndRubies(GameObject& body, GameObject& root, DrawPopup& screen) {
    screen.DrawDoor = &model(body, paths::kDoor, "draw_door", {-150, -120, 0}, 1.0f, 3);
    auto& ruby = node(body, paths::kRuby, {-520, 300, 0});
    ui::picture(ruby, paths::kItem, "Icons", "i_ruby", 40, 40, 4, {-60, 0, 0});
    auto& rubyLabel = ui::text(ruby, paths::kNum, 28, 4, {20, 0, 0}, 140);
    screen.rubyNum = &rubyLabel.gameObject().addComponent<IncreasingNum>();
    ui::button(body, paths::kRateBtn, "btn_gray", 170, 56, 4, {-520, 236, 0}, root, "rateClick",
               "확률 정보");
}

// The guarantee gauge.
void buildGauge(GameObject& body, DrawPopup& screen) {
    auto& gauge = node(body, paths::kGauge, {-150, 250, 0});
    ui::text(gauge, paths::kText, 22, 4, {0, 34, 0}, 360);
    auto& bg = ui::picture(gauge, paths::kBg, "Common", "bar_bg", 380, 30, 4);
    bg.setType(engine::UISprite::Type::Sliced);
    // The collider has the bar's own size, so the whole bar reacts for ShowTip. refreshGage()
    // fills in the tip's text according to the page.
    bg.gameObject().addComponent<engine::BoxCollider2D>(engine::Vec2{380.0f, 30.0f});
    bg.gameObject().addComponent<ShowTip>();
    // Has to stay a direct child of the gauge node: refreshGage() goes from the HealthBar to its
    // parent to hide the gauge, set the caption and find the background with the tip.
    auto& bar = node(gauge, paths::kGage);
    auto& fore = ui::picture(bar, paths::kFore, "Common", "bar_blue", 374, 24, 5);
    fore.setType(engine::UISprite::Type::Filled);
    auto& barText = ui::text(bar, paths::kNum, 20, 6, {}, 360);
    auto& health = bar.addComponent<HealthBar>();
    health.Fore = &fore;
    health.hpText = &barText;
    screen.gage = &health;
}

// The tabs, with the screen's close button.
void buildTabs(GameObject& body, GameObject& root, DrawPopup& screen) {
    // The x of 520 is also kTabsIn in draw_popup.cpp, the place slideBack() returns the tabs to.
    // Moving one without the other makes the tabs jump after the first draw.
    auto& tabs = node(body, paths::kTabs, {520, 0, 0});
    const char* captions[4] = {"일반 소환", "4성 소환권", "5성 소환권", "픽업 소환"};
    for (int i = 0; i < 4; ++i) {
        // The number in the name is the page number plus one, which TabBtnClick() turns back into
        // an index. The tabs stand 96 units apart, at y 180, 84, -12 and -108.
        auto& tab = ui::picture(tabs, paths::tabName(i + 1), "Common", "tab_off", 190, 80, 4,
                                {0, 180.0f - i * 96.0f, 0});
        tab.setType(engine::UISprite::Type::Sliced);
        auto& collider =
            tab.gameObject().addComponent<engine::BoxCollider2D>(engine::Vec2{190.0f, 80.0f});
        ui::text(tab.gameObject(), paths::kText, 24, 5, {}, 180).setText(ui::tr(captions[i]));
        auto& toggle = tab.gameObject().addComponent<ToggleBtn>();
        // Clicks are sent to the root because DrawPopup sits there and registers a handler under
        // this very message name.
        toggle.target = &root;
        toggle.message = "TabBtnClick";
        toggle.boxcollider = &collider;
        toggle.uiSprite = &tab;
        toggle.Images = {{"Common", "tab_off"}, {"Common", "tab_on"}};
        // The order of pushing matters: TabBtn[i] belongs to objects[i], and both are compared
        // with the current page by index.
        screen.TabBtn.push_back(&tab.gameObject());
    }
    // As a child of the tabs the close button moves with them, so slideOut() takes it away
    // together with the tabs while a draw is shown.
    closable(root, tabs, {78, 318, 0}, true);
}

// The week's pickup on the pickup page.
void buildPickup(GameObject& page, DrawPopup& screen) {
    auto& pickup = node(page, paths::kPickup, {-470, 150, 0});
    ui::picture(pickup, paths::kFrame, "Common", "slot", 230, 300, 3)
        .setType(engine::UISprite::Type::Sliced);
    // getPickUPInfo() reaches the name, job and date labels through this picture's parent, so the
    // picture must remain a direct child of the pickup node. The sprite given here is replaced
    // once the week's unit is known.
    screen.pickuprobotImage =
        &ui::picture(pickup, paths::kImage, "Icons", "robot21", 140, 140, 4, {0, 40, 0});
    ui::text(pickup, paths::kText, 24, 5, {0, -54, 0}, 220);
    ui::text(pickup, paths::kJob, 20, 5, {0, -86, 0}, 220);
    ui::text(pickup, paths::kDate, 20, 5, {0, -116, 0}, 220);
}

// The four pages of draw buttons: rubies, the two tickets and the pickup.
void buildPages(GameObject& body, GameObject& root, DrawPopup& screen) {
    auto& pages = node(body, paths::kPages, {0, kPagesY, 0});
    // The index in `objects` is the page number that DrawPopup compares with the draw_rules pages,
    // so 0 is the ruby page and 3 the pickup page; the node names are one higher.
    for (int i = 0; i < 4; ++i) screen.objects.push_back(&node(pages, std::to_string(i + 1)));
    GameObject& normal = *screen.objects[0];
    auto& single = drawButton(normal, root, "1", {-290, -190, 0}, "i_ruby", "100", "1회 소환");
    // The countdown label lives inside the single-draw item because setFreeLook() finds the button
    // to relabel through this label's parent.
    screen.lefttime = &ui::text(single, paths::kLeftTime, 20, 5, {0, 96, 0}, 300);
    drawButton(normal, root, "10", {0, -190, 0}, "i_ruby", "1000", "10회 소환");
    drawButton(*screen.objects[1], root, "1", {-150, -190, 0}, "i_ticket4", "[ffffff][0/1]",
               "4성 확정 소환");
    drawButton(*screen.objects[2], root, "1", {-150, -190, 0}, "i_ticket5", "[ffffff][0/1]",
               "5성 확정 소환");
    GameObject& pickupPage = *screen.objects[3];
    drawButton(pickupPage, root, "1", {-290, -190, 0}, "i_ruby", "100", "1회 소환");
    drawButton(pickupPage, root, "10", {0, -190, 0}, "i_ruby", "1000", "10회 소환");
    buildPickup(pickupPage, screen);
}

// The result panels of one robot, one pilot and the ten-draw, and the rates panel.
void buildResultPanels(GameObject& body, GameObject& root, DrawPopup& screen) {
    // Each panel is filled through its kChild body, while the screen keeps the outer node, the one
    // that is activated. Their depths of 40 and 45 lie above the screen's own 30.
    auto& robotPanel = subPopup(body, paths::kRobotPanel, 40, 1000, 600);
    buildRobotPanel(*robotPanel.find(paths::kChild));
    screen.getRobotPopup = &robotPanel;
    auto& pilotPanel = subPopup(body, paths::kPilotPanel, 40, 1000, 600);
    buildPilotPanel(*pilotPanel.find(paths::kChild));
    screen.getPilotPopup = &pilotPanel;
    auto& ten = subPopup(body, paths::kTenPanel, 40, 1160, 680);
    buildTenPanel(*ten.find(paths::kChild), root);
    screen.draw10Popup = &ten;
    auto& rates = subPopup(body, paths::kRatePanel, 45, 1040, 660);
    buildRatePanel(*rates.find(paths::kChild));
    screen.RatePopup = &rates;
}

}  // namespace

// The component is added first so that the builders can store their widgets in its fields.
// DrawPopup::awake() reads none of those fields, but start() does, so the whole build has to be
// finished before start() runs.
void buildDrawScreen(GameObject& root) {
    auto& body = popupRoot(root, 30, 1260, 700);
    auto& screen = root.addComponent<DrawPopup>();
    buildDoorAndRubies(body, root, screen);
    buildGauge(body, screen);
    buildTabs(body, root, screen);
    buildPages(body, root, screen);
    buildResultPanels(body, root, screen);
}
