#pragma once
// Draws the scene as the UI toolkit orders it. Every widget of every panel and every skeleton
// is one item; items are drawn by sorting order, then render queue (the toolkit gives widgets
// 3000 upwards: panels by depth, then widgets by depth), a skeleton after the widget whose
// queue its materials carry (a model placed in a widget's order), ties in the order found.
// Panel and widget alpha and colour multiply down the hierarchy; clipping panels cut what
// their widgets draw; hidden objects draw nothing.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/canvas.h"
#include "engine/render/letterbox.h"
#include "engine/render/lru_cache.h"
#include "engine/render/skeleton_painter.h"
#include "engine/render/sprite_cache.h"
#include "engine/render/text.h"

namespace engine {
class GameObject;
class UISprite;
class UILabel;
class UIWidget;
class UIPanel;
class SkeletonAnimation;
}  // namespace engine

namespace engine::render {

class FontLibrary;

struct FrameStats {
    int sprites = 0;
    int labels = 0;
    int skeletons = 0;
    int placeholders = 0;  // missing sprites and skeletons
};

class SceneRenderer {
  public:
    // Uses the process's font library unless one is given.
    explicit SceneRenderer(FontLibrary* fonts = nullptr);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws one frame: bars black, the picture area cleared to the background, then the
    // scene, in the UI order as it is now (worked out again only if something changed).
    void draw(Canvas& canvas, const Letterbox& box);

    // Colour of the picture behind everything.
    void setBackground(Rgba8 color) { background_ = color; }
    Rgba8 background() const { return background_; }
    // Draw skeleton captions (the animation's name under each model): off by default, since
    // a crowd's captions run into each other; a look at the animations switches them on.
    void setCaptions(bool on) { captions_ = on; }

    // World units to design pixels (top left origin, y down). By default through the UI
    // camera: under a UI root of scale 1 the world's origin is the screen's centre.
    void setWorldToDesign(std::function<Vec2(Vec3)> map) { worldToDesign_ = std::move(map); }
    Vec2 worldToDesign(Vec3 world) const;

    const FrameStats& lastFrame() const { return stats_; }
    TextRenderer& text() { return *text_; }
    SpriteCache& sprites() { return *sprites_; }
    // Bytes of the figure pictures kept.
    std::size_t figureBytes() const { return figures_.bytes(); }

  private:
    struct Item;
    Vec2 toCanvas(Vec3 world) const;
    // An object's local space to canvas pixels (kept for the frame being drawn).
    const Affine2& objectToCanvas(const GameObject& obj);
    IRect clipFor(const UIPanel* panel);
    // The steps of a frame: the widgets and skeletons in draw order, then the bars and
    // background and each of them drawn.
    void paintBackdrop(Canvas& canvas, const Letterbox& box);
    std::vector<Item> collectItems() const;
    void drawItems(const std::vector<Item>& items);
    // The picture a sprite shows at pw x ph pixels (a placeholder when its sprite is missing);
    // `fileImage` tells whether it is a picture file rather than a drawn shape.
    std::shared_ptr<const Image> spritePicture(UISprite& sprite, const SpriteInfo* info, float pw,
                                               float ph, bool& fileImage);
    struct SpriteShot;
    // Where a sprite lands and what it shows this frame; false when it shows nothing.
    bool aimSprite(UISprite& sprite, const Color& color, SpriteShot& shot);
    void drawSprite(UISprite& sprite, const SpriteShot& shot, IRect clip);
    void drawLabel(UILabel& label, const Color& color, IRect clip);
    void drawSkeleton(SkeletonAnimation& skeleton);
    void drawFigure(SkeletonPose pose, const Affine2& toCanvas);
    void drawFigureText(const SkeletonPose& pose, const Affine2& toCanvas,
                        const std::string& words);

    std::unique_ptr<TextRenderer> text_;
    std::unique_ptr<SpriteCache> sprites_;
    std::function<Vec2(Vec3)> worldToDesign_;
    Canvas* canvas_ = nullptr;
    Letterbox box_;
    Rgba8 background_{20, 26, 34, 255};
    bool captions_ = false;
    FrameStats stats_;
    std::size_t items_ = 0;  // items of the last frame, to size the next one's list
    Affine2 worldToCanvas_;
    std::unordered_map<const GameObject*, Affine2> affines_;
    // Skeleton poses drawn once and kept.
    LruCache<std::string, std::shared_ptr<const Image>> figures_{kFigureBudget};
};

}  // namespace engine::render
