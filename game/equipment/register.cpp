#include "game/equipment/register.h"

#include <string>

#include "engine/core/templates.h"
#include "engine/physics/collider.h"
#include "engine/ui/events.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"
#include "game/core/manager/game_manager.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/widgets/toggle_btn.h"
#include "game/equipment/equipment_popup.h"

using engine::GameObject;
using engine::Vec3;

namespace {

constexpr const char* kSlot = "Prefabs/equipment/item";

std::string tr(const std::string& ko) {
    GameManager* gm = GameManager::_instance.get();
    return gm ? gm->getString(ko) : ko;
}

GameObject& node(GameObject& parent, const std::string& name, Vec3 at = {}) {
    auto& o = GameObject::create(name, &parent);
    o.transform().setLocalPosition(at);
    return o;
}

engine::UISprite& picture(GameObject& parent, const std::string& name, const std::string& atlas,
                          const std::string& sprite, int w, int h, int depth, Vec3 at = {}) {
    auto& o = node(parent, name, at);
    auto& s = o.addComponent<engine::UISprite>(atlas, sprite);
    s.setSize(w, h);
    s.setDepth(depth);
    return s;
}

engine::UILabel& label(GameObject& parent, const std::string& name, int size, int depth,
                       Vec3 at = {}, int width = 300) {
    auto& o = node(parent, name, at);
    auto& l = o.addComponent<engine::UILabel>();
    l.setFontSize(size);
    l.setDepth(depth);
    l.setSize(width, size + 8);
    l.setOverflow(engine::UILabel::Overflow::ShrinkContent);
    l.setAlignment(engine::UILabel::Alignment::Center);
    return l;
}

// Sends `handler` with the pressed object to the nearest ancestor that handles it.
void clickUp(GameObject& obj, int w, int h, const std::string& handler) {
    obj.addComponent<engine::BoxCollider2D>(
        engine::Vec2{static_cast<float>(w), static_cast<float>(h)});
    engine::UIEventListener::get(obj).onClicked = [handler](GameObject& self) {
        for (GameObject* o = &self; o != nullptr; o = o->parent()) {
            for (engine::Component* c : o->components()) {
                auto* b = dynamic_cast<engine::Behaviour*>(c);
                if (b != nullptr && b->hasHandler(handler)) {
                    engine::sendMessage(*o, handler, engine::Value(self));
                    return;
                }
            }
        }
    };
}

GameObject& button(GameObject& parent, const std::string& name, const std::string& sprite, int w,
                   int h, int depth, Vec3 at, const std::string& handler,
                   const std::string& korean) {
    auto& s = picture(parent, name, "Common", sprite, w, h, depth, at);
    s.setType(engine::UISprite::Type::Sliced);
    clickUp(s.gameObject(), w, h, handler);
    if (!korean.empty())
        label(s.gameObject(), "text", 22, depth + 1, {}, w - 10).setText(tr(korean));
    return s.gameObject();
}

// A part card: picture, level, grade frame and wearer badge.
void card(GameObject& c, int size, int depth) {
    picture(c, "image", "Icons", "i_box", size - 16, size - 16, depth + 1);
    picture(c, "fg", "Common", "grade1", size, size, depth + 2)
        .setType(engine::UISprite::Type::Sliced);
    label(c, "level", 18, depth + 3, {size / 2.0f - 18, -size / 2.0f + 14, 0}, 40);
    picture(c, "install", "Icons", "robot1", 34, 34, depth + 3,
            {-size / 2.0f + 18, size / 2.0f - 18, 0});
}

void buildSlot(GameObject& slot) {
    picture(slot, "bg", "Common", "slot", 96, 96, 2).setType(engine::UISprite::Type::Sliced);
    card(slot, 96, 2);
    auto& hit = node(slot, "btn");
    clickUp(hit, 96, 96, "slotClick");
}

GameObject& subPanel(GameObject& body, const std::string& name) {
    auto& p = node(body, name);
    p.setActive(false);
    return p;
}

void buildPartsScreen(GameObject& root) {
    root.addComponent<engine::UIPanel>().setDepth(26);
    auto& dim = picture(root, "dim", "Common", "dim", 4000, 4000, 0);
    dim.gameObject().addComponent<engine::BoxCollider2D>(engine::Vec2{4000.0f, 4000.0f});
    auto& body = node(root, "Child");
    picture(body, "bg", "Common", "popup_bg", 1240, 690, 1).setType(engine::UISprite::Type::Sliced);
    auto& screen = root.addComponent<EquipmentPopup>();
    auto& popup = root.addComponent<UIPopup>();
    popup.objectdestoy = true;
    auto& close = picture(body, "CloseBtn", "Common", "btn_close", 64, 64, 8, {598, 318, 0});
    close.gameObject().addComponent<engine::BoxCollider2D>(engine::Vec2{64.0f, 64.0f});
    popup.closeButton = &engine::UIEventListener::get(close.gameObject());

    static constexpr const char* kTabs[5] = {"상자", "엔진", "배터리", "CPU", "장갑"};
    for (int i = 0; i < 5; ++i) {
        auto& tab =
            button(body, "tap" + std::to_string(i), "tab_off", 150, 56, 3,
                   {-530.0f + 160.0f * static_cast<float>(i), 300, 0}, "tapClick", kTabs[i]);
        auto& toggle = tab.addComponent<ToggleBtn>();
        toggle.Images = {{"Common", "tab_off"}, {"Common", "tab_on"}};
        toggle.CheckChangedForClick = false;
        toggle.soundOn = false;
        screen.Tabs[i] = &toggle;
    }

    auto& view = node(body, "list", {-175, -20, 0});
    auto& panel = view.addComponent<engine::UIPanel>();
    panel.setDepth(27);
    panel.setClipping(engine::UIPanel::Clipping::SoftClip);
    panel.setBaseClipRegion({0, 0}, {860.0f, 540.0f});
    auto& scroll = view.addComponent<engine::UIScrollView>();
    scroll.movement = engine::UIScrollView::Movement::Vertical;
    scroll.disableDragIfFits = true;
    auto& gridObj = node(view, "grid", {-860 / 2.0f + 54, 540 / 2.0f - 54, 0});
    auto& grid = gridObj.addComponent<engine::UIGrid>();
    grid.maxPerLine = 8;
    grid.cellWidth = 106.0f;
    grid.cellHeight = 106.0f;
    grid.pivot = engine::Pivot::TopLeft;
    screen.grid = &gridObj;
    if (GameObject* slot = engine::instantiate(kSlot, &view)) {
        slot->setName("item");
        slot->setActive(false);
        screen.item = slot;
    }
    screen.invenText = &label(body, "invenText", 24, 3, {-175, -312, 0}, 200);
    button(body, "totalsaleBtn", "btn_red", 190, 56, 3, {120, -312, 0}, "ShowTotalsalePopUp",
           "일괄 판매");
    for (int k = 1; k <= 4; ++k) screen.boxes[k - 1] = {"Icons", "box" + std::to_string(k)};

    // The detail panel of a part.
    auto& detail = node(body, "detail", {430, -20, 0});
    screen.detail = &detail;
    picture(detail, "bg", "Common", "frame", 360, 600, 2).setType(engine::UISprite::Type::Sliced);
    auto& d = node(detail, "Child");
    auto& item = node(d, "item", {-95, 205, 0});
    card(item, 110, 3);
    label(d, "title", 26, 4, {50, 250, 0}, 220);
    label(d, "level", 20, 4, {50, 214, 0}, 220);
    label(d, "rate", 18, 4, {50, 184, 0}, 220);
    auto& statBg = node(d, "statBg", {0, 100, 0});
    label(statBg, "stat", 20, 4, {0, 30, 0}, 340);
    label(statBg, "bonus", 20, 4, {0, 0, 0}, 340);
    label(statBg, "critical", 20, 4, {0, -30, 0}, 340);
    auto& reinforce = node(d, "reinforeBg", {0, -40, 0});
    for (int i = 1; i <= 3; ++i)
        label(reinforce, std::to_string(i), 18, 4,
              {0, 40.0f - 30.0f * static_cast<float>(i - 1), 0}, 340);
    static constexpr const char* kButtons[6][2] = {
        {"InstallBtn", "장착"},   {"UpgradeBtn", "강화"},   {"mergeBtn", "합성"},
        {"revalueBtn", "재설정"}, {"reinforceBtn", "증폭"}, {"SaleBtn", "판매"}};
    for (int i = 0; i < 6; ++i) {
        button(d, kButtons[i][0], i == 0 ? "btn_blue" : "btn_gray", 160, 52, 4,
               {i % 2 == 0 ? -85.0f : 85.0f, -150.0f - 62.0f * static_cast<float>(i / 2), 0},
               "EquipmentBtnClick", kButtons[i][1]);
    }
    button(d, "CloseBtn", "btn_close", 48, 48, 6, {-160, 280, 0}, "closeDetail", "");
    detail.setActive(false);

    // The box panel (opened by the part boxes).
    auto& box = node(body, "boxPopup");
    box.addComponent<engine::UIPanel>().setDepth(28);
    auto& bc = node(box, "Child");
    picture(bc, "bg", "Common", "popup_bg", 520, 460, 1).setType(engine::UISprite::Type::Sliced);
    picture(bc, "CloseBtn", "Common", "btn_close", 56, 56, 5, {240, 210, 0});
    auto& bitem = node(bc, "item");
    card(bitem, 140, 2);
    picture(bc, "successbg", "Common", "cover", 300, 60, 2, {0, -40, 0});
    auto& open = button(bc, "openBtn", "btn_green", 200, 60, 3, {0, -150, 0}, "openBox", "");
    auto& oitem = picture(open, "item", "Icons", "i_ruby", 36, 36, 4, {-60, 0, 0});
    label(oitem.gameObject(), "num", 24, 5, {80, 0, 0}, 100);
    button(bc, "okBtn", "btn_blue", 200, 60, 3, {0, -150, 0}, "boxOk", "확인");
    picture(bc, "ray", "Common", "ripple", 300, 300, 1);
    label(bc, "itemtitle", 26, 4, {0, 30, 0}, 400);
    box.setActive(false);
    screen.boxPopup = &box;

    screen.upgradePopup = &subPanel(body, "upgradePopup");
    screen.invenSizePopup = &subPanel(body, "invenSizePopup");
    screen.revaluePopup = &subPanel(body, "revaluePopup");
    screen.reinforcePopup = &subPanel(body, "reinforcePopup");
    screen.drawPopup = &subPanel(body, "drawPopup");
    screen.mergePopup = &subPanel(body, "mergePopup");
    screen.totalsalePopup = &subPanel(body, "totalsalePopup");
    screen.totalBoxOpenPopUP = &subPanel(body, "totalBoxOpenPopUP");
    screen.totalboxPopup = &subPanel(body, "totalboxPopup");
    screen.RatePopup = &subPanel(body, "RatePopup");
}

}  // namespace

void registerEquipment() {
    engine::Templates::add(kSlot, buildSlot);
    engine::Templates::add(EquipmentPopup::kTemplate, buildPartsScreen);
}
