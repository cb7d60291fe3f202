#pragma once
// The UI data model a renderer walks: panels (draw order of everything below them, alpha,
// clipping) and widgets (depth, colour, alpha, size, pivot). Coordinates are UI units: under a
// UI root of scale 1 a unit is one pixel of the 1280 x 720 design screen, y up.
//
// Draw order: panels by depth (ties by their order in the hierarchy), and within a panel its
// widgets by depth (ties by hierarchy order). A widget belongs to the nearest panel at or
// above its object. The order is worked out when it is read (a widget's draw call, a panel's
// draw order, the renderer) and only after something it depends on changed (the hierarchy,
// activation, enabling, components, a depth or sorting order); each widget then knows its
// render queue (3000 upwards in draw order) and its panel's sorting order.

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/skeleton/mesh_renderer.h"

namespace engine {

class UIPanel;
class UIWidget;

// Where a widget's rectangle sits around its object's position.
enum class Pivot { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// The offset of a pivot as a fraction of the size: (0,0) bottom left .. (1,1) top right.
Vec2 pivotOffset(Pivot pivot);

struct Rect {
    float x = 0;  // left
    float y = 0;  // bottom
    float width = 0;
    float height = 0;

    bool contains(Vec2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    float right() const { return x + width; }
    float top() const { return y + height; }
};

class UIPanel : public Behaviour {
  public:
    enum class Clipping { None, SoftClip, ConstrainButDontClip };

    UIPanel();
    // A copy for a copied object: the settings, joining the panels like a new one.
    UIPanel(const UIPanel& other);
    ~UIPanel() override;

    int depth() const { return depth_; }
    void setDepth(int depth);
    float alpha() const { return alpha_; }
    void setAlpha(float a);
    // The alpha times the alphas of the panels above this one.
    float finalAlpha() const;

    // Sorting order of the models drawn with this panel (skeletons in the UI).
    int sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(int order);

    Clipping clipping() const { return clipping_; }
    void setClipping(Clipping c) { clipping_ = c; }
    // The clip region in the panel's local space: centre and size.
    Vec2 baseClipCenter() const { return clipCenter_; }
    Vec2 baseClipSize() const { return clipSize_; }
    void setBaseClipRegion(Vec2 center, Vec2 size) {
        clipCenter_ = center;
        clipSize_ = size;
    }
    Vec2 clipSoftness() const { return softness_; }
    void setClipSoftness(Vec2 s) { softness_ = s; }
    // Moves what is seen inside the clip region (a scroll view moves the panel and the offset
    // in opposite directions so the clip stays in place on screen).
    Vec2 clipOffset() const { return clipOffset_; }
    void setClipOffset(Vec2 offset) { clipOffset_ = offset; }
    bool clipsChildren() const { return clipping_ == Clipping::SoftClip; }

    // The clip region in the panel's local space (region centre + clip offset).
    Rect localClipRect() const;
    // The clip region in the world (rotation ignored).
    Rect worldClipRect() const;
    // Whether a world point is inside this panel's clipping and that of every clipping panel
    // above it (always true without clipping).
    bool isVisible(Vec2 world) const;

    // The panel above this one, or null.
    UIPanel* parentPanel() const;
    // The nearest panel at or above `obj`.
    static UIPanel* find(const GameObject& obj);

    // Widgets drawn by this panel in draw order (worked out again first if it is out of date).
    const std::vector<UIWidget*>& drawOrder() const;

    // Every live panel.
    static const std::vector<UIPanel*>& all();

  private:
    friend class UIDrawOrder;
    int depth_ = 0;
    float alpha_ = 1.0f;
    int sortingOrder_ = 0;
    Clipping clipping_ = Clipping::None;
    Vec2 clipCenter_{};
    Vec2 clipSize_{1280.0f, 720.0f};
    Vec2 softness_{};
    Vec2 clipOffset_{};
    std::vector<UIWidget*> drawOrder_;
};

// Where a widget drew last: its place in the overall draw order.
struct UIDrawCall {
    UIPanel* panel = nullptr;
    int renderQueue = 0;   // 3000 upwards in draw order
    int sortingOrder = 0;  // the panel's
};

class UIWidget : public Behaviour {
  public:
    UIWidget();
    // A copy for a copied object: the settings, joining the widgets like a new one.
    UIWidget(const UIWidget& other);
    ~UIWidget() override;

    int depth() const { return depth_; }
    void setDepth(int depth);

    const Color& color() const { return color_; }
    void setColor(const Color& c) { color_ = c; }
    float alpha() const { return color_.a; }
    void setAlpha(float a);
    // alpha times the alpha of the panel chain.
    float finalAlpha() const;
    // colour with the final alpha.
    Color finalColor() const;

    int width() const { return width_; }
    int height() const { return height_; }
    void setWidth(int w);
    void setHeight(int h);
    void setSize(int w, int h) {
        setWidth(w);
        setHeight(h);
    }
    Pivot pivot() const { return pivot_; }
    void setPivot(Pivot p) { pivot_ = p; }

    // Keep a box collider on the object the size of the widget.
    bool autoResizeBoxCollider = false;
    void resizeCollider();

    // The rectangle in the object's local space, from size and pivot.
    Rect localRect() const;
    // The four world corners: bottom left, top left, top right, bottom right.
    std::vector<Vec3> worldCorners() const;

    // The nearest panel at or above this widget.
    UIPanel* panel() const { return UIPanel::find(gameObject()); }
    // Shown: active, enabled, and of a final alpha above 0.
    bool isVisible() const;

    // The place in the draw order (worked out again first if it is out of date); null while
    // the widget is not drawn (hidden, disabled, under no panel).
    const UIDrawCall* drawCall() const;

    // ---- overridable parts (models in the UI and custom widgets) ----------------------
    // Run each time the draw order is worked out and gives this widget a place in it (a model
    // in the UI hands its render queue to its materials here, before the frame is drawn).
    virtual void onDrawCall(const UIDrawCall& call) { (void)call; }
    virtual MaterialRef material() const { return nullptr; }
    virtual void setMaterial(MaterialRef material) { (void)material; }
    virtual std::shared_ptr<const Shader> shader() const { return nullptr; }
    virtual void setShader(std::shared_ptr<const Shader> shader) { (void)shader; }
    // Appends the widget's geometry (quads of four vertices). Widgets that draw nothing of
    // their own add nothing; a model widget adds a quad far off screen to get a draw call.
    virtual void onFill(std::vector<Vec3>& vertices, std::vector<Vec2>& uvs,
                        std::vector<Color>& colors) {
        (void)vertices;
        (void)uvs;
        (void)colors;
    }

    // Every live widget (in no particular order).
    static const std::vector<UIWidget*>& all();

    void onEnable() override;

  private:
    friend class UIDrawOrder;
    int depth_ = 0;
    Color color_ = Color::white();
    int width_ = 100;
    int height_ = 100;
    Pivot pivot_ = Pivot::Center;
    bool hasDrawCall_ = false;
    UIDrawCall drawCall_;
    std::size_t registryIndex_ = 0;  // the place in all()
    void join();
};

// The ordering pass over every panel and widget.
class UIDrawOrder {
  public:
    // Works the order out now: panels in draw order, each with its widgets in draw order.
    static std::vector<UIPanel*> compute();
    // The panels in draw order, worked out again only if something changed since last time.
    static const std::vector<UIPanel*>& current();
    // Installs the engine's systems once.
    static void ensureRegistered();
};

}  // namespace engine
