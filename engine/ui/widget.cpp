/*
 * Panels and widgets enter one shared registry when constructed and leave it when destroyed, and
 * changes that affect ordering are reported as hierarchy changes. Reading a draw order or a draw
 * call goes through UIDrawOrder::current(), which reruns the ordering pass when the hierarchy
 * version has moved on since the stored result. The pass walks the object tree from its roots,
 * groups widgets under panels, sorts both levels and writes queue numbers into the widgets. Alpha,
 * clipping and rectangles need no pass: they are worked out on each call.
 */
#include "engine/ui/widget.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/systems/systems.h"

namespace engine {

namespace {

struct UIRegistry {
    std::vector<UIPanel*> panels;
    std::vector<UIWidget*> widgets;
    // The last order worked out, and the hierarchy version it was worked out at.
    std::vector<UIPanel*> order;
    std::uint64_t orderVersion = 0;
    bool ordered = false;
};

// Built on the first call, so a panel or widget with static storage can register during start-up
// and still find the registry alive in its destructor.
UIRegistry& registry() {
    static UIRegistry r;
    return r;
}

template <class T>
void eraseFrom(std::vector<T*>& v, T* item) {
    auto it = std::find(v.begin(), v.end(), item);
    if (it != v.end()) v.erase(it);
}

float clamp01(float v) {
    // The negated comparison also sends NaN to 0, which a plain v < 0 test would let through.
    if (!(v >= 0.0f)) return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

}  // namespace

Vec2 pivotOffset(Pivot pivot) {
    switch (pivot) {
        case Pivot::TopLeft:
            return {0.0f, 1.0f};
        case Pivot::Top:
            return {0.5f, 1.0f};
        case Pivot::TopRight:
            return {1.0f, 1.0f};
        case Pivot::Left:
            return {0.0f, 0.5f};
        case Pivot::Center:
            return {0.5f, 0.5f};
        case Pivot::Right:
            return {1.0f, 0.5f};
        case Pivot::BottomLeft:
            return {0.0f, 0.0f};
        case Pivot::Bottom:
            return {0.5f, 0.0f};
        case Pivot::BottomRight:
            return {1.0f, 0.0f};
    }
    return {0.5f, 0.5f};
}

// ---- UIPanel

UIPanel::UIPanel() {
    addKindMark(kUiPanelMark);
    registry().panels.push_back(this);
    UIDrawOrder::ensureRegistered();
}

UIPanel::UIPanel(const UIPanel& other)
    : Behaviour(other),
      depth_(other.depth_),
      alpha_(other.alpha_),
      sortingOrder_(other.sortingOrder_),
      clipping_(other.clipping_),
      clipCenter_(other.clipCenter_),
      clipSize_(other.clipSize_),
      softness_(other.softness_),
      clipOffset_(other.clipOffset_) {
    addKindMark(kUiPanelMark);
    registry().panels.push_back(this);
    UIDrawOrder::ensureRegistered();
}

UIPanel::~UIPanel() {
    eraseFrom(registry().panels, this);
    // The cached order must not keep a dangling pointer. Widgets may still hold a draw call naming
    // this panel, so the change reported below forces a new pass before drawCall() hands one out.
    eraseFrom(registry().order, this);
    detail::hierarchyChanged();
}

void UIPanel::setDepth(int depth) {
    if (depth_ == depth) return;
    depth_ = depth;
    detail::hierarchyChanged();
}

void UIPanel::setSortingOrder(int order) {
    if (sortingOrder_ == order) return;
    sortingOrder_ = order;
    // This value takes no part in sorting, but each draw call holds a copy of it, so the pass must
    // run again to refresh them.
    detail::hierarchyChanged();
}

const std::vector<UIWidget*>& UIPanel::drawOrder() const {
    UIDrawOrder::current();
    return drawOrder_;
}

const std::vector<UIPanel*>& UIPanel::all() {
    return registry().panels;
}

void UIPanel::setAlpha(float a) {
    alpha_ = clamp01(a);
}

float UIPanel::finalAlpha() const {
    float a = alpha_;
    for (UIPanel* p = parentPanel(); p; p = p->parentPanel()) a *= p->alpha_;
    return a;
}

UIPanel* UIPanel::parentPanel() const {
    // The search starts one object up because find() also looks at the object it is given.
    // Starting here would return this panel again and the loops over parents would never end.
    GameObject* parent = gameObject().parent();
    return parent ? find(*parent) : nullptr;
}

UIPanel* UIPanel::find(const GameObject& obj) {
    for (const GameObject* o = &obj; o; o = o->parent()) {
        if (UIPanel* p = o->getComponent<UIPanel>()) return p;
    }
    return nullptr;
}

Rect UIPanel::localClipRect() const {
    // With centre (0, 0), size 1280 x 720 and offset (0, -100), the rectangle starts at (-640,
    // -460) and keeps its size.
    const Vec2 c(clipCenter_.x + clipOffset_.x, clipCenter_.y + clipOffset_.y);
    return {c.x - clipSize_.x * 0.5f, c.y - clipSize_.y * 0.5f, clipSize_.x, clipSize_.y};
}

Rect UIPanel::worldClipRect() const {
    const Rect l = localClipRect();
    const Vec3 a = transform().localToWorld(Vec3(l.x, l.y, 0));
    const Vec3 b = transform().localToWorld(Vec3(l.right(), l.top(), 0));
    // A negative scale swaps the two corners, so the minimum and the absolute difference keep the
    // origin at bottom left and the size non-negative.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

bool UIPanel::isVisible(Vec2 world) const {
    for (const UIPanel* p = this; p; p = p->parentPanel()) {
        if (p->clipsChildren() && !p->worldClipRect().contains(world)) return false;
    }
    return true;
}

// ---- UIWidget

UIWidget::UIWidget() {
    addKindMark(kUiWidgetMark);
    join();
}

void UIWidget::join() {
    auto& all = registry().widgets;
    registryIndex_ = all.size();
    all.push_back(this);
    UIDrawOrder::ensureRegistered();
}

UIWidget::UIWidget(const UIWidget& other)
    : Behaviour(other),
      depth_(other.depth_),
      color_(other.color_),
      width_(other.width_),
      height_(other.height_),
      pivot_(other.pivot_) {
    addKindMark(kUiWidgetMark);
    join();
}

UIWidget::~UIWidget() {
    // The last widget takes this one's place in the list.
    auto& all = registry().widgets;
    if (registryIndex_ < all.size() && all[registryIndex_] == this) {
        // Removing b from [a, b, c, d] gives [a, d, c] without shifting the rest. The moved widget
        // must learn its new index, or its own removal would miss its slot. When this is the last
        // widget, it is assigned to itself and then popped.
        all[registryIndex_] = all.back();
        all[registryIndex_]->registryIndex_ = registryIndex_;
        all.pop_back();
    } else {
        eraseFrom(all, this);
    }
    // A panel's list may still hold it: the order is out of date from now on.
    detail::hierarchyChanged();
}

void UIWidget::setDepth(int depth) {
    if (depth_ == depth) return;
    depth_ = depth;
    detail::hierarchyChanged();
}

const UIDrawCall* UIWidget::drawCall() const {
    // The pass must run before the flag is read. The pointer returned leads into this widget, so
    // it lasts no longer than the widget and later passes overwrite what it shows.
    UIDrawOrder::current();
    return hasDrawCall_ ? &drawCall_ : nullptr;
}

const std::vector<UIWidget*>& UIWidget::all() {
    return registry().widgets;
}

void UIWidget::onEnable() {
    if (autoResizeBoxCollider) resizeCollider();
}

void UIWidget::setAlpha(float a) {
    color_.a = clamp01(a);
}

float UIWidget::finalAlpha() const {
    const UIPanel* p = panel();
    return color_.a * (p ? p->finalAlpha() : 1.0f);
}

Color UIWidget::finalColor() const {
    Color c = color_;
    c.a = finalAlpha();
    return c;
}

void UIWidget::setWidth(int w) {
    width_ = std::max(w, 0);
    if (autoResizeBoxCollider) resizeCollider();
}

void UIWidget::setHeight(int h) {
    height_ = std::max(h, 0);
    if (autoResizeBoxCollider) resizeCollider();
}

void UIWidget::resizeCollider() {
    auto* box = getComponent<BoxCollider2D>();
    if (!box) return;
    const Rect r = localRect();
    box->setSize({r.width, r.height});
    // The offset is the centre of the rectangle: a 100 x 40 widget with a top left pivot has the
    // local rectangle (0, -40, 100, 40), so the collider sits at (50, -20).
    box->setOffset({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
}

Rect UIWidget::localRect() const {
    const Vec2 o = pivotOffset(pivot_);
    const float w = static_cast<float>(width_);
    const float h = static_cast<float>(height_);
    return {-o.x * w, -o.y * h, w, h};
}

std::vector<Vec3> UIWidget::worldCorners() const {
    const Rect r = localRect();
    return {transform().localToWorld(Vec3(r.x, r.y, 0)),
            transform().localToWorld(Vec3(r.x, r.top(), 0)),
            transform().localToWorld(Vec3(r.right(), r.top(), 0)),
            transform().localToWorld(Vec3(r.right(), r.y, 0))};
}

bool UIWidget::isVisible() const {
    return isActiveAndEnabled() && finalAlpha() > 0.0f;
}

// ---- ordering pass

namespace {

struct PanelEntry {
    UIPanel* panel;
    std::size_t seq;
    std::vector<std::pair<std::size_t, UIWidget*>> widgets;
};

// Walks parents before children, numbering panels and widgets from one counter so that seq records
// hierarchy order. The innermost open panel is the top of panelIndex, held as an index because
// growing the panels vector may move its entries. An inactive or dead object ends the walk for its
// whole branch.
void collect(GameObject& obj, UIPanel* current, std::vector<PanelEntry>& panels,
             std::vector<std::size_t>& panelIndex, std::size_t& seq) {
    if (!obj.activeInHierarchy() || !obj.isAlive()) return;
    UIPanel* here = nullptr;
    bool widgets = false;
    // The panel is looked for before any widget is assigned, so a widget listed ahead of the panel
    // on the same object still joins that panel.
    for (Component* c : obj.components()) {
        const std::uint8_t marks = c->kindMarks();
        if (!here && (marks & Component::kUiPanelMark)) here = static_cast<UIPanel*>(c);
        widgets = widgets || (marks & Component::kUiWidgetMark);
    }
    std::size_t index = panelIndex.empty() ? static_cast<std::size_t>(-1) : panelIndex.back();
    bool pushed = false;
    // A disabled panel opens no entry, and the widgets below it go to the enclosing active panel,
    // if there is one.
    if (here && here->isActiveAndEnabled()) {
        panels.push_back({here, seq++, {}});
        panelIndex.push_back(panels.size() - 1);
        index = panels.size() - 1;
        current = here;
        pushed = true;
    }
    // A non-null current means panelIndex had an entry or one was just pushed, so index is valid
    // here.
    if (current && widgets) {
        for (Component* c : obj.components()) {
            if (!(c->kindMarks() & Component::kUiWidgetMark)) continue;
            auto* w = static_cast<UIWidget*>(c);
            if (w->isAlive() && w->enabled()) panels[index].widgets.emplace_back(seq++, w);
        }
    }
    for (GameObject* child : obj.children()) collect(*child, current, panels, panelIndex, seq);
    if (pushed) panelIndex.pop_back();
}

}  // namespace

std::vector<UIPanel*> UIDrawOrder::compute() {
    UIRegistry& r = registry();
    // Panels not reached this time (inactive) keep no stale list.
    for (UIPanel* p : r.panels) p->drawOrder_.clear();
    // Widgets not reached this time (inactive) lose their draw call.
    for (UIWidget* w : registry().widgets) w->hasDrawCall_ = false;
    std::vector<PanelEntry> panels;
    std::vector<std::size_t> panelIndex;
    std::size_t seq = 0;
    for (GameObject* root : roots()) collect(*root, nullptr, panels, panelIndex, seq);
    // Most frames nothing changed its depth: the lists are in order already and need no sort.
    const auto panelBefore = [](const PanelEntry& a, const PanelEntry& b) {
        // Panels of depth 5, 0 and 5, met in that order, come out as second, first, third: seq
        // settles the tie.
        return a.panel->depth() != b.panel->depth() ? a.panel->depth() < b.panel->depth()
                                                    : a.seq < b.seq;
    };
    if (!std::is_sorted(panels.begin(), panels.end(), panelBefore))
        std::stable_sort(panels.begin(), panels.end(), panelBefore);
    std::vector<UIPanel*> out;
    out.reserve(panels.size());
    // The counter runs on across panels: if the first panel has two widgets they get 3000 and
    // 3001, and the next panel's first widget gets 3002.
    int queue = 3000;
    for (auto& p : panels) {
        const auto widgetBefore = [](const auto& a, const auto& b) {
            return a.second->depth() != b.second->depth() ? a.second->depth() < b.second->depth()
                                                          : a.first < b.first;
        };
        if (!std::is_sorted(p.widgets.begin(), p.widgets.end(), widgetBefore))
            std::stable_sort(p.widgets.begin(), p.widgets.end(), widgetBefore);
        p.panel->drawOrder_.clear();
        for (auto& [s, w] : p.widgets) {
            p.panel->drawOrder_.push_back(w);
            w->drawCall_ = {p.panel, queue++, p.panel->sortingOrder()};
            w->hasDrawCall_ = true;
        }
        out.push_back(p.panel);
    }
    // The result is stored before the callbacks below run, so an onDrawCall that reads the order
    // finds it current instead of starting the pass again. If a callback changes the hierarchy,
    // the stored version no longer matches and the next read recomputes.
    r.order = out;
    r.orderVersion = detail::hierarchyVersion;
    r.ordered = true;
    // Snapshot: a widget told its place may change the hierarchy.
    std::vector<Ref<UIWidget>> placed;
    for (UIPanel* p : out)
        for (UIWidget* w : p->drawOrder_) placed.emplace_back(w);
    // An earlier callback may have destroyed a widget, which empties its Ref, or caused a new pass
    // that left it without a draw call; both are skipped.
    for (auto& ref : placed)
        if (UIWidget* w = ref.get(); w && w->hasDrawCall_) w->onDrawCall(w->drawCall_);
    return out;
}

const std::vector<UIPanel*>& UIDrawOrder::current() {
    UIRegistry& r = registry();
    // The ordered flag forces the first pass even if the version still equals the initial 0. The
    // reference returned is to the registry's own list, which a later pass replaces.
    if (!r.ordered || r.orderVersion != detail::hierarchyVersion) compute();
    return r.order;
}

void UIDrawOrder::ensureRegistered() {
    installSystems();
}

}  // namespace engine
