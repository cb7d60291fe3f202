// The raid-friend screen's templates: the screen and one friend row.
#include "engine/core/templates.h"
#include "engine/physics/collider.h"
#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/scenes/screen_ui.h"
#include "game/raid/friends_add.h"

namespace ui = screen_ui;
using engine::GameObject;

namespace {

constexpr int kRowWidth = 800;
constexpr int kRowHeight = 84;

// A row button whose click goes to the screen the row was copied under.
void rowButton(GameObject& row, const std::string& name, const std::string& sprite, float x,
               const std::string& handler, const std::string& korean) {
    auto& b = ui::picture(row, name, "Common", sprite, 150, 56, 4, {x, 0, 0});
    b.setType(engine::UISprite::Type::Sliced);
    ui::clickToOwner(b.gameObject(), 150, 56, handler);
    ui::text(b.gameObject(), "text", 22, 5, {}, 138).setText(ui::tr(korean));
}

void buildRow(GameObject& row) {
    ui::picture(row, "bg", "Common", "slot", kRowWidth, kRowHeight - 8, 2)
        .setType(engine::UISprite::Type::Sliced);
    ui::text(row, "idx", 28, 3, {-360, 0, 0}, 50);
    auto& face = ui::picture(row, "frame", "Common", "empty", 68, 68, 3, {-290, 0, 0});
    face.setType(engine::UISprite::Type::Sliced);
    ui::picture(row, "detail", "Common", "empty", 60, 60, 4, {-290, 0, 0});
    auto& name = ui::text(row, "name", 28, 3, {-90, 0, 0}, 300);
    name.setAlignment(engine::UILabel::Alignment::Left);
    rowButton(row, "view", "btn_blue", 170, "rankClick", "팀 보기");
    rowButton(row, "remove", "btn_red", 330, "unregisterBtn", "삭제");
}

void buildScreen(GameObject& root) {
    GameObject& body = ui::popupRoot(root, 50, 900, 650);
    auto& screen = root.addComponent<FriendsAdd>();
    ui::closable(root, body, {418, 293, 0}, true);
    ui::picture(body, "titleBg", "Common", "popup_title", 420, 64, 2, {0, 290, 0})
        .setType(engine::UISprite::Type::Sliced);
    ui::text(body, "title", 34, 3, {0, 290, 0}).setText(ui::tr("레이드 친구"));

    auto& tip = ui::text(body, "tip", 24, 3, {0, 212, 0});
    tip.setOverflow(engine::UILabel::Overflow::ShrinkContent);
    tip.setSize(840, 70);

    // The name input and its confirm button.
    auto& field = ui::picture(body, "input", "Common", "input_bg", 560, 68, 3, {-110, 130, 0});
    field.setType(engine::UISprite::Type::Sliced);
    auto& typed = ui::text(field.gameObject(), "text", 28, 4, {}, 540);
    typed.setColor({0.1f, 0.12f, 0.18f, 1.0f});
    // What the player types is shown as typed.
    typed.setSupportEncoding(false);
    auto& hint = ui::text(field.gameObject(), "hint", 28, 4, {}, 540);
    hint.setColor({0.6f, 0.6f, 0.6f, 1.0f});
    field.gameObject().addComponent<engine::BoxCollider2D>(engine::Vec2{560.0f, 68.0f});
    auto& input = field.gameObject().addComponent<engine::UIInput>();
    input.label = &typed;
    input.hint = &hint;
    ui::button(body, "okBtn", "btn_blue", 200, 68, 3, {290, 130, 0}, root, "FriendNameOK", "확인");

    // The list of friends, five rows.
    // The scroll view rests at its parent's origin (the list is put back there on each build).
    GameObject& list = ui::node(body, "list", {0, -110, 0});
    engine::UIGrid& rows = ui::scrollList(list, "scroll", "grid", {}, kRowWidth + 20,
                                          kRowHeight * 5, 51, kRowWidth + 20, kRowHeight, 1);
    screen.grid = &rows;
    screen.firend =
        ui::entryTemplate(*rows.gameObject().parent(), friends_add::kRowTemplate, "firend");

    // The waiting cover over the whole screen while a request runs.
    auto& waiting = GameObject::create("Waiting", &root);
    waiting.addComponent<engine::UIPanel>().setDepth(58);
    auto& cover = ui::picture(waiting, "cover", "Common", "dim", 1320, 760, 0);
    cover.gameObject().addComponent<engine::BoxCollider2D>(engine::Vec2{1320.0f, 760.0f});
    ui::text(waiting, "text", 30, 2).setText(ui::tr("불러오는 중..."));
    waiting.setActive(false);
    screen.Waiting = &waiting;
}

}  // namespace

namespace friends_add {

void registerTemplates() {
    engine::Templates::add(kRowTemplate, buildRow);
    engine::Templates::add(FriendsAdd::kTemplate, buildScreen);
}

}  // namespace friends_add
