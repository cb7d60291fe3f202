// The artefact screen's template: the list of artefacts with their upgrade buttons, the single
// and ten-draw buttons, and the panels of one drawn artefact and of the ten-draw.
#include <string>

#include "engine/physics/collider.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/sprite.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/scenes/screen_ui.h"
#include "game/summon/summon_layout.h"
#include "game/summon/summon_paths.h"
#include "game/summon/treasure_popup.h"

using engine::GameObject;
using engine::Vec3;
namespace ui = screen_ui;
using namespace summon_layout;
namespace paths = treasure_paths;

namespace {

// A ruby price look "image" (the picture and its number "num") on a button.
void priceLook(GameObject& button, const std::string& price, int depth) {
    // The number is a child of the picture, so hiding "image" hides the whole price look, and its
    // x of 76 counts from the picture: -46 + 76 = 30 on the button. TreasurePopup::price reads the
    // amount to charge back from this label.
    auto& look = ui::picture(button, paths::kImage, "Icons", "i_ruby", 36, 36, depth, {-46, 0, 0});
    ui::text(look.gameObject(), paths::kNum, 26, depth + 1, {76, 0, 0}, 110).setText(price);
}

// Fills the model entry that the list copies for each artefact. The texts left empty here are set
// by TreasurePopup::showEntry, which finds them by these paths.
void buildEntry(GameObject& entry) {
    ui::picture(entry, paths::kBg, "Common", "slot", 392, 150, 2)
        .setType(engine::UISprite::Type::Sliced);
    ui::picture(entry, paths::kImage, "Icons", "treasure_1", 96, 96, 3, {-136, 10, 0});
    leftText(entry, paths::kTitle, 22, 4, {-76, 48, 0}, 220);
    leftText(entry, paths::kLv, 20, 4, {-76, 18, 0}, 110);
    leftText(entry, paths::kRate, 18, 4, {20, 18, 0}, 170);
    leftText(entry, paths::kDes, 17, 4, {-76, -16, 0}, 268);
    auto& up =
        ui::picture(entry, paths::kUpgradeBtn, "Common", "btn_blue", 150, 44, 4, {110, -50, 0});
    up.setType(engine::UISprite::Type::Sliced);
    ui::clickToOwner(up.gameObject(), 150, 44, "upClick");
    ui::text(up.gameObject(), paths::kText, 20, 5, {-30, 0, 0}, 80).setText(ui::tr("강화"));
    ui::text(up.gameObject(), paths::kHave, 20, 5, {40, 0, 0}, 70);
}

}  // namespace

