/*
 * Draws the live UI panels and skeleton animations onto a canvas as one frame. draw() stores the
 * canvas and letterbox, works out the world map, gathers and sorts the visible items, and hands
 * them to drawItems. That places the sprites first to learn what opaque ones cover, then paints
 * backdrop, sprites, labels and skeletons from back to front. The drawing helpers read canvas_,
 * box_, worldToCanvas_ and the per-frame transform cache affines_, so they depend on draw() having
 * set these. Pictures of sprites, text and figures come from sprites_, text_ and figures_, which
 * are kept between frames.
 */
#include "engine/render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/fonts.h"
#include "engine/render/skeleton_painter.h"
#include "engine/skeleton/mesh_renderer.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/camera.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"

namespace engine::render {

namespace {

// Stands in for widgets without a draw call and for skeletons whose material names no queue, so
// both tie at the same place in the sort.
constexpr int kDefaultQueue = 3000;

// Whether canvas points are numbers and near enough to be drawn at all.
bool drawable(std::initializer_list<Vec2> points) {
    for (const Vec2& p : points) {
        // The tests are written as "not less than" so that a NaN, for which every comparison is
        // false, is refused along with points that are too far away.
        if (!(std::fabs(p.x) < 1e6f) || !(std::fabs(p.y) < 1e6f)) return false;
    }
    return true;
}

float len(Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// Relies on the pivots being numbered row by row from the top left, three to a row: value 5 gives
// column 2 and row 1, the right end of the middle row. Reordering the enum would move text in
// every label.
int pivotColumn(Pivot p) {
    return static_cast<int>(p) % 3;
}
int pivotRow(Pivot p) {
    return static_cast<int>(p) / 3;
}

// Walks depth first, an object before its children, and this order later breaks ties between
// skeletons. An inactive object ends the walk for its whole subtree.
void collectSkeletons(GameObject& obj, std::vector<SkeletonAnimation*>& out) {
    if (!obj.activeInHierarchy()) return;
    for (Component* c : obj.components()) {
        // Most components of a screen are plain widgets: skip the costly cast for them.
        const std::type_info& type = typeid(*c);
        // typeid matches the exact class, so a class derived from one of these still reaches the
        // dynamic_cast below and is judged correctly, just more slowly.
        if (type == typeid(UISprite) || type == typeid(UILabel) || type == typeid(UIPanel))
            continue;
        if (auto* s = dynamic_cast<SkeletonAnimation*>(c); s && s->enabled()) out.push_back(s);
    }
    for (GameObject* child : obj.children()) collectSkeletons(*child, out);
}

// The map from a box (u right, v down, in pixels of an image of size iw x ih) onto the
// quadrilateral with top left `tl`, width edge `ux` and height edge `vy`, mirrored as asked.
Affine2 boxMap(Vec2 tl, Vec2 ux, Vec2 vy, float iw, float ih, bool flipU, bool flipV) {
    // Dividing by the image size makes the far edge land on the quad's far corner: with iw = 100
    // and ux = (200, 0), u = 100 lands 200 pixels right of tl.
    Affine2 m{ux.x / iw, ux.y / iw, vy.x / ih, vy.y / ih, tl.x, tl.y};
    // The mirror stands on the right of the product, so it acts first, in image pixels: u becomes
    // iw - u and the picture stays inside the same quad.
    if (flipU) m = m * Affine2{-1.0f, 0.0f, 0.0f, 1.0f, iw, 0.0f};
    if (flipV) m = m * Affine2{1.0f, 0.0f, 0.0f, -1.0f, 0.0f, ih};
    return m;
}

// Text at (x, y), over an edge of the colour `edge` (none when transparent): the letters in
// that colour moved a little each way under them.
void blitOutlined(Canvas& canvas, const Image& img, int x, int y, Rgba8 tint, const Color& edge,
                  int pixelSize) {
    if (edge.a > 0.0f) {
        Rgba8 e = toRgba8(edge);
        // The edge fades with the letters: an opaque edge under a tint of alpha 128 is drawn at
        // 128.
        e.a = static_cast<std::uint8_t>(e.a * tint.a / 255);
        // One pixel of offset for each 14 of letter size, so 28 gives 2. The minimum of 1 matters
        // twice: small text keeps an edge, and the loops below, which step by this value, come to
        // an end.
        const int o = std::max(1, pixelSize / 14);
        for (int dy = -o; dy <= o; dy += o)
            for (int dx = -o; dx <= o; dx += o)
                if (dx || dy) canvas.blit(img, x + dx, y + dy, e);
    }
    canvas.blit(img, x, y, tint);
}

Rgba8 tintOf(const Color& c) {
    return toRgba8(c);
}

}  // namespace

// One thing to draw. Either widget and panel are set or skeleton is, and the drawing loop tests
// skeleton to tell which. The pointers are borrowed from the scene for the length of a frame.
struct SceneRenderer::Item {
    int sortingOrder;
    int queue;
    int kind;  // 0 widget, 1 skeleton
    // Position in gathering order, unique within a frame. It is the last sort key and keeps a
    // panel's own widget order.
    std::size_t seq;
    UIWidget* widget;
    const UIPanel* panel;
    SkeletonAnimation* skeleton;
    Color color;  // the widget's colour with its final alpha
};

// A null library falls back to the shared one. The sprite cache is built from *text_, so text_ has
// to be declared before sprites_ in the class, since members are initialised in declaration order.
SceneRenderer::SceneRenderer(FontLibrary* fonts)
    : text_(std::make_unique<TextRenderer>(fonts ? *fonts : FontLibrary::instance())),
      sprites_(std::make_unique<SpriteCache>(*text_)) {}

SceneRenderer::~SceneRenderer() = default;

// A custom mapping, when set, replaces the camera altogether. Otherwise the camera's position
// lands in the middle of the design area, and y is turned over because world y grows upwards and
// design y downwards. Without a main camera the world origin takes the middle.
Vec2 SceneRenderer::worldToDesign(Vec3 world) const {
    if (worldToDesign_) return worldToDesign_(world);
    // The UI camera looks at its own position, one world unit to a design pixel.
    Vec3 cam{};
    if (UICamera* c = UICamera::main()) cam = c->transform().position();
    return {world.x - cam.x + static_cast<float>(kDesignWidth) * 0.5f,
            static_cast<float>(kDesignHeight) * 0.5f - (world.y - cam.y)};
}

Vec2 SceneRenderer::toCanvas(Vec3 world) const {
    return box_.toOutput(worldToDesign(world));
}

// Recursive and remembered: an object's map is its parent's times its own, so siblings share the
// work done for their ancestors. Roots start from worldToCanvas_, which draw() must have set
// before the first call.
const Affine2& SceneRenderer::objectToCanvas(const GameObject& obj) {
    if (auto it = affines_.find(&obj); it != affines_.end()) return it->second;
    const Transform& t = obj.transform();
    const Vec3 p = t.localPosition();
    const Vec3 sc = t.localScale();
    // Read from right to left: scale, then rotate, then move. Depth and any turn out of the screen
    // plane play no part.
    const Affine2 local = Affine2::translate(p.x, p.y) * Affine2::rotate(t.localRotationZ()) *
                          Affine2::scale(sc.x, sc.y);
    const Affine2 parent = obj.parent() ? objectToCanvas(*obj.parent()) : worldToCanvas_;
    return affines_.emplace(&obj, parent * local).first->second;
}

// Starts from the letterbox picture and narrows it by each clipping panel on the way up, the given
// one included. A null panel leaves the whole viewport, and an empty result means that nothing
// inside can show.
IRect SceneRenderer::clipFor(const UIPanel* panel) {
    IRect clip = box_.viewport;
    for (const UIPanel* p = panel; p; p = p->parentPanel()) {
        if (!p->clipsChildren()) continue;
        const Rect r = p->worldClipRect();
        const Vec2 a = toCanvas({r.x, r.y, 0.0f});
        const Vec2 b = toCanvas({r.right(), r.top(), 0.0f});
        // The map turns y over and a custom one may mirror x, so the two corners are sorted before
        // a width and height are taken from them.
        const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
        const float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
        if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) {
            // A clip area that can't be computed counts as empty, so the panel's contents are left
            // out of the frame.
            return {};
        }
        // Clamping comes before rounding because turning a float beyond the range of int into an
        // int is undefined.
        const IRect pr{static_cast<int>(std::lround(std::clamp(x0, -1e6f, 1e6f))),
                       static_cast<int>(std::lround(std::clamp(y0, -1e6f, 1e6f))),
                       static_cast<int>(std::lround(x1 - x0)),
                       static_cast<int>(std::lround(y1 - y0))};
        clip = clip.intersect(pr);
    }
    return clip;
}

void SceneRenderer::draw(Canvas& canvas, const Letterbox& box) {
    canvas_ = &canvas;
    box_ = box;
    stats_ = {};
    canvas.resetClip();

    // World to canvas: the camera's view and the letterbox (both keep straight lines).
    const Vec2 o = toCanvas({0.0f, 0.0f, 0.0f});
    // The images of the origin and of one unit step along each axis fix the whole map. This holds
    // for an affine mapping; a custom worldToDesign_ that bends lines would be flattened to its
    // behaviour near the origin.
    const Vec2 ex = toCanvas({1.0f, 0.0f, 0.0f}) - o;
    const Vec2 ey = toCanvas({0.0f, 1.0f, 0.0f}) - o;
    worldToCanvas_ = {ex.x, ex.y, ey.x, ey.y, o.x, o.y};
    affines_.clear();
    // items_ still holds last frame's count here, used as a guess at how many objects will be
    // looked up. A wrong guess costs time but changes nothing drawn.
    affines_.reserve(items_ * 2 + 16);

    const std::vector<Item> items = collectItems();
    drawItems(items);
    items_ = items.size();
    canvas.resetClip();
    canvas_ = nullptr;
    // The keys are addresses of scene objects, which may move or be destroyed before the next
    // frame, so no entry may outlive this one.
    affines_.clear();
}

void SceneRenderer::paintBackdrop(Canvas& canvas, const Letterbox& box) {
    // Bars black, the picture the background colour.
    const IRect& v = box.viewport;
    const Rgba8 black{0, 0, 0, 255};
    // The top and bottom bars span the full width and the side bars just the viewport's height, so
    // no pixel is filled twice.
    canvas.fillRect({0, 0, canvas.width(), v.y}, black);
    canvas.fillRect({0, v.bottom(), canvas.width(), canvas.height() - v.bottom()}, black);
    canvas.fillRect({0, v.y, v.x, v.h}, black);
    canvas.fillRect({v.right(), v.y, canvas.width() - v.right(), v.h}, black);
    Rgba8 back = background_;
    // Forced opaque so that the previous frame can't show through a translucent background colour.
    back.a = 255;
    canvas.fillRect(v, back);
}

// Answers what is visible in this frame in drawing order, back to front. Widgets are gathered
// panel by panel, then skeletons from the object tree, and one sort merges the two.
std::vector<SceneRenderer::Item> SceneRenderer::collectItems() const {
    std::vector<Item> items;
    items.reserve(items_);
    std::size_t seq = 0;
    const std::vector<UIPanel*> panels = UIDrawOrder::current();
    for (UIPanel* panel : panels) {
        const float panelAlpha = panel->finalAlpha();
        for (UIWidget* w : panel->drawOrder()) {
            Color c = w->color();
            c.a *= panelAlpha;
            // Leaves out widgets that are disabled or have faded away with their panel. A NaN
            // alpha fails the test as well.
            if (!(c.a > 0.0f) || !w->isActiveAndEnabled()) continue;
            const UIDrawCall* call = w->drawCall();
            // The draw call's order and queue win over the panel's, so a widget sorts with the
            // batch it belongs to.
            items.push_back({call ? call->sortingOrder : panel->sortingOrder(),
                             call ? call->renderQueue : kDefaultQueue, 0, seq++, w, panel, nullptr,
                             c});
        }
    }
    std::vector<SkeletonAnimation*> skeletons;
    // The walk over the whole object tree is skipped when no skeleton exists.
    if (SkeletonAnimation::liveCount() > 0)
        for (GameObject* root : roots()) collectSkeletons(*root, skeletons);
    for (SkeletonAnimation* s : skeletons) {
        int order = 0;
        int queue = kDefaultQueue;
        if (MeshRenderer* mr = s->meshRenderer()) {
            order = mr->sortingOrder();
            const auto& mats = mr->materials();
            // A negative queue on the material counts as unset and leaves the default in place, as
            // does a missing material.
            if (!mats.empty() && mats[0] && mats[0]->renderQueue() >= 0) {
                queue = mats[0]->renderQueue();
            }
        }
        items.push_back({order, queue, 1, seq++, nullptr, nullptr, s, {}});
    }
    // Order first, then queue; on a tie a widget goes before a skeleton, so a skeleton with the
    // same order and queue as a panel is drawn over it. The last key is unique, so no two items
    // compare equal.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.kind != b.kind) return a.kind < b.kind;
        return a.seq < b.seq;
    });
    return items;
}

