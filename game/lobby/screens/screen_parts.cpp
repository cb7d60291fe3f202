/*
 * Builds the node trees that the hub screens have in common, then reads and changes them by path.
 * The builders stack: frame() turns a picture() into a sliced sprite, button() and toggle() add a
 * collider, a caption and a click component to a frame(), and popupBody() and scrollList()
 * assemble larger trees. Nothing is kept here between calls: state lives in the created objects,
 * while translations and the server time come from the GameManager instance, with a fallback when
 * there is none.
 */
#include "game/lobby/screens/screen_parts.h"

#include <chrono>
#include <cstdlib>

#include "backend/time.h"

#include "engine/physics/collider.h"
#include "engine/text/format.h"
#include "engine/ui/camera.h"
#include "engine/ui/events.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"
#include "game/core/manager/game_manager.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/widgets/brelko_btn.h"

namespace screen_parts {

std::string getString(std::string_view ko) {
    GameManager* gm = GameManager::_instance.get();
    return gm ? gm->getString(ko) : std::string(ko);
}

engine::GameObject* uiCamera() {
    engine::UICamera* cam = engine::UICamera::main();
    return cam ? &cam->gameObject() : nullptr;
}

engine::UISprite& frame(engine::GameObject& parent, const std::string& name, int width, int height,
                        int depth, engine::Vec3 at, std::string_view spriteName) {
    engine::UISprite& s = picture(parent, name, "Common", spriteName, width, height, depth, at);
    s.setType(engine::UISprite::Type::Sliced);
    return s;
}

engine::UILabel& text(engine::GameObject& parent, const std::string& name, const std::string& shown,
                      int fontSize, int depth, engine::Vec3 at, int width,
                      engine::UILabel::Alignment align) {
    auto& obj = engine::GameObject::create(name, &parent);
    obj.transform().setLocalPosition(at);
    auto& l = obj.addComponent<engine::UILabel>(shown);
    l.setFontSize(fontSize);
    l.setDepth(depth);
    l.setAlignment(align);
    // A positive width is a hard limit that the text shrinks to fit. With 0 or less the label
    // starts 1000 wide and ResizeFreely lets it follow its text. The height comes from the font
    // size either way: size 26 gives 34.
    if (width > 0) {
        l.setSize(width, fontSize + 8);
        l.setOverflow(engine::UILabel::Overflow::ShrinkContent);
    } else {
        l.setSize(1000, fontSize + 8);
        l.setOverflow(engine::UILabel::Overflow::ResizeFreely);
    }
    return l;
}

BrelkoBtn& button(engine::GameObject& parent, const std::string& name, std::string_view spriteName,
                  int width, int height, int depth, engine::Vec3 at, engine::GameObject* target,
                  const std::string& message, const std::string& caption) {
    engine::UISprite& s = frame(parent, name, width, height, depth, at, spriteName);
    engine::GameObject& obj = s.gameObject();
    obj.addComponent<engine::BoxCollider2D>(
        engine::Vec2{static_cast<float>(width), static_cast<float>(height)});
    // One depth above the sprite keeps the caption in front of it, and the 12 units taken off the
    // width leave 6 free on each side: a 200 wide button shrinks its caption to 188.
    if (!caption.empty()) text(obj, "text", caption, 26, depth + 1, {}, width - 12);
    auto& b = obj.addComponent<BrelkoBtn>();
    b.target = target;
    b.message = message;
    return b;
}

engine::GameObject& popupBody(engine::GameObject& root, int depth, int width, int height) {
    root.addComponent<engine::UIPanel>().setDepth(depth);
    // The dim reaches 20 units past each edge of the design size. Its collider below repeats the
    // same size, so change both together or touches get through where the picture still covers.
    engine::UISprite& dim = picture(root, "dim", "Common", "dim", engine::UIRoot::kDesignWidth + 40,
                                    engine::UIRoot::kDesignHeight + 40, 0);
    dim.gameObject().addComponent<engine::BoxCollider2D>(
        engine::Vec2{static_cast<float>(engine::UIRoot::kDesignWidth + 40),
                     static_cast<float>(engine::UIRoot::kDesignHeight + 40)});
    auto& body = engine::GameObject::create("Child", &root);
    frame(body, "bg", width, height, 1, {}, "popup_bg");
    // The centre lies 36 units in from the top right corner, which leaves a margin of 4 around the
    // 64 unit button: a 600 by 800 body puts it at (264, 364). Depth 30 keeps it above body
    // content of lower depth.
    auto& close = frame(body, "CloseBtn", 64, 64, 30,
                        {width / 2.0f - 36.0f, height / 2.0f - 36.0f, 0}, "btn_close")
                      .gameObject();
    close.addComponent<engine::BoxCollider2D>(engine::Vec2{64.0f, 64.0f});
    auto& popup = root.addComponent<UIPopup>();
    popup.closeButton = &engine::UIEventListener::get(close);
    popup.objectdestoy = true;
    return body;
}

engine::GameObject& scrollList(engine::GameObject& parent, const std::string& name, int width,
                               int height, int depth, engine::Vec3 at, int cellWidth,
                               int cellHeight, int perLine) {
    auto& obj = engine::GameObject::create(name, &parent);
    obj.transform().setLocalPosition(at);
    auto& panel = obj.addComponent<engine::UIPanel>();
    panel.setDepth(depth);
    panel.setClipping(engine::UIPanel::Clipping::SoftClip);
    // The region is centred on the object, so `at` is the middle of the window and not its corner.
    panel.setBaseClipRegion({0, 0}, {static_cast<float>(width), static_cast<float>(height)});
    auto& view = obj.addComponent<engine::UIScrollView>();
    view.movement = engine::UIScrollView::Movement::Vertical;
    view.disableDragIfFits = true;
    // The list's own hit area takes drags between the rows.
    engine::addDragArea(view, parent, name + "Drag",
                        {static_cast<float>(width), static_cast<float>(height)}, 1);
    auto& content = engine::GameObject::create("grid", &obj);
    // Moves the origin of the rows to the window's top left corner, matching the TopLeft pivot set
    // below: a 400 by 600 window gives (-200, 300), and rows run down from there.
    content.transform().setLocalPosition({-width / 2.0f, height / 2.0f, 0});
    // Fixed cells need a height; without one the table lets rows differ in height, and cellWidth
    // and perLine go unused.
    if (cellHeight > 0) {
        auto& grid = content.addComponent<engine::UIGrid>();
        grid.cellWidth = static_cast<float>(cellWidth);
        grid.cellHeight = static_cast<float>(cellHeight);
        grid.maxPerLine = perLine;
        grid.pivot = engine::Pivot::TopLeft;
    } else {
        auto& table = content.addComponent<engine::UITable>();
        table.columns = 1;
        table.pivot = engine::Pivot::TopLeft;
        table.padding = {0.0f, 2.0f};
    }
    return obj;
}

// An empty path means `root` itself. A missing node or one without a label is passed over
// silently, so a mistyped path shows up only as a text that doesn't change.
void setText(engine::GameObject& root, std::string_view path, const std::string& shown) {
    engine::GameObject* obj = path.empty() ? &root : root.find(path);
    if (!obj) return;
    if (auto* l = obj->getComponent<engine::UILabel>()) l->setText(shown);
}

// The empty string stands alike for a missing node, a node without a label and an empty label;
// callers can't tell these apart.
std::string textOf(const engine::GameObject& root, std::string_view path) {
    const engine::GameObject* obj = path.empty() ? &root : root.find(path);
    if (!obj) return {};
    auto* l = obj->getComponent<engine::UILabel>();
    return l ? l->text() : std::string();
}

// Keeps the digits and drops everything between them, so "1,250" reads as 1250. A minus counts
// only before the first digit, as in "-30". The label must hold a single number, since "3/10"
// would read as 310. Values beyond 64 bits stop at the type's limit, as strtoll does.
std::int64_t numberOf(const engine::GameObject& root, std::string_view path) {
    const std::string t = textOf(root, path);
    std::string digits;
    for (char c : t) {
        if ((c >= '0' && c <= '9') || (c == '-' && digits.empty())) digits += c;
    }
    if (digits.empty() || digits == "-") return 0;
    return std::strtoll(digits.c_str(), nullptr, 10);
}

void show(engine::GameObject& root, std::string_view path, bool shown) {
    if (engine::GameObject* obj = root.find(path)) obj->setActive(shown);
}

std::string clockText(std::int64_t seconds) {
    // A deadline already passed shows as 00:00:00 instead of negative parts.
    if (seconds < 0) seconds = 0;
    // Hours are not wrapped at 24: 93784 seconds give 26:03:04.
    return engine::format("{0:00}:{1:00}:{2:00}", seconds / 3600, (seconds / 60) % 60,
                          seconds % 60);
}

}  // namespace screen_parts

