/*
 * Registers the templates of the roster screens with engine::Templates and builds their node trees
 * in code. Each builder takes a root object and fills it with pictures, labels, grids and buttons;
 * the screen builders also add the screen's component and set its references where it has them.
 * Buttons and list entries carry their handler as a string, so a handler renamed in a component
 * must be renamed here too. Node names bind in the same way, since rows, slots and entries are
 * told apart by name. Registration comes first: registerRoster() has to run before a template is
 * asked for.
 */
#include "game/roster/register.h"

#include <array>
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
#include "game/core/widgets/toggle_btn.h"
#include "game/core/widgets/ui_model_renderer.h"
#include "game/roster/dogam_popup.h"
#include "game/roster/over_popup.h"
#include "game/roster/pilot_popup.h"
#include "game/roster/robot_select_popup.h"
#include "game/roster/robot_upgrade_popup.h"
#include "game/roster/roster_paths.h"
#include "game/roster/team_popup.h"
#include "game/roster/user_char_popup.h"

using engine::GameObject;
using engine::Vec3;
namespace ui = screen_ui;
namespace paths = roster_paths;
using screen_ui::node;
using screen_ui::popupRoot;

namespace {

// The figure loop counts from 1 and includes this number, so it covers "char1" to "char30".
constexpr int kRobotTypes = 30;

// Paths of the list entries. Each is used twice, by the screen that holds the entry and by
// registerRoster(), so a new entry needs both uses or its list has no template behind it.
constexpr const char* kRobotEntry = "Prefabs/roster/robotEntry";
constexpr const char* kPilotChoice = "Prefabs/roster/pilotChoice";
constexpr const char* kPickRobot = "Prefabs/roster/pickRobot";
constexpr const char* kPickPilot = "Prefabs/roster/pickPilot";
constexpr const char* kPilotEntry = "Prefabs/roster/pilotEntry";
constexpr const char* kRobotChoice = "Prefabs/roster/robotChoice";
constexpr const char* kBookEntry = "Prefabs/roster/bookEntry";
constexpr const char* kOtherRobot = "Prefabs/roster/otherRobot";
constexpr const char* kOtherPilot = "Prefabs/roster/otherPilot";

// An entry of the robot list: picture, grade stars, team and pilot marks, selection frame.
void buildRobotEntry(GameObject& entry) {
    ui::picture(entry, "bg", "Common", "slot", 250, 108, 2).setType(engine::UISprite::Type::Sliced);
    ui::picture(entry, "image", "Icons", "robot1", 88, 88, 3, {-70, 0, 0});
    ui::stars(entry, 6, 20, 4, {45, 26, 0});
    auto& team = ui::text(entry, "t", 20, 5, {45, -24, 0});
    team.setText("TEAM");
    team.setColor({1.0f, 0.85f, 0.2f, 1.0f});
    // The letter is a child of the mark, so switching the mark off takes the "P" with it.
    auto& pmark = ui::picture(entry, "p", "Common", "btn_round", 30, 30, 5, {98, -28, 0});
    ui::text(pmark.gameObject(), "text", 18, 6).setText("P");
    // The frame is 6 larger than the slot each way and lies over everything else, so its rim shows
    // 3 units around the entry. The list's cells of 260 x 116 still leave 4 and 2 units between
    // neighbouring frames; a larger frame would overlap the next entry.
    ui::picture(entry, "select", "Common", "select", 256, 114, 6)
        .setType(engine::UISprite::Type::Sliced);
    // An entry is built without knowing its screen, so only the handler's name and the touch area
    // are given here, with no target object.
    ui::clickToOwner(entry, 250, 108, "robotClick");
}

// An entry of the pilot choice: picture, stars and the riding mark.
void buildPilotChoice(GameObject& entry) {
    ui::picture(entry, "bg", "Common", "slot", 128, 152, 2).setType(engine::UISprite::Type::Sliced);
    ui::picture(entry, "image", "Icons", "p1", 90, 90, 3, {0, 22, 0});
    ui::stars(entry, 6, 18, 4, {0, -36, 0});
    auto& ride = ui::text(entry, "r", 18, 5, {0, -60, 0}, 120);
    // The Korean text is the key handed to tr(). This runs when the entry is built, not when the
    // template is registered, so the caption is looked up at that time.
    ride.setText(ui::tr("탑승중"));
    ride.setColor({1.0f, 0.85f, 0.2f, 1.0f});
    ui::clickToOwner(entry, 128, 152, "selectPilot");
}

// An entry of the pilot list: picture, grade stars, riding mark, selection frame.
void buildPilotEntry(GameObject& entry) {
    ui::picture(entry, paths::kBg, "Common", "slot", 250, 108, 2)
        .setType(engine::UISprite::Type::Sliced);
    ui::picture(entry, paths::kImage, "Icons", "p1", 88, 88, 3, {-70, 0, 0});
    ui::stars(entry, 6, 20, 4, {45, 26, 0});
    auto& ride = ui::text(entry, paths::kRide, 20, 5, {45, -24, 0}, 140);
    ride.setText(ui::tr("탑승중"));
    ride.setColor({1.0f, 0.85f, 0.2f, 1.0f});
    ui::picture(entry, paths::kSelect, "Common", "select", 256, 114, 6)
        .setType(engine::UISprite::Type::Sliced);
    // The frame starts hidden, so a fresh entry does not look selected before the screen has
    // chosen one.
    ui::setActive(entry, paths::kSelect, false);
    ui::clickToOwner(entry, 250, 108, "pilotClick");
}

// An entry of the pilot screen's robot choice: picture, stars, job and the pilot mark.
void buildRobotChoice(GameObject& entry) {
    ui::picture(entry, paths::kBg, "Common", "slot", 128, 172, 2)
        .setType(engine::UISprite::Type::Sliced);
    ui::picture(entry, paths::kImage, "Icons", "robot1", 90, 90, 3, {0, 30, 0});
    ui::stars(entry, 6, 18, 4, {0, -28, 0});
    ui::text(entry, paths::kJob, 16, 4, {0, -54, 0}, 120);
    auto& pmark =
        ui::picture(entry, paths::kPilotMark, "Common", "btn_round", 30, 30, 5, {44, 66, 0});
    // The letter hangs under the mark, and the mark is switched off right after, so a new entry
    // shows neither.
    ui::text(pmark.gameObject(), paths::kText, 18, 6).setText("P");
    pmark.gameObject().setActive(false);
    ui::clickToOwner(entry, 128, 172, "robotSelectClick");
}

// An entry of the first pick's lists.
void buildPickEntry(GameObject& entry, int starCount, const char* picture, const char* handler) {
    // Shared by both first-pick lists; registerRoster() supplies what differs. Robots get 4 stars,
    // the picture "robot1" and "robotClick"; pilots get 3 stars, "p1" and "pilotClick". The layout
    // and touch area stay the same for both.
    ui::picture(entry, "bg", "Common", "slot", 176, 220, 2).setType(engine::UISprite::Type::Sliced);
    ui::picture(entry, "image", "Icons", picture, 120, 120, 3, {0, 30, 0});
    ui::stars(entry, starCount, 22, 4, {0, -48, 0});
    ui::text(entry, "des", 20, 4, {0, -80, 0}, 170);
    ui::picture(entry, "select", "Common", "select", 184, 228, 5)
        .setType(engine::UISprite::Type::Sliced);
    ui::setActive(entry, "select", false);
    ui::clickToOwner(entry, 176, 220, handler);
}

// Builds a bar under its own node and wires a HealthBar to it. It takes three depths from `depth`
// up: with 4, the background is at 4, the filled part at 5 and the text at 6, so a caller must
// keep other overlapping widgets off those. The caller gets the component, whose gameObject() is
// the node holding "bg", "Fore" and "text".
HealthBar& gauge(GameObject& parent, const std::string& name, Vec3 at, int width, int height,
                 int depth) {
    auto& o = node(parent, name, at);
    auto& bg = ui::picture(o, "bg", "Common", "bar_bg", width, height, depth);
    bg.setType(engine::UISprite::Type::Sliced);
    auto& fore = ui::picture(o, "Fore", "Common", "bar_green", width, height, depth + 1);
    // The Filled type lets the bar be cut to a fraction of its width without squeezing the
    // picture.
    fore.setType(engine::UISprite::Type::Filled);
    auto& label = ui::text(o, "text", 18, depth + 2, {}, width);
    auto& bar = o.addComponent<HealthBar>();
    bar.Fore = &fore;
    bar.hpText = &label;
    return bar;
}

// The dim backdrop of a panel, taking the touches behind it.
void dimBehind(GameObject& parent) {
    // Depth 0 puts the dim under the panel's own background, which the callers draw at depth 1.
    // The size of 4000 is far beyond the largest panel here, 1260 x 700, so it reaches past the
    // edges of the body.
    auto& dim = ui::picture(parent, "dim", "Common", "dim", 4000, 4000, 0);
    // The picture alone stops no touch; the collider does. It has the same size, so a tap beside
    // the panel ends here and does not reach the buttons below.
    dim.gameObject().addComponent<engine::BoxCollider2D>(engine::Vec2{4000.0f, 4000.0f});
}

// Rows of a caption over a value "num", one row a name and Korean caption, from `top` down.
// A row takes 51 of the 52 or more between rows in the tallest (CJK) face.
void captionRows(GameObject& parent, const char* const (*rows)[2], int count, float top,
                 float step) {
    // Row i lies at top - step * i. The robot screen's 9 rows from 290 in steps of 52 therefore
    // end at 290 - 416 = -126. Each row is a node named after its stat, and the value is the label
    // "num" in it.
    for (int i = 0; i < count; ++i) {
        auto& row = node(parent, rows[i][0], {0, top - step * static_cast<float>(i), 0});
        auto& cap = ui::text(row, "caption", 16, 4, {0, 14, 0}, 300);
        cap.setText(ui::tr(rows[i][1]));
        cap.setColor({0.7f, 0.8f, 1.0f, 1.0f});
        ui::text(row, "num", 20, 4, {0, -12, 0}, 300);
    }
}

// The robot's derived stats of the robot panels.
constexpr const char* kRobotStats[9][2] = {
    {paths::kMoveSpeed.c_str(), "이동속도"},    {paths::kCritical.c_str(), "치명타 확률"},
    {paths::kAttackSpeed.c_str(), "공격 속도"}, {paths::kCriticalPower.c_str(), "치명타 피해"},
    {paths::kPierce.c_str(), "관통력"},         {paths::kRange.c_str(), "공격 범위"},
    {paths::kSkillRange.c_str(), "스킬 범위"},  {paths::kSkillSpeed.c_str(), "스킬 속도"},
    {paths::kSkillDes.c_str(), "스킬"}};

// A pilot's battle items of the pilot panels.
constexpr const char* kPilotItems[7][2] = {{paths::kBombPwr.c_str(), "폭탄 공격력"},
                                           {paths::kBombNum.c_str(), "낙하 폭탄 개수"},
                                           {paths::kBombSpd.c_str(), "폭탄 쿨타임"},
                                           {paths::kShieldDuration.c_str(), "보호막 지속시간"},
                                           {paths::kShieldSpd.c_str(), "보호막 쿨타임"},
                                           {paths::kBoosterDuration.c_str(), "부스터 지속시간"},
                                           {paths::kBoosterSpd.c_str(), "부스터 쿨타임"}};

// The slot of the robot or pilot the shown one goes with: its picture, a hidden "empty"
// picture and a caption.
GameObject& partnerSlot(GameObject& body, const std::string& name, Vec3 at, const char* caption) {
    // The two pictures in the slot share place, size and depth, so they are alternatives: code
    // that shows the "empty" one has to hide the other. Which of the two is right depends on data,
    // so the builder only sets the starting state, and it returns the slot so the caller can make
    // it clickable or leave it for display.
    auto& slot = ui::picture(body, name, "Common", "slot", 100, 100, 3, at);
    slot.setType(engine::UISprite::Type::Sliced);
    ui::picture(slot.gameObject(), paths::kImage, "Common", "empty", 84, 84, 4);
    ui::picture(slot.gameObject(), paths::kEmpty, "Common", "empty", 84, 84, 4)
        .gameObject()
        .setActive(false);
    ui::text(slot.gameObject(), paths::kCaption, 18, 5, {0, -62, 0}).setText(ui::tr(caption));
    return slot.gameObject();
}

// The four part slots "engine", "battery", "cpu", "metal" of a robot; with a `target`, a tap
// on one sends "moduleClick" to it.
void partSlots(GameObject& wears, std::array<engine::Ref<engine::UISprite>, 4>& pictures,
               std::array<engine::SpriteImage, 4>& empties, GameObject* target) {
    // Index i ties together the slot's name, its caption, pictures[i] and empties[i]. Reordering
    // one of these lists without the others would put a part under the wrong caption.
    static constexpr const char* kSlots[4] = {"engine", "battery", "cpu", "metal"};
    static constexpr const char* kSlotNames[4] = {"엔진", "배터리", "CPU", "장갑"};
    for (int i = 0; i < 4; ++i) {
        // The four slots lie at x = -135, -45, 45 and 135, centred on the parent. With a width of
        // 76 in steps of 90 they keep 14 units between them.
        auto& slot = ui::picture(wears, kSlots[i], "Common", "slot", 76, 76, 3,
                                 {-135.0f + 90.0f * static_cast<float>(i), 0, 0});
        slot.setType(engine::UISprite::Type::Sliced);
        auto& pic = ui::picture(slot.gameObject(), paths::kImage, "Common", "empty", 64, 64, 4);
        pictures[i] = &pic;
        // Kept beside the picture so that the screen can put the blank look back after a part's
        // icon has replaced it.
        empties[i] = {"Common", "empty"};
        ui::picture(slot.gameObject(), paths::kFg, "Common", "grade1", 76, 76, 5)
            .setType(engine::UISprite::Type::Sliced);
        ui::text(slot.gameObject(), paths::kLevel, 18, 6, {22, -26, 0});
        ui::text(slot.gameObject(), "kind", 16, 6, {0, -50, 0}).setText(ui::tr(kSlotNames[i]));
        // The own robot screen passes its root here. The other player's view passes nullptr, which
        // leaves the slots without a touch area or handler, so they only show.
        if (target != nullptr) ui::clickable(slot.gameObject(), 76, 76, *target, "moduleClick");
    }
}

// The spare copies of the shown robot or pilot: its picture and a gauge with a tip.
void haveGauge(GameObject& parent, const std::string& sprite, Vec3 at) {
    // Needs 300 units of width for the text under the bar. The picture ends at x = -98 and the bar
    // runs from -80 to 100, so the two do not touch.
    auto& have = node(parent, paths::kHave, at);
    ui::picture(have, paths::kImage, "Icons", sprite, 44, 44, 4, {-120, 0, 0});
    auto& bar = gauge(have, paths::kHp, {10, 0, 0}, 180, 26, 4);
    // gauge() names its background with the literal "bg", and the result of find() is used
    // unchecked, so paths::kBg must stay the same string as that literal.
    bar.gameObject()
        .find(paths::kBg)
        ->addComponent<engine::BoxCollider2D>(engine::Vec2{180.0f, 26.0f});
    // The tip component sits on the same object as the collider, because that is the object a
    // touch reports to.
    bar.gameObject().find(paths::kBg)->addComponent<ShowTip>();
    ui::text(have, paths::kOverText, 20, 4, {0, -32, 0}, 300);
}

// The list of owned robots or pilots at the left of their screen, with its hidden entry.
engine::UIGrid& ownedList(GameObject& body, const std::string& gridName, const char* entryPath,
                          const std::string& entryName) {
    // One column of 260 x 116 cells in a view of 270 x 640, so five entries and part of a sixth
    // are visible before scrolling. List depth 21 is one above the 20 that both screens pass to
    // popupRoot().
    auto& grid =
        ui::scrollList(body, paths::kList, gridName, {-480, -10, 0}, 270, 640, 21, 260, 116, 1);
    // The template entry goes to the grid's parent, not into the grid. Inside the grid it would be
    // one of its children and take a cell of its own.
    ui::entryTemplate(*grid.gameObject().parent(), entryPath, entryName);
    return grid;
}

// The three level-upgrade rows "0_hp", "1_attack", "2_defense" with their buttons.
engine::UIGrid& upgradeRows(GameObject& body, GameObject& root) {
    // Buttons are sent to `root`, where the screen component lives, while the rows themselves hang
    // under `body`; swapping the two arguments would break every upgrade button.
    auto& up = node(body, paths::kUpgrade, {470, 50, 0});
    auto& rows = up.addComponent<engine::UIGrid>();
    rows.arrangement = engine::UIGrid::Arrangement::Vertical;
    // Cells of 150 hold frames of 142, which leaves 8 units between rows. With the centre pivot,
    // three rows come to lie at 150, 0 and -150 around the node, so at 200, 50 and -100 in the
    // body.
    rows.cellHeight = 150.0f;
    rows.cellWidth = 280.0f;
    rows.pivot = engine::Pivot::Center;
    static constexpr const char* kCaptions[3] = {"체력", "공격력", "방어력"};
    for (int i = 0; i < 3; ++i) {
        // No position is given, because the grid places the rows. The names come from kUpgradeRows
        // and the captions from kCaptions by the same index, so both must keep the order health,
        // attack, defense.
        auto& row = node(up, std::string(paths::kUpgradeRows[i]));
        ui::picture(row, paths::kBg, "Common", "frame", 270, 142, 2)
            .setType(engine::UISprite::Type::Sliced);
        auto& cap = ui::text(row, paths::kCaption, 20, 4, {-80, 52, 0}, 100);
        cap.setText(ui::tr(kCaptions[i]));
        ui::text(row, paths::kLevel, 20, 4, {80, 52, 0}, 100);
        ui::text(row, paths::kDes, 20, 4, {0, 22, 0}, 256);
        ui::text(row, paths::kRate, 18, 4, {0, -6, 0}, 256);
        gauge(row, paths::kHp, {0, -30, 0}, 240, 12, 3);
        // The three buttons have the same name and the same handler. What tells them apart in
        // upClick is the row they hang under, so the button must stay a direct part of its row.
        auto& btn =
            ui::button(row, paths::kUp, "btn_green", 170, 44, 3, {0, -58, 0}, root, "upClick");
        ui::picture(btn, paths::kItem, "Icons", "i_gold", 32, 32, 5, {-56, 0, 0});
        ui::text(btn, paths::kNum, 22, 5, {16, 0, 0}, 110);
    }
    return rows;
}

// Builds the own-robot screen. The component is added to `root` before the layout, so each part
// can be stored in its field as soon as it is made, and the buttons can name `root` as their
// target. Fields left unset here would stay empty references in the component.
void buildRobotScreen(GameObject& root) {
    auto& body = popupRoot(root, 20, 1260, 700);
    auto& screen = root.addComponent<RobotUpgradePopup>();
    ui::closable(root, body, {598, 318, 0}, true);

    // The list of owned robots.
    screen.robotgrid = &ownedList(body, "robotgrid", kRobotEntry, "robot");

    // The selected robot.
    auto& robot = node(body, "robot", {-170, 0, 0});
    screen.robotT = &robot;
    ui::text(robot, "name", 34, 4, {0, 296, 0}, 320);
    ui::text(robot, "totalstat", 24, 4, {0, 254, 0}, 320);
    ui::stars(robot, 6, 24, 4, {0, 220, 0});
    ui::text(robot, "job", 22, 4, {0, 186, 0}, 320);
    ui::model(robot, "skeleton", "robot", {0, -110, 0}, 1.6f, 5);
    haveGauge(robot, "robot1", {0, -150, 0});

    // The riding pilot.
    auto& pilot = partnerSlot(body, "pilot", {-40, 130, 0}, "파일럿");
    screen.pilotT = &pilot;
    // The partner slot doubles as a button: a tap on the riding pilot opens the way to change it,
    // so this screen needs no separate button for that.
    ui::clickable(pilot, 100, 100, root, "changePilot");

    // Part slots: engine, battery, cpu, metal.
    partSlots(node(body, paths::kWears, {-170, -262, 0}), screen.Wears, screen.emptyImages, &root);

    // Derived stats.
    auto& des = node(body, "des", {170, 0, 0});
    screen.desT = &des;
    captionRows(des, kRobotStats, 9, 290.0f, 52.0f);

    // Level-upgrade rows.
    auto& rows = upgradeRows(body, root);
    // Both fields refer to one node: upgradeT is the object, for finding rows by name, and
    // upgradegrid is the grid component on it, for laying them out.
    screen.upgradeT = &rows.gameObject();
    screen.upgradegrid = &rows;

    ui::button(body, "overBtn", "btn_green", 130, 64, 3, {75, -282, 0}, root, "CharOverClick",
               "초월");
    ui::button(body, "saleBtn", "btn_red", 130, 64, 3, {220, -282, 0}, root, "saleBtnClick",
               "판매");
    auto& teamBtn = ui::button(body, paths::kTeamBtn, "btn_blue", 150, 64, 3, {380, -282, 0}, root,
                               "teamBtnClick", "팀 편성");
    // button() returns only the button object, so its caption label is looked up by name and kept.
    // This lets the screen change the words on the team button without searching again.
    screen.teamBtnText = teamBtn.find(paths::kText)->getComponent<engine::UILabel>();
    auto& inven = ui::button(body, "inventoryBtn", "btn_yellow", 150, 64, 3, {540, -282, 0}, root,
                             "moduleBtnClick", "부품");
    auto& mark = ui::picture(inven, "newBox", "Common", "new", 32, 32, 6, {56, 20, 0});
    screen.newBox = &mark.gameObject();
    // The mark starts hidden. It is a child of the inventory button, so it moves and hides with
    // it, and newBox is the reference for switching it on.
    mark.gameObject().setActive(false);

    // Pilot choice.
    auto& choice = node(body, "pilotselect");
    // The choice is a panel of its own at depth 30, above the body at 20 and the robot list at 21.
    // Its widgets start again from depth 0 inside it, so even its dim lies over the whole screen,
    // and its scroll list needs 31 to lie above it.
    choice.addComponent<engine::UIPanel>().setDepth(30);
    dimBehind(choice);
    ui::picture(choice, "bg", "Common", "popup_bg", 760, 440, 1)
        .setType(engine::UISprite::Type::Sliced);
    ui::text(choice, "title", 30, 3, {0, 180, 0}).setText(ui::tr("파일럿 선택"));
    ui::button(choice, "CloseBtn", "btn_close", 64, 64, 4, {350, 190, 0}, root, "closePilotSelect");
    auto& pgrid =
        ui::scrollList(choice, "list", "pilotSelectgrid", {0, -30, 0}, 700, 320, 31, 136, 160, 5);
    screen.pilotSelectgrid = &pgrid;
    ui::entryTemplate(*pgrid.gameObject().parent(), kPilotChoice, "pilot");
    // Switched off once it is built, so the screen opens on its list and the choice appears only
    // when something activates pilotselectPopup.
    choice.setActive(false);
    screen.pilotselectPopup = &choice;
}

// Builds the pilot screen with the same list, gauge and upgrade rows as the robot screen, but with
// a team buff and battle items in place of derived stats, and no part slots. Its handler names are
// the public methods of PilotPopup, so a method renamed there has to be renamed here.
void buildPilotScreen(GameObject& root) {
    auto& body = popupRoot(root, 20, 1260, 700);
    auto& screen = root.addComponent<PilotPopup>();
    ui::closable(root, body, {598, 318, 0}, true);

    screen.pilotgrid = &ownedList(body, paths::kPilotGrid, kPilotEntry, paths::kPilot);

    // The selected pilot.
    auto& pilot = node(body, paths::kPilot, {-170, 0, 0});
    screen.pilotT = &pilot;
    // The name label sits one level deeper than on the robot screen, under its own title node, so
    // code that looks it up has to go through that node first.
    ui::text(node(pilot, paths::kTitle, {0, 296, 0}), paths::kName, 34, 4, {}, 320);
    ui::stars(pilot, 6, 24, 4, {0, 250, 0});
    // The skeleton is kept in a field because the figure changes with the selected pilot, while
    // this node is built only once, with "pilot" as its starting skeleton.
    screen.pilotSkeleton = &ui::model(pilot, paths::kSkeleton, "pilot", {0, -90, 0}, 1.6f, 5);
    haveGauge(pilot, "p1", {0, -170, 0});

    // The robot it rides.
    auto& robot = partnerSlot(body, paths::kRobot, {-40, 170, 0}, "탑승 로봇");
    screen.robotT = &robot;
    // The slot and the ride button below send the same "changeRobot", so the handler cannot rely
    // on which of the two objects it was given.
    ui::clickable(robot, 100, 100, root, "changeRobot");

    // Team buff and battle items.
    auto& des = node(body, paths::kDes, {170, 0, 0});
    screen.desT = &des;
    static constexpr const char* kBuffRow[1][2] = {{paths::kBuff.c_str(), "팀 버프"}};
    // The buff is laid out as a table of one row, so it looks like the items under it. It lies at
    // 290 and the seven items start at 230, one step of 60 lower, so the eight rows read as one
    // even column that ends at 230 - 360 = -130.
    captionRows(des, kBuffRow, 1, 290.0f, 60.0f);
    captionRows(des, kPilotItems, 7, 230.0f, 60.0f);

    auto& rows = upgradeRows(body, root);
    screen.upgradeT = &rows.gameObject();
    screen.upgradegrid = &rows;

    ui::button(body, paths::kOverBtn, "btn_green", 130, 64, 3, {75, -282, 0}, root, "CharOverClick",
               "초월");
    ui::button(body, paths::kSaleBtn, "btn_red", 130, 64, 3, {220, -282, 0}, root, "saleBtnClick",
               "해고");
    ui::button(body, paths::kRideBtn, "btn_blue", 150, 64, 3, {380, -282, 0}, root, "changeRobot",
               "탑승");

    // The robot choice.
    auto& choice = node(body, paths::kRobotSelect);
    // Same layering as the pilot choice of the robot screen: panel 30 over the body, and the list
    // inside it at 31.
    choice.addComponent<engine::UIPanel>().setDepth(30);
    dimBehind(choice);
    // The window's content hangs under a child node while the dim stays on the panel itself, so
    // the window can be moved or scaled without the backdrop following.
    auto& cbody = node(choice, paths::kChild);
    ui::picture(cbody, paths::kBg, "Common", "popup_bg", 760, 460, 1)
        .setType(engine::UISprite::Type::Sliced);
    ui::text(cbody, paths::kTitle, 30, 3, {0, 190, 0}).setText(ui::tr("로봇 선택"));
    ui::button(cbody, paths::kCloseBtn, "btn_close", 64, 64, 4, {350, 200, 0}, root,
               "closeCharList");
    auto& list = node(cbody, paths::kCharList, {0, -30, 0});
    // PilotPopup has no field for this grid. It is reached from CharListPopup through the names on
    // the way down: child, character list, scroll, grid. Renaming or regrouping one of these nodes
    // cuts that path.
    auto& rgrid = ui::scrollList(list, paths::kScroll, paths::kGrid, {}, 700, 340, 31, 136, 180, 5);
    ui::entryTemplate(*rgrid.gameObject().parent(), kRobotChoice, paths::kRobot);
    choice.setActive(false);
    screen.CharListPopup = &choice;
}

// Builds the team screen with its five places side by side. No field of TeamPopup is set here, so
// the node names are what ties the component to the layout.
void buildTeamScreen(GameObject& root) {
    auto& body = popupRoot(root, 18, 1140, 600);
    auto& screen = root.addComponent<TeamPopup>();
    (void)screen;
    ui::closable(root, body, {540, 268, 0}, true);
    ui::text(body, "title", 34, 3, {0, 258, 0}).setText(ui::tr("팀 편성"));
    ui::text(body, "totalstat", 26, 3, {0, 212, 0}, 800);
    auto& list = node(body, paths::kCharList, {0, -10, 0});
    // Places count from 1, both in their node names and in the number shown on them. Their x runs
    // -420, -210, 0, 210, 420, and slots 196 wide leave 14 units between neighbours.
    for (int i = 1; i <= 5; ++i) {
        auto& slot = ui::picture(list, paths::teamPlace(i), "Common", "slot", 196, 320, 2,
                                 {-420.0f + 210.0f * static_cast<float>(i - 1), 0, 0});
        slot.setType(engine::UISprite::Type::Sliced);
        // The figure is put together by hand at a scale of 1.3, smaller than the 1.6 of the detail
        // screens, to fit a slot 320 high. Its renderer depth of 5 draws it over the slot picture
        // and the labels at 4.
        auto& fig = node(slot.gameObject(), paths::kSkeleton, {0, -110, 0});
        fig.addComponent<engine::SkeletonAnimation>("robot");
        fig.addComponent<UiModelRenderer>().setDepth(5);
        fig.transform().setLocalScale(1.3f);
        ui::text(slot.gameObject(), "job", 20, 4, {0, -136, 0}, 180);
        ui::stars(slot.gameObject(), 6, 22, 4, {0, 130, 0});
        // The "+" marks a free place. It exists in each slot along with the figure, so filling or
        // clearing a place means switching between the two, not creating nodes.
        auto& empty = ui::text(slot.gameObject(), "text", 72, 4);
        empty.setText("+");
        empty.setColor({0.6f, 0.7f, 0.8f, 1.0f});
        ui::text(slot.gameObject(), "number", 20, 4, {-76, 140, 0}).setText(std::to_string(i));
        // All five places send "TeamCharClick" to the screen, and only the name of the tapped slot
        // says which place was meant.
        ui::clickable(slot.gameObject(), 196, 320, root, "TeamCharClick");
    }
    ui::button(body, "removeBtn", "btn_red", 220, 64, 3, {0, -250, 0}, root, "removeTeam",
               "팀 초기화");
}

// Builds the first choice of a robot and a pilot. closable() is not used, so there is no close
// button and UIPopup is added directly; the confirm button is the one button on the screen.
void buildFirstPick(GameObject& root) {
    auto& body = popupRoot(root, 40, 1240, 680);
    auto& screen = root.addComponent<RobotSelectPopup>();
    root.addComponent<UIPopup>().objectdestoy = true;
    ui::text(body, "title", 32, 3, {0, 300, 0}).setText(ui::tr("첫 로봇과 파일럿을 선택하세요"));
    ui::text(body, "robotTitle", 26, 3, {-300, 250, 0}).setText(ui::tr("로봇"));
    ui::text(body, "pilotTitle", 26, 3, {300, 250, 0}).setText(ui::tr("파일럿"));
    // Builds one of the two lists, which differ in names, entry and x. The return type has to be
    // spelled out: a deduced one would drop the reference and return the grid by value, and the
    // fields below need the address of the real component. Three columns of 186 take 558 of the
    // 560 units of width.
    auto build = [&](const std::string& listName, const std::string& gridName,
                     const std::string& entryName, const char* entryPath,
                     float x) -> engine::UIGrid& {
        auto& grid =
            ui::scrollList(body, listName, gridName, {x, -10, 0}, 560, 460, 41, 186, 230, 3);
        ui::entryTemplate(*grid.gameObject().parent(), entryPath, entryName);
        return grid;
    };
    screen.robotgrid = &build("robots", "robotgrid", "robot", kPickRobot, -300);
    screen.pilotgrid = &build("pilots", "pilotgrid", "pilot", kPickPilot, 300);
    ui::button(body, "OkBtn", "btn_blue", 240, 68, 3, {0, -290, 0}, root, "OkBtnClick", "확인");
}

// An entry of the collection book: picture, lock, stars and name; it reacts to no tap.
void buildBookEntry(GameObject& entry) {
    ui::picture(entry, paths::kBg, "Common", "slot", 136, 176, 2)
        .setType(engine::UISprite::Type::Sliced);
    ui::picture(entry, paths::kImage, "Icons", "robot1", 96, 96, 3, {0, 26, 0});
    // The lock is a dim square exactly over the picture, with the icon as its child, so one switch
    // removes both. It starts visible, which makes an entry look locked until it is filled. The
    // stars and the name lie below the square and stay readable.
    auto& lock = ui::picture(entry, paths::kLock, "Common", "dim", 96, 96, 5, {0, 26, 0});
    ui::picture(lock.gameObject(), paths::kIcon, "Common", "lock", 44, 44, 6);
    ui::stars(entry, 6, 18, 4, {0, -38, 0});
    ui::text(entry, paths::kDes, 18, 4, {0, -66, 0}, 128);
}

// Builds the collection book with robots and pilots side by side. Both lists use the same entry
// template and give it a different name. The view widths follow from the columns: 5 x 146 = 730 in
// 740 for robots, 3 x 146 = 438 in 440 for pilots.
void buildBook(GameObject& root) {
    auto& body = popupRoot(root, 40, 1240, 680);
    auto& screen = root.addComponent<DogamPopup>();
    ui::closable(root, body, {588, 308, 0}, true);
    ui::text(body, paths::kTitle, 34, 3, {0, 300, 0}).setText(ui::tr("도감"));
    ui::text(body, paths::kRobotTitle, 26, 3, {-215, 254, 0}).setText(ui::tr("로봇"));
    ui::text(body, paths::kPilotTitle, 26, 3, {405, 254, 0}).setText(ui::tr("파일럿"));
    auto& robots = ui::scrollList(body, paths::kRobots, paths::kRobotSelectGrid, {-215, -40, 0},
                                  740, 560, 41, 146, 184, 5);
    ui::entryTemplate(*robots.gameObject().parent(), kBookEntry, paths::kRobot);
    auto& pilots = ui::scrollList(body, paths::kPilots, paths::kPilotSelectGrid, {405, -40, 0}, 440,
                                  560, 41, 146, 184, 3);
    ui::entryTemplate(*pilots.gameObject().parent(), kBookEntry, paths::kPilot);
    screen.robotSelectgrid = &robots;
    screen.pilotSelectgrid = &pilots;
}

// Entries of the other player's lists.
void buildOtherRobot(GameObject& entry) {
    ui::picture(entry, paths::kBg, "Common", "slot", 180, 150, 2)
        .setType(engine::UISprite::Type::Sliced);
    ui::picture(entry, paths::kImage, "Icons", "robot1", 96, 96, 3, {0, 16, 0});
    ui::stars(entry, 6, 20, 4, {0, -52, 0});
    auto& pmark =
        ui::picture(entry, paths::kPilotMark, "Common", "btn_round", 30, 30, 5, {70, 54, 0});
    ui::text(pmark.gameObject(), paths::kText, 18, 6).setText("P");
    pmark.gameObject().setActive(false);
    // The handler has the same name as in the own-robot list. Which component receives it depends
    // on the screen the entry is in, so the two do not clash.
    ui::clickToOwner(entry, 180, 150, "robotClick");
}

// The plainest entry: it has no riding mark and no selection frame, since a tap opens a detail
// panel instead of marking the entry.
void buildOtherPilot(GameObject& entry) {
    ui::picture(entry, paths::kBg, "Common", "slot", 128, 140, 2)
        .setType(engine::UISprite::Type::Sliced);
    ui::picture(entry, paths::kImage, "Icons", "p1", 84, 84, 3, {0, 14, 0});
    ui::stars(entry, 6, 18, 4, {0, -48, 0});
    ui::clickToOwner(entry, 128, 140, "pilotClick");
}

// Level rows that only show: "des", the gauge "hp" and "level".
engine::UIGrid& viewRows(GameObject& parent, Vec3 at) {
    // Uses the same node and row names as upgradeRows(), but has no rate label and no button.
    // Without the button the frames are 110 high, so cells of 120 are enough and the rows lie at
    // 120, 0 and -120 around `at`.
    auto& up = node(parent, paths::kUpgrade, at);
    auto& rows = up.addComponent<engine::UIGrid>();
    rows.arrangement = engine::UIGrid::Arrangement::Vertical;
    rows.cellHeight = 120.0f;
    rows.cellWidth = 280.0f;
    rows.pivot = engine::Pivot::Center;
    static constexpr const char* kCaptions[3] = {"체력", "공격력", "방어력"};
    for (int i = 0; i < 3; ++i) {
        auto& row = node(up, std::string(paths::kUpgradeRows[i]));
        ui::picture(row, paths::kBg, "Common", "frame", 270, 110, 2)
            .setType(engine::UISprite::Type::Sliced);
        ui::text(row, paths::kCaption, 20, 4, {-80, 34, 0}, 100).setText(ui::tr(kCaptions[i]));
        ui::text(row, paths::kLevel, 20, 4, {80, 34, 0}, 100);
        ui::text(row, paths::kDes, 22, 4, {0, 0, 0}, 256);
        gauge(row, paths::kHp, {0, -30, 0}, 240, 12, 3);
    }
    return rows;
}

// A detail overlay of the other player's view: dim, body and close button.
GameObject& detailPanel(GameObject& root, const std::string& name, const std::string& handler) {
    // Returns the inner body for the caller to fill, not the panel. The object to show or hide is
    // the body's parent, which also carries the dim. Depth 70 lies above the view at 60 and its
    // lists at 61, and the panel starts hidden.
    auto& panel = node(root, name);
    panel.addComponent<engine::UIPanel>().setDepth(70);
    dimBehind(panel);
    auto& body = node(panel, paths::kChild);
    ui::picture(body, paths::kBg, "Common", "popup_bg", 1200, 640, 1)
        .setType(engine::UISprite::Type::Sliced);
    ui::button(body, paths::kCloseBtn, "btn_close", 64, 64, 8, {540, 262, 0}, root, handler);
    panel.setActive(false);
    return body;
}

// Builds the view of another player's robots and pilots: two lists, and over them one detail panel
// for each kind. The panels reuse the helpers of the own screens but get no upgrade, sale or
// change buttons.
void buildOtherView(GameObject& root) {
    auto& body = popupRoot(root, 60, 1240, 680);
    auto& screen = root.addComponent<UserCharPopup>();
    ui::closable(root, body, {588, 308, 0}, true);
    screen.NameText = &ui::text(body, paths::kName, 32, 3, {-380, 290, 0}, 420);
    screen.timetext = &ui::text(body, paths::kTime, 22, 3, {-380, 250, 0}, 420);
    screen.totalstat = &ui::text(body, paths::kTotalStat, 28, 3, {300, 280, 0}, 500);
    ui::text(body, paths::kRobotTitle, 24, 3, {0, 206, 0}).setText(ui::tr("로봇"));
    auto& robots = ui::scrollList(body, paths::kRobots, paths::kRobotGrid, {0, 106, 0}, 960, 170,
                                  61, 192, 160, 5);
    ui::entryTemplate(*robots.gameObject().parent(), kOtherRobot, paths::kRobot);
    screen.robotgrid = &robots;
    ui::text(body, paths::kPilotTitle, 24, 3, {0, -6, 0}).setText(ui::tr("파일럿"));
    auto& pilots = ui::scrollList(body, paths::kPilots, paths::kPilotGrid, {0, -172, 0}, 1120, 300,
                                  61, 140, 150, 8);
    ui::entryTemplate(*pilots.gameObject().parent(), kOtherPilot, paths::kPilot);
    screen.pilotgrid = &pilots;
    // Cleared first so that the list holds exactly the six grade pictures. Grade g is at index g -
    // 1, so "grade1" is entry 0.
    screen.classImages.clear();
    for (int g = 1; g <= 6; ++g)
        screen.classImages.push_back({"Common", "grade" + std::to_string(g)});

    // The robot panel.
    auto& rbody = detailPanel(root, paths::kRobotDetail, "closeRobotDetail");
    // The parent of the body is the whole overlay. Storing the body itself would leave the dim,
    // with its touch-blocking collider, in place when the panel is hidden.
    screen.RobotDetail = rbody.parent();
    auto& robot = node(rbody, paths::kRobot, {-370, 0, 0});
    screen.robotT = &robot;
    ui::text(robot, paths::kName, 34, 4, {0, 270, 0}, 320);
    ui::stars(robot, 6, 24, 4, {0, 228, 0});
    ui::text(robot, paths::kJob, 22, 4, {0, 194, 0}, 320);
    ui::model(robot, paths::kSkeleton, "robot", {0, -100, 0}, 1.6f, 5);
    // Spare copies appear here as plain text beside the picture, with no gauge or tip, so code
    // written for haveGauge()'s nodes does not fit this one.
    auto& have = node(robot, paths::kHave, {0, -140, 0});
    ui::picture(have, paths::kImage, "Icons", "robot1", 44, 44, 4, {-60, 0, 0});
    ui::text(have, paths::kOverText, 22, 4, {30, 0, 0}, 160);
    screen.pilotT = &partnerSlot(rbody, paths::kPilot, {-200, 150, 0}, "파일럿");
    partSlots(node(rbody, paths::kWears, {-370, -240, 0}), screen.Wears, screen.emptyImages,
              nullptr);
    auto& des = node(rbody, paths::kDes, {40, 0, 0});
    screen.desT = &des;
    captionRows(des, kRobotStats, 9, 260.0f, 60.0f);
    screen.upgradegrid = &viewRows(rbody, {420, 0, 0});

    // The pilot panel.
    auto& pbody = detailPanel(root, paths::kPilotDetail, "closePilotDetail");
    screen.PilotDetail = pbody.parent();
    auto& p2 = node(pbody, paths::kPilot, {-370, 0, 0});
    // The fields ending in 2 belong to the pilot panel. pilotT without the 2 is the partner slot
    // on the robot panel, so mixing them up would write to the wrong overlay.
    screen.pilotT2 = &p2;
    ui::text(node(p2, paths::kTitle, {0, 270, 0}), paths::kName, 34, 4, {}, 320);
    ui::stars(p2, 6, 24, 4, {0, 228, 0});
    screen.pilotSkeleton = &ui::model(p2, paths::kSkeleton, "pilot", {0, -80, 0}, 1.6f, 5);
    auto& phave = node(p2, paths::kHave, {0, -170, 0});
    ui::picture(phave, paths::kImage, "Icons", "p1", 44, 44, 4, {-60, 0, 0});
    ui::text(phave, paths::kOverText, 22, 4, {30, 0, 0}, 160);
    auto& pdes = node(pbody, paths::kDes, {40, 0, 0});
    screen.desT2 = &pdes;
    // Seven rows in steps of 70 run from 240 down to -180. The nine rows of the robot panel need
    // the tighter step of 60 and run from 260 to -220.
    captionRows(pdes, kPilotItems, 7, 240.0f, 70.0f);
    screen.upgradegrid2 = &viewRows(pbody, {420, 0, 0});
}

// The transcendence confirmation: text, price with the ruby picture, yes and no.
void buildOverPopup(GameObject& root) {
    auto& body = popupRoot(root, 60, 700, 420);
    auto& popup = ui::closable(root, body, {318, 178, 0}, true);
    ui::text(body, "title", 32, 3, {0, 160, 0}).setText(ui::tr("초월"));
    auto& text = ui::text(body, "text", 24, 3, {0, 50, 0});
    // The text shrinks to stay inside its box of 620 x 150. The box ends at y = -25 and the ruby
    // picture starts at -40, so a long message cannot run into the price.
    text.setOverflow(engine::UILabel::Overflow::ShrinkContent);
    text.setSize(620, 150);
    auto& ruby = node(body, "ruby", {0, -60, 0});
    ui::picture(ruby, "image", "Icons", "i_ruby", 40, 40, 3, {-40, 0, 0});
    ui::text(ruby, "num", 28, 3, {20, 0, 0}, 120);
    auto& yes = ui::picture(body, "yesButton", "Common", "btn_blue", 200, 68, 3, {-120, -150, 0});
    yes.setType(engine::UISprite::Type::Sliced);
    // The answer buttons are made by hand because they have no fixed handler name. Without this
    // collider the listener attached below would get no clicks.
    yes.gameObject().addComponent<engine::BoxCollider2D>(engine::Vec2{200.0f, 68.0f});
    ui::text(yes.gameObject(), "text", 26, 4, {}, 180).setText(ui::tr("예"));
    auto& no = ui::picture(body, "noButton", "Common", "btn_gray", 200, 68, 3, {120, -150, 0});
    no.setType(engine::UISprite::Type::Sliced);
    no.gameObject().addComponent<engine::BoxCollider2D>(engine::Vec2{200.0f, 68.0f});
    ui::text(no.gameObject(), "text", 26, 4, {}, 180).setText(ui::tr("아니오"));
    // The listeners are handed to the popup, so whoever opens the confirmation attaches the
    // actions for yes and no. That way one template serves each question with its own text and
    // price.
    popup.yesButton = &engine::UIEventListener::get(yes.gameObject());
    popup.noButton = &engine::UIEventListener::get(no.gameObject());
}

// The robot figure of each robot key, unless the battle registered its own.
void buildFigure(GameObject& root) {
    root.addComponent<engine::SkeletonAnimation>("robot");
}

}  // namespace