namespace {

// A widget's rectangle on the canvas: its top left corner, its width and height edges and
// their lengths in pixels.
struct CanvasQuad {
    Vec2 tl;
    Vec2 ux;
    Vec2 vy;
    float pw = 0.0f;
    float ph = 0.0f;
};

// How a filled sprite is cut (none for other sprites and full ones).
FillSpec fillOf(const UISprite& sprite) {
    FillSpec fill;
    // An amount of 1 or more, or NaN, means an uncut sprite. Amounts of 0 and below don't get this
    // far, as aimSprite drops them.
    if (sprite.type() != UISprite::Type::Filled || !(sprite.fillAmount() < 1.0f)) return fill;
    fill.amount = sprite.fillAmount();
    fill.invert = sprite.invert();
    switch (sprite.fillDirection()) {
        case UISprite::FillDirection::Horizontal:
            fill.kind = FillKind::Horizontal;
            break;
        case UISprite::FillDirection::Vertical:
            fill.kind = FillKind::Vertical;
            break;
        case UISprite::FillDirection::Radial90:
            fill.kind = FillKind::Radial90;
            break;
        case UISprite::FillDirection::Radial180:
            fill.kind = FillKind::Radial180;
            break;
        case UISprite::FillDirection::Radial360:
            fill.kind = FillKind::Radial360;
            fill.origin = 2;  // from the top, clockwise
            break;
    }
    return fill;
}

// A straight cut of an upright sprite: part of the picture onto part of the widget.
void drawStraightCut(Canvas& canvas, const Image& picture, const FillSpec& fill,
                     const CanvasQuad& q, Rgba8 tint) {
    // The same share is taken from the picture and from the widget, so the visible part keeps its
    // scale. With a 200 pixel wide picture on a 100 pixel widget, an amount of 0.25 puts 50 source
    // pixels onto 25; inverted, the source starts at 150 and the target 75 pixels from the left.
    const float a = std::clamp(fill.amount, 0.0f, 1.0f);
    const bool fromEnd = fill.invert;
    IRect src{0, 0, picture.width(), picture.height()};
    RectF dst{q.tl.x, q.tl.y, q.pw, q.ph};
    if (fill.kind == FillKind::Horizontal) {
        src.w = static_cast<int>(std::lround(static_cast<float>(picture.width()) * a));
        dst.w = q.pw * a;
        if (fromEnd) {
            src.x = picture.width() - src.w;
            dst.x = q.tl.x + q.pw - dst.w;
        }
    } else {
        src.h = static_cast<int>(std::lround(static_cast<float>(picture.height()) * a));
        dst.h = q.ph * a;
        // Rows count downwards, so filling from the bottom moves both starts down: at 0.25, an 80
        // pixel high picture on a 40 pixel widget uses rows 60 to 79 and begins 30 pixels below
        // the top.
        if (!fromEnd) {  // from the bottom
            src.y = picture.height() - src.h;
            dst.y = q.tl.y + q.ph - dst.h;
        }
    }
    // A tiny amount can round to no source pixels, as 200 * 0.002 does, and then nothing is drawn.
    if (src.w > 0 && src.h > 0) canvas.blitScaled(picture, src, dst, tint);
}

// Nine parts of an upright sliced picture: corners at their own size times `k` (the widget's
// scale), edges and middle stretched.
void drawNineSliced(Canvas& canvas, const Image& picture, const SpriteInfo& info, float k,
                    const CanvasQuad& q, Rgba8 tint) {
    const Vec2 tl = q.tl;
    const float pw = q.pw, ph = q.ph;
    // Borders are held to half the picture, so that opposite ones can't overlap and the middle
    // part's size can't turn negative.
    const int sl = std::min(info.borderLeft, picture.width() / 2);
    const int sr = std::min(info.borderRight, picture.width() / 2);
    const int st = std::min(info.borderTop, picture.height() / 2);
    const int sb = std::min(info.borderBottom, picture.height() / 2);
    // Corners on the canvas are held to half the widget. A border of 20 at k = 1.5 wants 30
    // pixels, but on a widget 40 wide it gets 20, and the two sides meet with no middle.
    const float dl = std::min(static_cast<float>(sl) * k, pw / 2);
    const float dr = std::min(static_cast<float>(sr) * k, pw / 2);
    const float dt = std::min(static_cast<float>(st) * k, ph / 2);
    const float db = std::min(static_cast<float>(sb) * k, ph / 2);
    // Cut lines of the picture, matched one for one by those of the canvas in dx and dy: column i
    // runs from entry i to entry i + 1.
    const int sx[4] = {0, sl, picture.width() - sr, picture.width()};
    const int sy[4] = {0, st, picture.height() - sb, picture.height()};
    const float dx[4] = {tl.x, tl.x + dl, tl.x + pw - dr, tl.x + pw};
    const float dy[4] = {tl.y, tl.y + dt, tl.y + ph - db, tl.y + ph};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const IRect src{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]};
            const RectF dst{dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]};
            // Parts without area are passed over: a missing border, or a middle squeezed out by
            // the corners.
            if (src.w > 0 && src.h > 0 && dst.w > 0 && dst.h > 0) {
                canvas.blitScaled(picture, src, dst, tint);
            }
        }
    }
}

