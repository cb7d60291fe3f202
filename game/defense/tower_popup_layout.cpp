// The tower upgrade screen's template: four upgrade rows side by side.
#include "engine/core/templates.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/sprite.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/scenes/screen_ui.h"
#include "game/core/widgets/health_bar.h"
#include "game/defense/defense_paths.h"
#include "game/defense/defense_scene.h"
#include "game/defense/tower_popup.h"

namespace ui = screen_ui;
namespace paths = defense_paths;
using engine::GameObject;
using engine::Vec3;

namespace {

// The grid adds a gap of 10 to this width, so four rows take 3 × 280 + 270 = 1110 of the 1180 wide
// body.
constexpr int kCellWidth = 270;
constexpr int kCellHeight = 380;

// The node's name is the one TowerPopup looks up in each row to set the level gauge, so the
// HealthBar has to sit on this node and not on a picture below it.
HealthBar& gauge(GameObject& parent, Vec3 at, int width, int height, int depth) {
    auto& o = ui::node(parent, paths::kHp, at);
    ui::picture(o, paths::kBg, "Common", "bar_bg", width, height, depth)
        .setType(engine::UISprite::Type::Sliced);
    auto& fore = ui::picture(o, paths::kFore, "Common", "bar_green", width, height, depth + 1);
    fore.setType(engine::UISprite::Type::Filled);
    auto& bar = o.addComponent<HealthBar>();
    bar.Fore = &fore;
    return bar;
}

// Over every layer of the field (the damage numbers at 40, the wave banner at 50, the game-over
// panel at 60), under the dialogs the screen itself may open (90 and up).
constexpr int kDepth = 70;

// Builds only the fixed parts. The level, value, chance and price labels get their text from
// TowerPopup::updateDetail, which finds them by these node names.
void buildScreen(GameObject& root) {
    GameObject& body = ui::popupRoot(root, kDepth, 1180, 540);
    auto& screen = root.addComponent<TowerPopup>();
    ui::closable(root, body, {558, 238, 0}, true);
    ui::picture(body, paths::kTitleBg, "Common", "popup_title", 420, 64, 2, {0, 236, 0})
        .setType(engine::UISprite::Type::Sliced);
    ui::text(body, paths::kTitle, 34, 3, {0, 236, 0}).setText(ui::tr("타워 강화"));

    auto& rows = ui::node(body, paths::kUpgrade, {0, -30, 0});
    auto& grid = rows.addComponent<engine::UIGrid>();
    grid.arrangement = engine::UIGrid::Arrangement::Horizontal;
    grid.cellWidth = static_cast<float>(kCellWidth + 10);
    grid.cellHeight = static_cast<float>(kCellHeight);
    grid.pivot = engine::Pivot::Center;
    // updateDetail returns at once while this is unset, which would leave the rows blank.
    screen.upgradegrid = &grid;
    // The first character of each row name is the stat index that upClick parses, as in
    // "2_defense" for 2, so a renamed row must keep its digit from 0 to 3.
    static constexpr const char* kRows[4][2] = {{paths::kHpRow.c_str(), "체력"},
                                                {paths::kAttackRow.c_str(), "공격력"},
                                                {paths::kDefenseRow.c_str(), "방어력"},
                                                {paths::kSpeedRow.c_str(), "공격 속도"}};
    for (const auto& r : kRows) {
        auto& row = ui::node(rows, r[0]);
        ui::picture(row, paths::kBg, "Common", "frame", kCellWidth, kCellHeight, 2)
            .setType(engine::UISprite::Type::Sliced);
        ui::text(row, paths::kCaption, 28, 4, {0, 150, 0}, 240).setText(ui::tr(r[1]));
        ui::text(row, paths::kLevel, 24, 4, {0, 108, 0}, 240);
        ui::text(row, paths::kDes, 24, 4, {0, 56, 0}, 250);
        ui::text(row, paths::kRate, 20, 4, {0, 14, 0}, 250);
        gauge(row, {0, -26, 0}, 230, 16, 3);
        // The button has to be a direct child of the row, because upClick takes the row from the
        // button's parent.
        auto& up =
            ui::button(row, paths::kUp, "btn_green", 220, 84, 3, {0, -126, 0}, root, "upClick");
        // This picture also decides the currency: upClick reads the sprite's name. A cost starting
        // with "r" or "b" replaces it, and one with another letter keeps gold.
        ui::picture(up, paths::kItem, "Icons", "i_gold", 40, 40, 5, {-64, 0, 0});
        // upClick reads the price back from this label, so its text must stay a plain whole
        // number; a separator would cut the amount short.
        ui::text(up, paths::kNum, 26, 5, {22, 0, 0}, 130);
    }
}

}  // namespace

namespace tower_popup {

void registerTemplates() {
    // The template is built without a scene; the binder below supplies it, and a screen left
    // without one reads the tower table itself.
    engine::Templates::add(TowerPopup::kTemplate, buildScreen);
    // The screen works on the defense scene that opened it.
    DefenseScene::setTowerPopupBinder([](GameObject& popup, DefenseScene& scene) {
        if (auto* s = popup.getComponent<TowerPopup>()) s->gameScene = &scene;
    });
}

}  // namespace tower_popup