// Fills the template registry; the builders themselves run later, when a template is used. Every
// entry path named by a screen above is registered here as well, so the order of the add() calls
// among themselves does not matter.
void registerRoster() {
    engine::Templates::add(kRobotEntry, buildRobotEntry);
    engine::Templates::add(kPilotChoice, buildPilotChoice);
    engine::Templates::add(kPilotEntry, buildPilotEntry);
    engine::Templates::add(kRobotChoice, buildRobotChoice);
    // Builders are registered with the entry as their one argument, so the lambda supplies the
    // star count, picture and handler that buildPickEntry() also needs.
    engine::Templates::add(kPickRobot,
                           [](GameObject& e) { buildPickEntry(e, 4, "robot1", "robotClick"); });
    engine::Templates::add(kPickPilot,
                           [](GameObject& e) { buildPickEntry(e, 3, "p1", "pilotClick"); });
    engine::Templates::add(RobotUpgradePopup::kTemplate, buildRobotScreen);
    engine::Templates::add(PilotPopup::kTemplate, buildPilotScreen);
    engine::Templates::add(TeamPopup::kTemplate, buildTeamScreen);
    engine::Templates::add(RobotSelectPopup::kTemplate, buildFirstPick);
    engine::Templates::add(over_popup::kTemplate, buildOverPopup);
    engine::Templates::add(kBookEntry, buildBookEntry);
    engine::Templates::add(DogamPopup::kTemplate, buildBook);
    engine::Templates::add(kOtherRobot, buildOtherRobot);
    engine::Templates::add(kOtherPilot, buildOtherPilot);
    engine::Templates::add(UserCharPopup::kTemplate, buildOtherView);
    for (int k = 1; k <= kRobotTypes; ++k) {
        const std::string path = "Prefabs/char/char" + std::to_string(k);
        // has() sees only what is registered by now, so a figure from the battle is kept only if
        // it was added before this call. The other keys get the plain "robot" skeleton.
        if (!engine::Templates::has(path)) engine::Templates::add(path, buildFigure);
    }
}