// What a label asks the text renderer for at `pixelSize` pixels per letter, in a box of
// pw x ph pixels.
TextRequest labelRequest(const UILabel& label, float pw, float ph, float perUnit, int pixelSize) {
    TextRequest req;
    req.spans = label.visibleSpans();
    // Nothing to write, so the rest stays at its defaults; drawLabel tests for empty spans before
    // it renders.
    if (req.spans.empty()) return req;
    req.font = label.font();
    // Caps the letter size, and with it the size of the text picture, however far the label is
    // scaled up.
    req.pixelSize = std::min(pixelSize, 512);
    req.spacingY = static_cast<int>(std::lround(static_cast<float>(label.spacingY()) * perUnit));
    req.maxLines = label.maxLineCount();
    const int wrap = static_cast<int>(std::floor(pw + 0.5f));
    // Shrinking needs both limits. Clamped and height-resizing labels wrap at the width alone, and
    // drawLabel cuts off the lines that a clamped one has too many. Freely resizing labels get no
    // limit.
    switch (label.overflow()) {
        case UILabel::Overflow::ShrinkContent:
            req.maxWidth = wrap;
            req.maxHeight = static_cast<int>(std::floor(ph + 0.5f));
            req.shrinkToFit = true;
            break;
        case UILabel::Overflow::ClampContent:
        case UILabel::Overflow::ResizeHeight:
            req.maxWidth = wrap;
            break;
        case UILabel::Overflow::ResizeFreely:
            break;
    }
    const int column = pivotColumn(label.pivot());
    switch (label.alignment()) {
        // Automatic alignment follows the pivot's column, so text hangs from the side the label is
        // anchored at.
        case UILabel::Alignment::Automatic:
            req.align = column == 0   ? TextAlign::Left
                        : column == 2 ? TextAlign::Right
                                      : TextAlign::Center;
            break;
        // Justified text is set flush left, without stretching its lines.
        case UILabel::Alignment::Left:
        case UILabel::Alignment::Justified:
            req.align = TextAlign::Left;
            break;
        case UILabel::Alignment::Center:
            req.align = TextAlign::Center;
            break;
        case UILabel::Alignment::Right:
            req.align = TextAlign::Right;
            break;
    }
    return req;
}

}  // namespace

