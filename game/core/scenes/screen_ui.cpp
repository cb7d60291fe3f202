/*
 * Provides the shared pieces of the larger screens: popup frames, models, labels, buttons, star
 * rows and scrolling lists, plus helpers that later change them by child path. Builders and
 * helpers agree on object names, such as "Child", "star" and "star1", so renaming an object in one
 * place breaks the lookup in the other. The path helpers do nothing when the object or its widget
 * is absent, which lets one piece of screen code serve entries with different parts. List clicks
 * find their handler by walking up the object tree at click time.
 */
#include "game/core/scenes/screen_ui.h"

#include "engine/core/templates.h"
#include "engine/physics/collider.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/events.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"
#include "game/core/manager/game_manager.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/widgets/ui_model_renderer.h"

namespace screen_ui {

engine::GameObject& node(engine::GameObject& parent, const std::string& name, engine::Vec3 at) {
    auto& o = engine::GameObject::create(name, &parent);
    o.transform().setLocalPosition(at);
    return o;
}

engine::GameObject& popupRoot(engine::GameObject& root, int depth, int width, int height) {
    root.addComponent<engine::UIPanel>().setDepth(depth);
    // The backdrop's 4000 by 4000 is a fixed size, not tied to the design size. The collider has
    // to match it, or touches near the edges would reach what lies behind.
    auto& dim = picture(root, "dim", "Common", "dim", 4000, 4000, 0);
    dim.gameObject().addComponent<engine::BoxCollider2D>(engine::Vec2{4000.0f, 4000.0f});
    auto& body = node(root, "Child");
    picture(body, "bg", "Common", "popup_bg", width, height, 1)
        .setType(engine::UISprite::Type::Sliced);
    // Callers get the body, not the root, so their content lands above the backdrop. The root is
    // neither hidden nor given a UIPopup here; closable adds the latter.
    return body;
}

UIPopup& closable(engine::GameObject& root, engine::GameObject& closeParent, engine::Vec3 closeAt,
                  bool destroy) {
    auto& popup = root.addComponent<UIPopup>();
    auto& close = picture(closeParent, "CloseBtn", "Common", "btn_close", 64, 64, 8, closeAt);
    close.gameObject().addComponent<engine::BoxCollider2D>(engine::Vec2{64.0f, 64.0f});
    // The popup is given the button's event listener rather than a handler name, so no click
    // callback is set here.
    popup.closeButton = &engine::UIEventListener::get(close.gameObject());
    popup.objectdestoy = destroy;
    return popup;
}

engine::SkeletonAnimation& model(engine::GameObject& parent, const std::string& name,
                                 const std::string& data, engine::Vec3 at, float scale, int depth) {
    auto& o = node(parent, name, at);
    auto& s = o.addComponent<engine::SkeletonAnimation>(data);
    s.startingAnimation = "idle";
    s.loop = true;
    // The renderer component takes the widget depth, which lets the skeleton be ordered among
    // sprites and labels.
    o.addComponent<UiModelRenderer>().setDepth(depth);
    o.transform().setLocalScale(scale);
    return s;
}

engine::UILabel& text(engine::GameObject& parent, const std::string& name, int fontSize, int depth,
                      engine::Vec3 at, int width) {
    auto& obj = engine::GameObject::create(name, &parent);
    obj.transform().setLocalPosition(at);
    auto& l = obj.addComponent<engine::UILabel>();
    l.setFontSize(fontSize);
    l.setDepth(depth);
    // A positive width fixes the box and shrinks text that is too long. Zero or less means no
    // limit: the label starts at 600 and resizes to its text.
    if (width > 0) {
        l.setSize(width, fontSize + 8);
        l.setOverflow(engine::UILabel::Overflow::ShrinkContent);
    } else {
        l.setSize(600, fontSize + 8);
        l.setOverflow(engine::UILabel::Overflow::ResizeFreely);
    }
    l.setAlignment(engine::UILabel::Alignment::Center);
    return l;
}

void clickToOwner(engine::GameObject& obj, int width, int height, const std::string& handler) {
    obj.addComponent<engine::BoxCollider2D>(
        engine::Vec2{static_cast<float>(width), static_cast<float>(height)});
    // Only the handler name is captured, never a target. The walk starts at the clicked object and
    // goes up through its parents, so a copied list entry finds the screen it was placed under.
    engine::UIEventListener::get(obj).onClicked = [handler](engine::GameObject& self) {
        for (engine::GameObject* o = &self; o != nullptr; o = o->parent()) {
            for (engine::Component* c : o->components()) {
                auto* b = dynamic_cast<engine::Behaviour*>(c);
                if (b != nullptr && b->hasHandler(handler)) {
                    // The message goes to the whole object, so one send is enough; returning at
                    // once keeps handlers of the same name further up from running too.
                    engine::sendMessage(*o, handler, engine::Value(self));
                    return;
                }
            }
        }
    };
}

engine::GameObject* entryTemplate(engine::GameObject& parent, const std::string& path,
                                  const std::string& name) {
    engine::GameObject* e = engine::instantiate(path, &parent);
    // An unknown template path gives null, which is passed on, so callers must check the result.
    if (e == nullptr) return nullptr;
    e->setName(name);
    e->setActive(false);
    return e;
}

engine::GameObject& button(engine::GameObject& parent, const std::string& name,
                           const std::string& spriteName, int width, int height, int depth,
                           engine::Vec3 at, engine::GameObject& target, const std::string& handler,
                           const std::string& korean) {
    engine::UISprite& s = picture(parent, name, "Common", spriteName, width, height, depth, at);
    s.setType(engine::UISprite::Type::Sliced);
    clickable(s.gameObject(), width, height, target, handler);
    if (!korean.empty()) {
        // The caption gets the button's width less 12, so a 220 wide button leaves 208 and a
        // longer translation shrinks to fit. It is translated once, when the button is built.
        text(s.gameObject(), "text", 24, depth + 1, {}, width - 12).setText(tr(korean));
    }
    return s.gameObject();
}

engine::UIGrid& stars(engine::GameObject& parent, int count, int size, int depth, engine::Vec3 at) {
    auto& obj = engine::GameObject::create("star", &parent);
    obj.transform().setLocalPosition(at);
    auto& grid = obj.addComponent<engine::UIGrid>();
    grid.cellWidth = static_cast<float>(size);
    grid.cellHeight = static_cast<float>(size);
    grid.pivot = engine::Pivot::Center;
    // Numbering starts at 1 because showStars looks the pictures up as "star1", "star2" and so on.
    for (int i = 1; i <= count; ++i) {
        picture(obj, "star" + std::to_string(i), "Common", "star", size, size, depth);
    }
    return grid;
}

engine::UIGrid& scrollList(engine::GameObject& parent, const std::string& name,
                           const std::string& gridName, engine::Vec3 at, int width, int height,
                           int depth, int cellWidth, int cellHeight, int perLine) {
    auto& view = engine::GameObject::create(name, &parent);
    view.transform().setLocalPosition(at);
    auto& panel = view.addComponent<engine::UIPanel>();
    panel.setDepth(depth);
    panel.setClipping(engine::UIPanel::Clipping::SoftClip);
    panel.setBaseClipRegion({0, 0}, {static_cast<float>(width), static_cast<float>(height)});
    auto& scroll = view.addComponent<engine::UIScrollView>();
    scroll.movement = engine::UIScrollView::Movement::Vertical;
    scroll.disableDragIfFits = true;
    engine::addDragArea(scroll, parent, name + "Drag",
                        {static_cast<float>(width), static_cast<float>(height)}, 1);
    auto& g = engine::GameObject::create(gridName, &view);
    // The grid's origin is the centre of the first cell, while the view's origin is its middle.
    // For a 600 by 400 view with 200 by 100 cells this gives x = -300 + 100 = -200 and y = 200 -
    // 50 = 150, the top left cell.
    g.transform().setLocalPosition(
        {-width / 2.0f + cellWidth / 2.0f, height / 2.0f - cellHeight / 2.0f, 0});
    auto& grid = g.addComponent<engine::UIGrid>();
    grid.arrangement = engine::UIGrid::Arrangement::Horizontal;
    grid.maxPerLine = perLine;
    grid.cellWidth = static_cast<float>(cellWidth);
    grid.cellHeight = static_cast<float>(cellHeight);
    grid.pivot = engine::Pivot::TopLeft;
    return grid;
}

void showStars(engine::GameObject& entry, int count) {
    engine::GameObject* star = entry.find("star");
    if (star == nullptr) return;
    // Everything is hidden first, so a reused entry that showed five stars and now needs three
    // does not keep the last two. A count above the number of stars built shows those that exist,
    // and zero or less shows none.
    for (engine::GameObject* c : star->children()) c->setActive(false);
    for (int i = 1; i <= count; ++i) {
        if (engine::GameObject* s = star->find("star" + std::to_string(i))) s->setActive(true);
    }
    // Laid out again only after the switching is done, so the row is arranged from the final set
    // of stars.
    if (auto* grid = star->getComponent<engine::UIGrid>()) grid->reposition();
}

void resetList(engine::UIGrid& grid) {
    // The cells are placed before the scroll position is reset, since the reset should see the
    // list's new extent. The scroll view is expected on the grid's direct parent, as scrollList
    // builds it.
    grid.reposition();
    engine::GameObject* view = grid.gameObject().parent();
    if (view == nullptr) return;
    if (auto* scroll = view->getComponent<engine::UIScrollView>()) scroll->resetPosition();
}

std::string tr(const std::string& ko) {
    GameManager* gm = GameManager::_instance.get();
    // Without a manager the Korean key itself is shown, so screens can be built on their own.
    return gm ? gm->getString(ko) : ko;
}

void setActive(engine::GameObject& root, std::string_view path, bool on) {
    if (engine::GameObject* o = root.find(path)) o->setActive(on);
}

void setText(engine::GameObject& root, std::string_view path, const std::string& t) {
    if (engine::GameObject* o = root.find(path))
        if (auto* l = o->getComponent<engine::UILabel>()) l->setText(t);
}

void setLabel(engine::GameObject* root, std::string_view path, const std::string& text) {
    if (root) setText(*root, path, text);
}

void setSprite(engine::GameObject& root, std::string_view path, const std::string& atlas,
               const std::string& sprite) {
    if (engine::GameObject* o = root.find(path)) {
        if (auto* s = o->getComponent<engine::UISprite>()) {
            // The atlas is set before the sprite name, because the name refers to a picture within
            // that atlas.
            s->setAtlasName(atlas);
            s->setSpriteName(sprite);
        }
    }
}

}  // namespace screen_ui