namespace screen_parts {

int serverDay() {
    GameManager* gm = GameManager::_instance.get();
    // 0 is no day of any month, so callers can recognise the missing manager.
    if (!gm) return 0;
    // year_month_day converts from whole days, so the time of day is cut off first: 23:59 on the
    // 5th still gives 5.
    const auto days = std::chrono::floor<std::chrono::days>(gm->serverTime);
    return static_cast<int>(static_cast<unsigned>(std::chrono::year_month_day(days).day()));
}

std::string dateOfTickSeconds(std::int64_t seconds) {
    // DateTicks takes ticks, hence the scaling. The format drops the time of day, so all seconds
    // of one day give the same text.
    return engine::format("{0:yyyy-MM-dd}", engine::DateTicks{seconds * backend::kTicksPerSecond});
}

}  // namespace screen_parts

#include "game/core/widgets/toggle_btn.h"

namespace screen_parts {

ToggleBtn& toggle(engine::GameObject& parent, const std::string& name, int width, int height,
                  int depth, engine::Vec3 at, engine::GameObject* target,
                  const std::string& message, const std::string& caption,
                  std::string_view offSprite, std::string_view onSprite) {
    // Starts with the off picture, which agrees with state 0.
    engine::UISprite& s = frame(parent, name, width, height, depth, at, offSprite);
    engine::GameObject& obj = s.gameObject();
    obj.addComponent<engine::BoxCollider2D>(
        engine::Vec2{static_cast<float>(width), static_cast<float>(height)});
    if (!caption.empty()) text(obj, "text", caption, 24, depth + 1, {}, width - 12);
    auto& t = obj.addComponent<ToggleBtn>();
    t.target = target;
    t.message = message;
    // The order is the meaning: index 0 is off and 1 is on. The names are copied into strings
    // because the views may not outlive this call.
    t.Images = {engine::SpriteImage{"Common", std::string(offSprite)},
                engine::SpriteImage{"Common", std::string(onSprite)}};
    // Has to match the number of entries in Images.
    t.toggleCount = 2;
    return t;
}

}  // namespace screen_parts