std::shared_ptr<const Image> SceneRenderer::spritePicture(UISprite& sprite, const SpriteInfo* info,
                                                          float pw, float ph, bool& fileImage) {
    // Held between 1 and 4096 pixels a side, so a thin sprite still gets a picture and a hugely
    // scaled one doesn't ask for an enormous one. The upper limit is applied before rounding to
    // keep the value within int.
    const int iw = std::max(1, static_cast<int>(std::lround(std::min(pw, 4096.0f))));
    const int ih = std::max(1, static_cast<int>(std::lround(std::min(ph, 4096.0f))));
    fileImage = false;
    if (!info) {
        ++stats_.placeholders;
        return sprites_->missing(iw, ih);
    }
    if (auto file = sprites_->imageFile(sprite.atlas() ? sprite.atlas()->name() : "", info->name)) {
        fileImage = true;
        return file;
    }
    // Sliced sprites keep their corners at the sprite's pixel size; simple ones stretch.
    const float perUnit = sprite.width() > 0 ? pw / static_cast<float>(sprite.width()) : 1.0f;
    // Canvas pixels per sprite unit: a sprite 60 units wide drawn 90 pixels wide gives 1.5.
    float cornerScale = perUnit;
    if (sprite.type() == UISprite::Type::Simple || sprite.type() == UISprite::Type::Filled) {
        const float sx = info->width > 0 ? pw / static_cast<float>(info->width) : perUnit;
        const float sy = info->height > 0 ? ph / static_cast<float>(info->height) : perUnit;
        // Simple and filled sprites scale from the atlas size, and the smaller ratio decides: a 50
        // x 100 entry drawn at 100 x 100 gives 2 and 1, so corners are scaled by 1.
        cornerScale = std::min(sx, sy);
    }
    return sprites_->shape(sprite.atlas(), *info, iw, ih, cornerScale);
}

// A sprite placed on the canvas for this frame: its tint, its quad and the picture it shows.
struct SceneRenderer::SpriteShot {
    // Set as the last step of aimSprite. Until it is true the other fields may be half filled, so
    // drawItems tests it before using them.
    bool ok = false;
    Rgba8 tint;
    CanvasQuad q;
    bool flipU = false;
    bool flipV = false;
    bool axisAligned = false;
    bool fileImage = false;
    FillSpec fill;
    // Shared ownership keeps the picture alive until it is drawn, even if its cache lets go of it
    // while later sprites are being placed.
    std::shared_ptr<const Image> picture;
};

