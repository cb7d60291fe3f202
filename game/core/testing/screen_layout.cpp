/*
 * Measures where widgets and label texts land on the design screen and reports layout faults as
 * readable lines. Widget corners are taken relative to the main UI camera, text rectangles are
 * derived from those boxes, and textLayoutFaults() first collects the visible texts and then
 * checks them against the screen, the panel and one another.
 */
#include "game/core/testing/screen_layout.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/ui/camera.h"

bool ScreenRect::holds(const ScreenRect& inner, float slack) const {
    return inner.left >= left - slack && inner.right <= right + slack &&
           inner.bottom >= bottom - slack && inner.top <= top + slack;
}

// The shared extent is the smaller far edge minus the larger near edge, negative when the two are
// apart. Spans 0..10 and 9.8..20 share 0.2, which is within the default slack of 0.5, so texts
// that merely touch do not count.
bool ScreenRect::overlaps(const ScreenRect& o, float slack) const {
    return std::min(right, o.right) - std::max(left, o.left) > slack &&
           std::min(top, o.top) - std::max(bottom, o.bottom) > slack;
}

std::string ScreenRect::describe() const {
    std::ostringstream s;
    s << "[" << std::lround(left) << ".." << std::lround(right) << " x " << std::lround(bottom)
      << ".." << std::lround(top) << "]";
    return s.str();
}

ScreenRect screenArea() {
    const float w = engine::UIRoot::kDesignWidth / 2.0f;
    const float h = engine::UIRoot::kDesignHeight / 2.0f;
    return {-w, -h, w, h};
}

ScreenRect screenRect(const engine::UIWidget& w) {
    engine::Vec3 cam{};
    if (engine::UICamera* c = engine::UICamera::main()) cam = c->transform().position();
    // Starts inside out, so the first corner replaces all four edges.
    ScreenRect r{1e9f, 1e9f, -1e9f, -1e9f};
    for (const engine::Vec3& p : w.worldCorners()) {
        r.left = std::min(r.left, p.x - cam.x);
        r.right = std::max(r.right, p.x - cam.x);
        r.bottom = std::min(r.bottom, p.y - cam.y);
        r.top = std::max(r.top, p.y - cam.y);
    }
    return r;
}

ScreenRect textRect(const engine::UILabel& l) {
    using Overflow = engine::UILabel::Overflow;
    const ScreenRect box = screenRect(l);
    // The ratio of box to label size carries the transform's scale over to the text: a label 200
    // wide whose box measures 100 gives 0.5. A zero size falls back to 1 to avoid dividing by it.
    const float sx = l.width() > 0 ? box.width() / static_cast<float>(l.width()) : 1.0f;
    const float sy = l.height() > 0 ? box.height() / static_cast<float>(l.height()) : 1.0f;
    engine::Vec2 size = l.printedSize();
    if (l.overflow() == Overflow::ShrinkContent) {
        // Shrunk to fit the label's box.
        const float k = std::min({1.0f, size.x > 0 ? l.width() / size.x : 1.0f,
                                  size.y > 0 ? l.height() / size.y : 1.0f});
        // Both axes take the same factor, and the 1 in the minimum keeps small text from growing.
        // Text of 300 x 40 in a 200 x 50 label gives min(1, 0.667, 1.25), so about 200 x 27.
        size = {size.x * k, size.y * k};
    }
    if (l.overflow() == Overflow::ClampContent)
        size.y = std::min(size.y, static_cast<float>(l.height()));
    const float w = size.x * sx, h = size.y * sy;
    const engine::Vec2 pivot = engine::pivotOffset(l.pivot());
    // Centred unless an alignment below overrides it; Automatic alignment follows the pivot's
    // side.
    float left = box.left + (box.width() - w) * 0.5f;
    using A = engine::UILabel::Alignment;
    const bool leftAligned = l.alignment() == A::Left || l.alignment() == A::Justified ||
                             (l.alignment() == A::Automatic && pivot.x < 0.25f);
    const bool rightAligned =
        l.alignment() == A::Right || (l.alignment() == A::Automatic && pivot.x > 0.75f);
    if (leftAligned) left = box.left;
    if (rightAligned) left = box.right - w;
    float bottom = box.bottom + (box.height() - h) * 0.5f;
    // Vertical placement depends on the pivot alone: above 0.75 the text hangs from the top edge,
    // below 0.25 it stands on the bottom one, and otherwise it stays centred.
    if (pivot.y > 0.75f) bottom = box.top - h;
    if (pivot.y < 0.25f) bottom = box.bottom;
    return {left, bottom, left + w, bottom + h};
}

namespace {

std::string pathUnder(const engine::GameObject& root, const engine::GameObject& obj) {
    std::string path = obj.name();
    for (const engine::GameObject* p = obj.parent(); p && p != &root; p = p->parent())
        path = p->name() + "/" + path;
    return path;
}

struct Shown {
    std::string path;
    ScreenRect rect;
};

bool under(const engine::GameObject& obj, const std::vector<engine::GameObject*>& roots) {
    // The walk starts at the object itself, so a listed root is left out too.
    for (const engine::GameObject* p = &obj; p; p = p->parent())
        if (std::find(roots.begin(), roots.end(), p) != roots.end()) return true;
    return false;
}

}  // namespace

std::vector<std::string> textLayoutFaults(engine::GameObject& root, const ScreenRect* panel,
                                          const std::vector<engine::GameObject*>& leaveOut) {
    std::vector<Shown> texts;
    for (engine::UILabel* l : root.getComponentsInChildren<engine::UILabel>()) {
        if (!l->isVisible() || l->plainText().find_first_not_of(" \n") == std::string::npos)
            continue;
        if (under(l->gameObject(), leaveOut)) continue;
        ScreenRect r = textRect(*l);
        // Inside a clipping panel (a scroll view) only what the clip leaves shows.
        if (engine::UIPanel* p = l->panel()) {
            const engine::Vec2 centre{(r.left + r.right) / 2, (r.bottom + r.top) / 2};
            engine::Vec3 cam{};
            if (engine::UICamera* c = engine::UICamera::main()) cam = c->transform().position();
            // The centre decides for the whole text. The camera position is added back because the
            // panel is asked in world coordinates.
            if (!p->isVisible({centre.x + cam.x, centre.y + cam.y})) continue;
            if (p->clipping() == engine::UIPanel::Clipping::SoftClip) {
                const engine::Rect c = p->worldClipRect();
                const ScreenRect clip{c.x - cam.x, c.y - cam.y, c.right() - cam.x, c.top() - cam.y};
                // Cuts the text down to its part inside the clip, so a row half scrolled out is
                // not reported for its hidden part.
                r = {std::max(r.left, clip.left), std::max(r.bottom, clip.bottom),
                     std::min(r.right, clip.right), std::min(r.top, clip.top)};
            }
        }
        texts.push_back({pathUnder(root, l->gameObject()), r});
    }
    std::vector<std::string> faults;
    for (const Shown& t : texts) {
        if (!screenArea().holds(t.rect))
            faults.push_back(t.path + " runs off the screen " + t.rect.describe());
        if (panel && !panel->holds(t.rect))
            faults.push_back(t.path + " runs out of its panel " + t.rect.describe() + " in " +
                             panel->describe());
    }
    // Starting j after i reports each pair once and never compares a text with itself.
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            if (texts[i].rect.overlaps(texts[j].rect))
                faults.push_back(texts[i].path + " " + texts[i].rect.describe() + " overlaps " +
                                 texts[j].path + " " + texts[j].rect.describe());
    return faults;
}
