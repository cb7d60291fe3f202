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
#include "game/summon/treasure_popup.h"

using engine::GameObject;
using engine::Vec3;
namespace ui = screen_ui;
using namespace summon_layout;

namespace {

// A ruby price look "image" (the picture and its number "num") on a button.
void priceLook(GameObject& button, const std::string& price, int depth) {
    auto& look = ui::picture(button, "image", "Icons", "i_ruby", 36, 36, depth, {-46, 0, 0});
    ui::text(look.gameObject(), "num", 26, depth + 1, {76, 0, 0}, 110).setText(price);
}

void buildEntry(GameObject& entry) {
    ui::picture(entry, "bg", "Common", "slot", 392, 150, 2).setType(engine::UISprite::Type::Sliced);
    ui::picture(entry, "image", "Icons", "treasure_1", 96, 96, 3, {-136, 10, 0});
    leftText(entry, "title", 22, 4, {-76, 48, 0}, 220);
    leftText(entry, "lv", 20, 4, {-76, 18, 0}, 110);
    leftText(entry, "rate", 18, 4, {20, 18, 0}, 170);
    leftText(entry, "des", 17, 4, {-76, -16, 0}, 268);
    auto& up = ui::picture(entry, "upgradeBtn", "Common", "btn_blue", 150, 44, 4, {110, -50, 0});
    up.setType(engine::UISprite::Type::Sliced);
    ui::clickToOwner(up.gameObject(), 150, 44, "upClick");
    ui::text(up.gameObject(), "text", 20, 5, {-30, 0, 0}, 80).setText(ui::tr("강화"));
    ui::text(up.gameObject(), "have", 20, 5, {40, 0, 0}, 70);
}

}  // namespace

void buildArtefactScreen(GameObject& root) {
    auto& body = popupRoot(root, 20, 1260, 700);
    auto& screen = root.addComponent<TreasurePopup>();
    closable(root, body, {598, 318, 0}, true);
    ui::text(body, "title", 34, 4, {-420, 310, 0}, 300).setText(ui::tr("오파츠"));
    ui::text(body, "des", 20, 4, {0, 300, 0}, 620);

    auto& grid = ui::scrollList(body, "list", "grid", {0, 20, 0}, 1200, 500, 21, 400, 158, 3);
    screen.grid = &grid;
    auto& entry = node(*grid.gameObject().parent(), "item");
    buildEntry(entry);
    entry.setActive(false);
    screen.item = &entry;

    auto& drawnum = ui::text(body, "drawnum", 24, 4, {-400, -290, 0}, 300);
    screen.drawnum = &drawnum;
    auto& single =
        ui::button(body, "drawBtn", "btn_blue", 240, 76, 4, {120, -290, 0}, root, "drawClick");
    ui::text(single, "text", 22, 5, {0, 52, 0}, 240).setText(ui::tr("1회 소환"));
    auto& free = ui::text(single, "free", 26, 5, {}, 220);
    free.setText(ui::tr("무료 소환"));
    priceLook(single, "100", 5);
    screen.drawBtn = &single;
    auto& ten =
        ui::button(body, "draw10Btn", "btn_green", 240, 76, 4, {420, -290, 0}, root, "drawClick");
    ui::text(ten, "text", 22, 5, {0, 52, 0}, 240).setText(ui::tr("10회 소환"));
    priceLook(ten, "900", 5);
    screen.draw10Btn = &ten;

    // One drawn artefact.
    auto& one = subPopup(body, "drawPopup", 40, 640, 560);
    GameObject& oneBody = *one.find("Child");
    ui::picture(oneBody, "ray", "Common", "select", 230, 230, 2, {0, 110, 0});
    auto& itemNode = node(oneBody, "item", {0, 110, 0});
    ui::picture(itemNode, "image", "Icons", "treasure_1", 150, 150, 3);
    ui::text(oneBody, "itemtitle", 32, 4, {0, -36, 0}, 560);
    ui::text(oneBody, "des", 22, 4, {0, -82, 0}, 580);
    auto& again =
        ui::button(oneBody, "drawBtn", "btn_blue", 240, 76, 4, {0, -210, 0}, root, "drawClick");
    ui::text(again, "drawnum", 20, 5, {0, 52, 0}, 300);
    priceLook(again, "100", 6);
    screen.drawPopup = &one;

    // The ten-draw.
    auto& tenPanel = subPopup(body, "draw10Popup", 40, 1160, 640);
    GameObject& tenBody = *tenPanel.find("Child");
    ui::text(tenBody, "title", 30, 5, {0, 280, 0}, 400).setText(ui::tr("10회 소환"));
    auto& tenGrid =
        ui::scrollList(tenBody, "scroll", "grid", {0, 20, 0}, 1060, 460, 42, 212, 220, 5);
    auto& cell = node(*tenGrid.gameObject().parent(), "item");
    cell.setActive(false);
    ui::picture(cell, "bg", "Common", "slot", 196, 206, 2).setType(engine::UISprite::Type::Sliced);
    ui::picture(cell, "image", "Icons", "treasure_1", 112, 114, 4, {0, 20, 0});
    ui::text(cell, "itemtitle", 20, 5, {0, -74, 0}, 190);
    auto& effect = model(cell, "skeletonEffect", "effect", {0, 20, 0}, 0.7f, 6);
    effect.startingAnimation = "equipment_upgrade";
    effect.loop = false;
    auto& tenAgain =
        ui::button(tenBody, "againBtn", "btn_green", 240, 76, 5, {0, -262, 0}, root, "draw10Again");
    ui::text(tenAgain, "text", 22, 6, {0, 52, 0}, 240).setText(ui::tr("10회 소환"));
    priceLook(tenAgain, "900", 6);
    screen.draw10Popup = &tenPanel;
}