// Works out where a sprite lands and what it shows without touching the canvas, since drawItems
// needs this for all sprites before it paints the first. False means there is nothing to draw.
bool SceneRenderer::aimSprite(UISprite& sprite, const Color& color, SpriteShot& shot) {
    const SpriteInfo* info = sprite.spriteInfo();
    if (!info && sprite.spriteName().empty()) return false;  // nothing chosen: nothing to show
    shot.tint = tintOf(color);
    if (shot.tint.a == 0) return false;
    // A filled sprite at 0 shows nothing, and a NaN amount is treated the same way.
    if (sprite.type() == UISprite::Type::Filled && !(sprite.fillAmount() > 0.0f)) return false;

    const Affine2& m = objectToCanvas(sprite.gameObject());
    const engine::Rect lr = sprite.localRect();
    const Vec2 bl = m.apply({lr.x, lr.y});
    // Local y grows upwards, so the top edge is at top(), and vy runs from the top left corner
    // down to the bottom left.
    const Vec2 tl = m.apply({lr.x, lr.top()});
    const Vec2 tr = m.apply({lr.right(), lr.top()});
    const Vec2 ux = tr - tl;
    const Vec2 vy = bl - tl;
    const float pw = len(ux), ph = len(vy);
    if (!drawable({bl, tl, tr})) return false;
    // Sprites thinner than half a pixel either way are dropped.
    if (!(pw >= 0.5f) || !(ph >= 0.5f) || !std::isfinite(pw) || !std::isfinite(ph)) return false;
    shot.q = {tl, ux, vy, pw, ph};
    shot.flipU =
        sprite.flip() == UISprite::Flip::Horizontally || sprite.flip() == UISprite::Flip::Both;
    shot.flipV =
        sprite.flip() == UISprite::Flip::Vertically || sprite.flip() == UISprite::Flip::Both;
    // True when the quad is upright and the picture is neither turned nor mirrored, whether by the
    // flip setting or by a negative scale. The plain scaled blits, nine-slicing and the cover test
    // depend on it.
    shot.axisAligned = std::fabs(ux.y) < 0.01f && std::fabs(vy.x) < 0.01f && ux.x > 0.0f &&
                       vy.y > 0.0f && !shot.flipU && !shot.flipV;
    shot.picture = spritePicture(sprite, info, pw, ph, shot.fileImage);
    if (!shot.picture || shot.picture->empty()) return false;
    shot.fill = fillOf(sprite);
    shot.ok = true;
    return true;
}

namespace {

// Slicing at draw time concerns picture files with at least one border. Shapes are given their
// corner scale when they are made, so slicing them here would scale the corners twice.
bool slicedFile(const UISprite& sprite, bool fileImage) {
    const SpriteInfo* info = sprite.spriteInfo();
    return fileImage && sprite.type() == UISprite::Type::Sliced && info &&
           (info->borderLeft || info->borderRight || info->borderTop || info->borderBottom);
}

// The canvas pixels a sprite surely paints opaque (so nothing drawn before it shows there):
// an upright, untinted-alpha whole picture whose rows from edge to edge are opaque, drawn at
// its own size or as one colour. Empty when there is no such part.
IRect opaqueCover(const UISprite& sprite, const CanvasQuad& q, const Image& picture, Rgba8 tint,
                  bool axisAligned, bool fileImage, FillKind fill, const IRect& clip) {
    // A translucent, cut, turned or sliced sprite claims no cover. Claiming too little just costs
    // time, while claiming too much would leave holes where the items below were skipped.
    if (tint.a != 255 || fill != FillKind::None || !axisAligned || slicedFile(sprite, fileImage))
        return {};
    // Bounds the numbers before they become ints: two values below 1e7 still add up to far less
    // than an int holds.
    constexpr float kFar = 1e7f;
    if (!(std::fabs(q.tl.x) < kFar) || !(std::fabs(q.tl.y) < kFar) || !(q.pw < kFar) ||
        !(q.ph < kFar))
        return {};
    // The pixels the blit covers (their centres inside the quad), as the canvas works them out.
    const int x0 = static_cast<int>(std::ceil(q.tl.x - 0.5f));
    const int y0 = static_cast<int>(std::ceil(q.tl.y - 0.5f));
    const int x1 = static_cast<int>(std::ceil(q.tl.x + q.pw - 0.5f));
    const int y1 = static_cast<int>(std::ceil(q.tl.y + q.ph - 0.5f));
    int top = 0, bottom = 0;
    if (picture.uniform()) {
        // With a single colour throughout, the alpha byte of the first pixel speaks for the whole
        // picture at any scale.
        if ((picture.data()[0] >> 24) != 255) return {};
        top = y0;
        bottom = y1;
    } else {
        // Opaque rows are counted in picture pixels, so they match canvas rows just when the
        // picture is drawn at its own size.
        if (picture.width() != x1 - x0 || picture.height() != y1 - y0) return {};
        top = y0 + picture.opaqueTop();
        bottom = y0 + picture.opaqueBottom();
    }
    if (bottom <= top || x1 <= x0) return {};
    // Pixels outside the clip aren't painted by this sprite and so can't hide anything.
    return IRect{x0, top, x1 - x0, bottom - top}.intersect(clip);
}

// Multiplied as long long so that large rectangles don't overflow. An empty one counts as 0, so
// any real cover replaces it.
long long area(const IRect& r) {
    return r.empty() ? 0 : static_cast<long long>(r.w) * r.h;
}

}  // namespace

void SceneRenderer::drawSprite(UISprite& sprite, const SpriteShot& shot, IRect clip) {
    Canvas& canvas = *canvas_;
    const Image& picture = *shot.picture;
    const CanvasQuad& q = shot.q;
    const Rgba8 tint = shot.tint;
    const Vec2 tl = q.tl, ux = q.ux, vy = q.vy;
    const float pw = q.pw, ph = q.ph;
    ++stats_.sprites;
    canvas.setClip(clip);

    // A picture file drawn at another size is stretched to the widget (corners sliced).
    const float srcW = static_cast<float>(picture.width());
    const float srcH = static_cast<float>(picture.height());
    const FillSpec& fill = shot.fill;
    // Straight cuts of upright sprites need no copy of the picture, as they just choose a smaller
    // source and target.
    if ((fill.kind == FillKind::Horizontal || fill.kind == FillKind::Vertical) &&
        shot.axisAligned) {
        drawStraightCut(canvas, picture, fill, q, tint);
        return;
    }
    if (fill.kind != FillKind::None) {
        // The picture may be shared with the cache and with other sprites, so the cut is made in a
        // copy. Radial fills take this path, and so do straight ones on a turned or mirrored
        // sprite.
        Image cut = picture;
        applyFill(cut, fill);
        canvas.blitTransformed(cut, boxMap(tl, ux, vy, srcW, srcH, shot.flipU, shot.flipV), tint);
        return;
    }
    // A turned or mirrored sliced file fails this test and is stretched as a whole by the last
    // branch.
    if (slicedFile(sprite, shot.fileImage) && shot.axisAligned) {
        const float k = sprite.width() > 0 ? pw / static_cast<float>(sprite.width()) : 1.0f;
        drawNineSliced(canvas, picture, *sprite.spriteInfo(), k, q, tint);
    } else if (shot.axisAligned) {
        canvas.blitScaled(picture, {0, 0, picture.width(), picture.height()}, {tl.x, tl.y, pw, ph},
                          tint);
    } else {
        canvas.blitTransformed(picture, boxMap(tl, ux, vy, srcW, srcH, shot.flipU, shot.flipV),
                               tint);
    }
}

