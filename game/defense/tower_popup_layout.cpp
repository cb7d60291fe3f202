// The tower upgrade screen's template: four upgrade rows side by side.
#include "engine/core/templates.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/sprite.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/scenes/screen_ui.h"
#include "game/core/widgets/health_bar.h"
#include "game/defense/defense_scene.h"
#include "game/defense/tower_popup.h"

namespace ui = screen_ui;
using engine::GameObject;
using engine::Vec3;

namespace {

constexpr int kCellWidth = 270;
constexpr int kCellHeight = 380;

HealthBar& gauge(GameObject& parent, Vec3 at, int width, int height, int depth) {
    auto& o = ui::node(parent, "hp", at);
    ui::picture(o, "bg", "Common", "bar_bg", width, height, depth)
        .setType(engine::UISprite::Type::Sliced);
    auto& fore = ui::picture(o, "Fore", "Common", "bar_green", width, height, depth + 1);
    fore.setType(engine::UISprite::Type::Filled);
    auto& bar = o.addComponent<HealthBar>();
    bar.Fore = &fore;
    return bar;
}

// Over every layer of the field (the damage numbers at 40, the wave banner at 50, the game-over
// panel at 60), under the dialogs the screen itself may open (90 and up).
constexpr int kDepth = 70;

void buildScreen(GameObject& root) {
    GameObject& body = ui::popupRoot(root, kDepth, 1180, 540);
    auto& screen = root.addComponent<TowerPopup>();
    ui::closable(root, body, {558, 238, 0}, true);
    ui::picture(body, "titleBg", "Common", "popup_title", 420, 64, 2, {0, 236, 0})
        .setType(engine::UISprite::Type::Sliced);
    ui::text(body, "title", 34, 3, {0, 236, 0}).setText(ui::tr("타워 강화"));

    auto& rows = ui::node(body, "upgrade", {0, -30, 0});
    auto& grid = rows.addComponent<engine::UIGrid>();
    grid.arrangement = engine::UIGrid::Arrangement::Horizontal;
    grid.cellWidth = static_cast<float>(kCellWidth + 10);
    grid.cellHeight = static_cast<float>(kCellHeight);
    grid.pivot = engine::Pivot::Center;
    screen.upgradegrid = &grid;
    static constexpr const char* kRows[4][2] = {
        {"0_hp", "체력"}, {"1_attack", "공격력"}, {"2_defense", "방어력"}, {"3_aspd", "공격 속도"}};
    for (const auto& r : kRows) {
        auto& row = ui::node(rows, r[0]);
        ui::picture(row, "bg", "Common", "frame", kCellWidth, kCellHeight, 2)
            .setType(engine::UISprite::Type::Sliced);
        ui::text(row, "caption", 28, 4, {0, 150, 0}, 240).setText(ui::tr(r[1]));
        ui::text(row, "level", 24, 4, {0, 108, 0}, 240);
        ui::text(row, "des", 24, 4, {0, 56, 0}, 250);
        ui::text(row, "rate", 20, 4, {0, 14, 0}, 250);
        gauge(row, {0, -26, 0}, 230, 16, 3);
        auto& up = ui::button(row, "up", "btn_green", 220, 84, 3, {0, -126, 0}, root, "upClick");
        ui::picture(up, "item", "Icons", "i_gold", 40, 40, 5, {-64, 0, 0});
        ui::text(up, "num", 26, 5, {22, 0, 0}, 130);
    }
}

}  // namespace

namespace tower_popup {

void registerTemplates() {
    engine::Templates::add(TowerPopup::kTemplate, buildScreen);
    // The screen works on the defense scene that opened it.
    DefenseScene::setTowerPopupBinder([](GameObject& popup, DefenseScene& scene) {
        if (auto* s = popup.getComponent<TowerPopup>()) s->gameScene = &scene;
    });
}

}  // namespace tower_popup