// Builds the nodes and hands the ones the controller needs to TreasurePopup's fields; the rest are
// found by path at run time. Pictures and texts set here are placeholders wherever the controller
// fills them later.
void buildArtefactScreen(GameObject& root) {
    auto& body = popupRoot(root, 20, 1260, 700);
    auto& screen = root.addComponent<TreasurePopup>();
    closable(root, body, {598, 318, 0}, true);
    ui::text(body, paths::kTitle, 34, 4, {-420, 310, 0}, 300).setText(ui::tr("오파츠"));
    ui::text(body, paths::kDes, 20, 4, {0, 300, 0}, 620);

    // Three columns of 400 fill the view's width of 1200; the 392 by 150 entry leaves a gap of 8
    // between neighbours.
    auto& grid =
        ui::scrollList(body, paths::kList, paths::kGrid, {0, 20, 0}, 1200, 500, 21, 400, 158, 3);
    screen.grid = &grid;
    // The model sits beside the grid, not in it, because a refresh destroys all the grid's
    // children. It stays inactive and its copies are switched on.
    auto& entry = node(*grid.gameObject().parent(), paths::kItem);
    buildEntry(entry);
    entry.setActive(false);
    screen.item = &entry;

    auto& drawnum = ui::text(body, paths::kDrawNum, 24, 4, {-400, -290, 0}, 300);
    screen.drawnum = &drawnum;
    auto& single = ui::button(body, paths::kDrawBtn, "btn_blue", 240, 76, 4, {120, -290, 0}, root,
                              "drawClick");
    ui::text(single, paths::kText, 22, 5, {0, 52, 0}, 240).setText(ui::tr("1회 소환"));
    // The free text and the price look share the button; RefreshTreasurePopUp shows one and hides
    // the other by the tickets held.
    auto& free = ui::text(single, paths::kFree, 26, 5, {}, 220);
    free.setText(ui::tr("무료 소환"));
    priceLook(single, "100", 5);
    screen.drawBtn = &single;
    auto& ten = ui::button(body, paths::kDraw10Btn, "btn_green", 240, 76, 4, {420, -290, 0}, root,
                           "drawClick");
    ui::text(ten, paths::kText, 22, 5, {0, 52, 0}, 240).setText(ui::tr("10회 소환"));
    priceLook(ten, "900", 5);
    screen.draw10Btn = &ten;

    // One drawn artefact.
    auto& one = subPopup(body, paths::kDrawPopup, 40, 640, 560);
    GameObject& oneBody = *one.find(paths::kChild);
    ui::picture(oneBody, paths::kRay, "Common", "select", 230, 230, 2, {0, 110, 0});
    auto& itemNode = node(oneBody, paths::kItem, {0, 110, 0});
    ui::picture(itemNode, paths::kImage, "Icons", "treasure_1", 150, 150, 3);
    ui::text(oneBody, paths::kItemTitle, 32, 4, {0, -36, 0}, 560);
    ui::text(oneBody, paths::kDes, 22, 4, {0, -82, 0}, 580);
    // It bears the same name as the screen's single-draw button, by which drawClick tells a single
    // draw from a ten-draw.
    auto& again = ui::button(oneBody, paths::kDrawBtn, "btn_blue", 240, 76, 4, {0, -210, 0}, root,
                             "drawClick");
    ui::text(again, paths::kDrawNum, 20, 5, {0, 52, 0}, 300);
    // For display: the charge is read from the screen's own draw button, so the two prices have to
    // agree.
    priceLook(again, "100", 6);
    screen.drawPopup = &one;

    // The ten-draw.
    auto& tenPanel = subPopup(body, paths::kDraw10Popup, 40, 1160, 640);
    GameObject& tenBody = *tenPanel.find(paths::kChild);
    ui::text(tenBody, paths::kTitle, 30, 5, {0, 280, 0}, 400).setText(ui::tr("10회 소환"));
    // Five columns of 212 make 1060, and two rows of 220 make 440 of the 460 high view, so ten
    // cells fit without scrolling.
    auto& tenGrid = ui::scrollList(tenBody, paths::kScroll, paths::kGrid, {0, 20, 0}, 1060, 460, 42,
                                   212, 220, 5);
    auto& cell = node(*tenGrid.gameObject().parent(), paths::kItem);
    cell.setActive(false);
    ui::picture(cell, paths::kBg, "Common", "slot", 196, 206, 2)
        .setType(engine::UISprite::Type::Sliced);
    ui::picture(cell, paths::kImage, "Icons", "treasure_1", 112, 114, 4, {0, 20, 0});
    ui::text(cell, paths::kItemTitle, 20, 5, {0, -74, 0}, 190);
    // Depth 6 puts the effect above the picture (4) and the title (5), covering the moment they
    // appear. It plays once; OpenRelics hides it afterwards.
    auto& effect = model(cell, paths::kSkeletonEffect, "effect", {0, 20, 0}, 0.7f, 6);
    effect.startingAnimation = "equipment_upgrade";
    effect.loop = false;
    // A handler of its own lets a press during the reveal be answered with a message.
    auto& tenAgain = ui::button(tenBody, paths::kAgainBtn, "btn_green", 240, 76, 5, {0, -262, 0},
                                root, "draw10Again");
    ui::text(tenAgain, paths::kText, 22, 6, {0, 52, 0}, 240).setText(ui::tr("10회 소환"));
    priceLook(tenAgain, "900", 6);
    screen.draw10Popup = &tenPanel;
}