void SceneRenderer::drawItems(const std::vector<Item>& items) {
    // Each sprite is placed first, so that what an opaque sprite covers is known before the
    // items under it are drawn: their pixels there are left alone.
    std::unordered_map<const UIPanel*, IRect> clips;
    std::vector<SpriteShot> shots(items.size());
    std::vector<IRect> clipOf(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        // Skeletons have no panel and hide nothing. Their clip entry stays empty, which is why the
        // drawing loop has to check for a skeleton before it checks the clip.
        if (item.skeleton) continue;
        auto it = clips.find(item.panel);
        // Widgets of one panel share its clip, so the walk up the panel's parents is made once a
        // frame for each.
        if (it == clips.end()) it = clips.emplace(item.panel, clipFor(item.panel)).first;
        clipOf[i] = it->second;
        if (clipOf[i].empty()) continue;
        if (auto* sprite = dynamic_cast<UISprite*>(item.widget))
            aimSprite(*sprite, item.color, shots[i]);
    }
    // hidden[i]: the largest cover of the items drawn after item i.
    std::vector<IRect> hidden(items.size());
    IRect largest;
    // Runs from front to back. An item is given the cover known so far before its own is
    // considered, otherwise an opaque sprite would hide itself. If item 5 covers 100 x 100 and
    // item 3 covers 300 x 200, items 3 and 4 get the first area and items 0 to 2 the second.
    for (std::size_t i = items.size(); i-- > 0;) {
        hidden[i] = largest;
        const SpriteShot& s = shots[i];
        if (!s.ok) continue;
        // The cast is sound because ok is set just for widgets that the dynamic_cast above found
        // to be sprites.
        const IRect cover = opaqueCover(static_cast<const UISprite&>(*items[i].widget), s.q,
                                        *s.picture, s.tint, s.axisAligned, s.fileImage, s.fill.kind,
                                        clipOf[i].intersect(box_.viewport));
        if (area(cover) > area(largest)) largest = cover;
    }
    // By now the largest cover takes in the whole frame, which is right for the backdrop, as it
    // lies under every item.
    canvas_->setHidden(largest);
    paintBackdrop(*canvas_, box_);

    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        canvas_->setHidden(hidden[i]);
        if (item.skeleton) {
            canvas_->setClip(box_.viewport);
            drawSkeleton(*item.skeleton);
            continue;
        }
        if (clipOf[i].empty()) continue;
        if (shots[i].ok) {
            drawSprite(static_cast<UISprite&>(*item.widget), shots[i], clipOf[i]);
        } else if (auto* label = dynamic_cast<UILabel*>(item.widget)) {
            drawLabel(*label, item.color, clipOf[i]);
        }
    }
    // Lifts the mask, so that whatever is drawn on this canvas next isn't left out.
    canvas_->setHidden({});
}

void SceneRenderer::drawLabel(UILabel& label, const Color& color, IRect clip) {
    Canvas& canvas = *canvas_;
    const Rgba8 tint = tintOf(color);
    if (tint.a == 0 || label.text().empty()) return;
    const Affine2& m = objectToCanvas(label.gameObject());
    const engine::Rect lr = label.localRect();
    const Vec2 bl = m.apply({lr.x, lr.y});
    const Vec2 tl = m.apply({lr.x, lr.top()});
    const Vec2 tr = m.apply({lr.right(), lr.top()});
    const Vec2 ux = tr - tl;
    const Vec2 vy = bl - tl;
    float pw = len(ux), ph = len(vy);
    if (!drawable({bl, tl, tr})) return;
    // Pixels per UI unit along the label's height (its scale and the letterbox).
    const float perUnit = len({m.c, m.d});
    if (!std::isfinite(perUnit) || !(perUnit > 0.0f)) return;
    const int pixelSize =
        static_cast<int>(std::lround(static_cast<float>(label.fontSize()) * perUnit));
    if (pixelSize < 1) return;

    const TextRequest req = labelRequest(label, pw, ph, perUnit, pixelSize);
    if (req.spans.empty()) return;
    // img refers into this result, so text has to stay in scope until the blit.
    auto text = text_->render(req);
    const Image& img = text->image;
    if (img.empty()) return;
    ++stats_.labels;

    const float bw = static_cast<float>(img.width());
    const float bh = static_cast<float>(img.height());
    float x = 0.0f;
    // Text wider than its box gets a negative offset and spills evenly: 120 pixels in a box of 100
    // start at -10. Left-aligned text stays at 0.
    if (req.align == TextAlign::Center) x = (pw - bw) * 0.5f;
    if (req.align == TextAlign::Right) x = pw - bw;
    const int row = pivotRow(label.pivot());
    // The pivot's row sets the vertical place: top, middle or bottom of the box.
    float y = row == 0 ? 0.0f : row == 1 ? (ph - bh) * 0.5f : ph - bh;

    const bool axisAligned =
        std::fabs(ux.y) < 0.01f && std::fabs(vy.x) < 0.01f && ux.x > 0.0f && vy.y > 0.0f;
    // The cut is meant for lines below the box, so the clip is widened by 1000 pixels on each side
    // to keep long words and outlines from being trimmed sideways.
    if (label.overflow() == UILabel::Overflow::ClampContent && axisAligned) {
        // Lines beyond the box are cut off.
        clip = clip.intersect({static_cast<int>(std::floor(tl.x - 1e3f)),
                               static_cast<int>(std::floor(tl.y)), static_cast<int>(pw + 2e3f),
                               static_cast<int>(std::ceil(ph))});
    }
    canvas.setClip(clip);
    if (axisAligned) {
        blitOutlined(canvas, img, static_cast<int>(std::lround(tl.x + x)),
                     static_cast<int>(std::lround(tl.y + y)), tint, label.outline(), req.pixelSize);
    } else {
        // The text was already rendered at canvas size, so the edges are reduced to unit vectors:
        // they turn the picture without scaling it again. The fallbacks avoid a division by zero
        // when the box has no width or height.
        const Vec2 ex = pw > 0.0f ? ux * (1.0f / pw) : Vec2{1.0f, 0.0f};
        const Vec2 ey = ph > 0.0f ? vy * (1.0f / ph) : Vec2{0.0f, 1.0f};
        const Vec2 origin = tl + ex * x + ey * y;
        canvas.blitTransformed(img, {ex.x, ex.y, ey.x, ey.y, origin.x, origin.y}, tint);
    }
}

void SceneRenderer::drawSkeleton(SkeletonAnimation& skeleton) {
    SkeletonPose pose;
    const SkeletonDataRef& data = skeleton.skeletonData();
    float scale = 1.0f;
    if (!data) {
        pose.missing = true;
        pose.boundsX = -40.0f;
        pose.boundsY = 0.0f;
        pose.boundsWidth = 80.0f;
        pose.boundsHeight = 80.0f;
        ++stats_.placeholders;
    } else {
        pose.look = data->shape();
        pose.style = data->style();
        const Color& look = data->color();
        const Color& tint = skeleton.color();
        // The data's colour and the component's are multiplied channel by channel, so fading the
        // component fades the figure.
        pose.color = {look.r * tint.r, look.g * tint.g, look.b * tint.b, look.a * tint.a};
        const SkeletonBounds& b = data->bounds();
        pose.boundsX = b.x;
        pose.boundsY = b.y;
        // Data without a usable size gets 100 units a side, as a figure of no extent couldn't be
        // drawn.
        pose.boundsWidth = b.width > 0.0f ? b.width : 100.0f;
        pose.boundsHeight = b.height > 0.0f ? b.height : 100.0f;
        scale = std::isfinite(data->scale()) ? data->scale() : 1.0f;
        // Track 0 alone decides the pose. With nothing playing, the animation fields keep their
        // defaults.
        if (const TrackEntry* e = skeleton.state().getCurrent(0)) {
            pose.animation = e->animationName();
            pose.time = e->animationTime();
            pose.duration = e->animationEnd();
        }
    }
    if (!(pose.color.a > 0.0f) && !pose.missing) return;
    // Flipping negates x alone, so the figure mirrors about its object's origin.
    const float sx = skeleton.flipX() ? -scale : scale;
    const Affine2 m = objectToCanvas(skeleton.gameObject()) * Affine2::scale(sx, scale);
    ++stats_.skeletons;
    // The order counts: the words go over the figure and the caption over both.
    drawFigure(pose, m);
    if (const std::string words = figureText(pose); !words.empty()) drawFigureText(pose, m, words);
    if (captions_) paintCaption(*canvas_, pose, m, *text_);
}

void SceneRenderer::drawFigureText(const SkeletonPose& pose, const Affine2& m,
                                   const std::string& words) {
    // Written across the middle of the figure in the display face, outlined in dark.
    const Vec2 centre =
        m.apply({pose.boundsX + pose.boundsWidth * 0.5f, pose.boundsY + pose.boundsHeight * 0.5f});
    // The absolute values keep the size positive when a flip or the upward world y makes the scale
    // negative.
    const float height = std::fabs(m.d) * pose.boundsHeight;
    const float width = std::fabs(m.a) * pose.boundsWidth;
    if (!drawable({centre}) || !(height >= 8.0f) || !(width >= 8.0f)) return;
    const auto alpha = static_cast<std::uint8_t>(std::clamp(pose.color.a, 0.0f, 1.0f) * 255.0f);
    // Starts at 30% of the figure's height, at most 400, and shrinks from there to fit one line: a
    // figure 200 pixels tall asks for 60 pixel letters in a space 100 high.
    TextRequest req =
        TextRequest::plain(words, Color::white(), std::min(400, static_cast<int>(height * 0.3f)));
    req.font = "Logo";
    req.bold = true;
    req.maxWidth = static_cast<int>(width * 0.9f);
    req.maxHeight = static_cast<int>(height * 0.5f);
    req.shrinkToFit = true;
    req.maxLines = 1;
    auto text = text_->render(req);
    const Image& img = text->image;
    if (img.empty()) return;
    const int x = static_cast<int>(std::lround(centre.x)) - img.width() / 2;
    const int y = static_cast<int>(std::lround(centre.y)) - img.height() / 2;
    const int o = std::max(2, img.height() / 14);
    const Rgba8 edge{20, 16, 40, alpha};
    // Eight dark copies around the letters, shifted down by half the offset so the edge is heavier
    // below: with o = 4 they lie from 2 pixels above to 6 below.
    for (int dy = -o; dy <= o; dy += o)
        for (int dx = -o; dx <= o; dx += o)
            if (dx || dy) canvas_->blit(img, x + dx, y + dy + o / 2, edge);
    const Rgba8 look = toRgba8(pose.color);
    canvas_->blit(img, x, y, Rgba8{look.r, look.g, look.b, alpha});
}

namespace {

// Puts the pose's tint (opaque, 16 levels a channel) and the map's linear part (1/128 steps) on
// the figure cache's grid and answers the key of the picture they make.
std::string figureKey(SkeletonPose& pose, Affine2& linear, int phase) {
    // Sixteen levels fit one hex digit of the key: 0.5 becomes level 8 and is painted as 8/15.
    const auto level = [](float v) {
        return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 15.0f));
    };
    const int lr = level(pose.color.r), lg = level(pose.color.g), lb = level(pose.color.b);
    // The rounded colour is written back so that the picture is painted from the same values the
    // key names. Alpha is set to 1, so the caller has to read the real one beforehand.
    pose.color = {static_cast<float>(lr) / 15.0f, static_cast<float>(lg) / 15.0f,
                  static_cast<float>(lb) / 15.0f, 1.0f};
    // A factor of 0.3 becomes step 38, or 0.296875. The rounding moves a point by at most 1/256 of
    // its distance along each axis, under a pixel at 200 units.
    const auto step = [](float v) { return static_cast<int>(std::lround(v * 128.0f)); };
    const int qa = step(linear.a), qb = step(linear.b), qc = step(linear.c), qd = step(linear.d);
    linear.a = static_cast<float>(qa) / 128.0f;
    linear.b = static_cast<float>(qb) / 128.0f;
    linear.c = static_cast<float>(qc) / 128.0f;
    linear.d = static_cast<float>(qd) / 128.0f;
    char buf[160];
    std::snprintf(buf, sizeof buf, "|%d|%x%x%x|%d|%d|%d|%d|%d", phase, lr, lg, lb, qa, qb, qc, qd,
                  pose.missing ? 1 : 0);
    std::string key = pose.look;
    key.append("|").append(pose.style).append("|").append(pose.animation).append(buf);
    // The bounds belong to the key because they shape the picture: the same look and animation at
    // another size must not share an entry.
    key.append("|")
        .append(std::to_string(pose.boundsX))
        .append(",")
        .append(std::to_string(pose.boundsY));
    key.append(",")
        .append(std::to_string(pose.boundsWidth))
        .append(",")
        .append(std::to_string(pose.boundsHeight));
    return key;
}

}  // namespace

void SceneRenderer::drawFigure(SkeletonPose pose, const Affine2& m) {
    Canvas& canvas = *canvas_;
    // Where the figure can reach on the canvas, for the map without its translation.
    Affine2 linear = m;
    // The position is left out of the picture and added back at the blit, so a figure that moves
    // without changing reuses the same one.
    linear.tx = linear.ty = 0.0f;
    const RectF reach = figureReach(pose);
    auto [x0, y0, x1, y1] = linear.mapBox(reach);
    const bool finite = std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) &&
                        std::isfinite(y1) && std::fabs(m.tx) < 1e6f && std::fabs(m.ty) < 1e6f;
    if (!finite) return;
    const float area = (x1 - x0) * (y1 - y0);
    // The limit of 262144 pixels keeps large pictures out of the cache. A figure with no
    // measurable area is painted directly too.
    if (!(area > 0.0f) || area > 512.0f * 512.0f) {
        // Big figures (full-screen backdrops) are drawn straight onto the frame.
        paintFigure(canvas, pose, m);
        return;
    }
    // Poses are kept as pictures, 24 to an animation. The picture is of the figure at full
    // opacity, its alpha applied when it is blitted, and of its tint and its linear map on a
    // coarse grid (16 levels a channel, 1/128 steps): a fade, a flash or a scale tween reuses
    // a handful of pictures instead of making one a frame.
    constexpr int kPhases = 24;
    int phase = 0;
    if (pose.duration > 0.0f) {
        // Progress 0.5 gives phase 12, and the pose is moved to the middle of that phase: 12.5 /
        // 24 of a 2 second animation is about 1.04 seconds. The clamp keeps a progress of 1 in the
        // last phase, 23.
        phase = std::clamp(static_cast<int>(animationProgress(pose) * kPhases), 0, kPhases - 1);
        pose.time = (static_cast<float>(phase) + 0.5f) / kPhases * pose.duration;
    }
    // Has to be read before figureKey, which resets the pose's alpha to 1.
    const float alpha = std::clamp(pose.color.a, 0.0f, 1.0f);
    const std::string key = figureKey(pose, linear, phase);
    {
        // Measured again because figureKey rounded the map. The picture's size and offset must fit
        // the rounded one it is painted with, or its edges could be cut off.
        const auto [qx0, qy0, qx1, qy1] = linear.mapBox(reach);
        x0 = qx0;
        y0 = qy0;
        x1 = qx1;
        y1 = qy1;
    }

    // Rounds outwards to whole pixels: a reach from -12.4 to 20.2 starts at -13 and, ending at 21,
    // makes a picture 34 wide.
    const int ox = static_cast<int>(std::floor(x0));
    const int oy = static_cast<int>(std::floor(y0));
    const std::shared_ptr<const Image>* kept = figures_.find(key);
    if (!kept) {
        const int w = static_cast<int>(std::ceil(x1)) - ox;
        const int h = static_cast<int>(std::ceil(y1)) - oy;
        Canvas picture(w, h);
        picture.clearTransparent();
        // Moves the reach's top left corner to pixel (0, 0) of the small canvas. The blit below
        // adds ox and oy back.
        paintFigure(picture, pose,
                    Affine2::translate(-static_cast<float>(ox), -static_cast<float>(oy)) * linear);
        auto image = std::make_shared<Image>(w, h);
        std::copy(picture.pixels(), picture.pixels() + static_cast<std::size_t>(w) * h,
                  image->data());
        image->buildRuns();
        // The key's length is counted with the pixels, so the cost given to the cache takes in
        // both.
        const std::size_t bytes = image->bytes() + key.size();
        kept = &figures_.add(key, std::move(image), bytes);
    }
    // White leaves the picture's colours as they are, so the fade comes from alpha alone and one
    // picture serves each step of it.
    const Rgba8 tint{255, 255, 255, static_cast<std::uint8_t>(std::lround(alpha * 255.0f))};
    // The position is rounded to a whole pixel: with tx = 100.6 and ox = -13 the picture starts at
    // 88.
    canvas.blit(**kept, static_cast<int>(std::lround(m.tx)) + ox,
                static_cast<int>(std::lround(m.ty)) + oy, tint);
}

}  // namespace engine::render
