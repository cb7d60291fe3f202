#pragma once
// A small UI world drawn off-screen at the design size, with helpers to build panels and
// widgets and to read the drawn colour at a world point.

#include <ostream>
#include <string>

#include "engine/core/object.h"
#include "engine/core/testing/world.h"
#include "engine/render/canvas.h"
#include "engine/render/fonts.h"
#include "engine/render/letterbox.h"
#include "engine/render/scene_renderer.h"
#include "engine/ui/camera.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"

namespace engine::render {
inline void PrintTo(const Rgba8& c, std::ostream* os) {
    *os << "rgba(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}
}  // namespace engine::render

namespace rendertest {

using engine::Color;
using engine::GameObject;
using engine::UILabel;
using engine::UIPanel;
using engine::UISprite;
using engine::Vec3;
using engine::render::Canvas;
using engine::render::Letterbox;
using engine::render::Rgba8;
using engine::render::SceneRenderer;

inline Rgba8 rgb(std::uint32_t argb) {
    return engine::render::unpackArgb(argb);
}

class RenderFixture {
  public:
    RenderFixture() : root(engine::UIRoot::create()), camera(*root.find("Camera")) {
        renderer.setBackground({0, 0, 0, 255});
        renderer.setCaptions(false);
    }
    ~RenderFixture() { engine::render::FontLibrary::instance().closeAll(); }

    GameObject& panel(const std::string& name, int depth, GameObject* parent = nullptr) {
        GameObject& obj = GameObject::create(name, parent ? parent : &camera);
        obj.addComponent<UIPanel>().setDepth(depth);
        return obj;
    }

    // A plain rectangle of one colour (the atlas's white sprite, tinted).
    UISprite& rect(GameObject& parent, const std::string& name, float x, float y, int w, int h,
                   Color color, int depth) {
        GameObject& obj = GameObject::create(name, &parent);
        obj.transform().setLocalPosition({x, y, 0.0f});
        auto& s = obj.addComponent<UISprite>("Common", "white");
        s.setSize(w, h);
        s.setColor(color);
        s.setDepth(depth);
        return s;
    }

    UILabel& label(GameObject& parent, const std::string& name, const std::string& text, float x,
                   float y, int w, int h, int depth) {
        GameObject& obj = GameObject::create(name, &parent);
        obj.transform().setLocalPosition({x, y, 0.0f});
        auto& l = obj.addComponent<UILabel>(text);
        l.setSize(w, h);
        l.setDepth(depth);
        return l;
    }

    void draw() { renderer.draw(canvas, box); }

    // The drawn colour at a world point (the world's origin is the screen's centre).
    Rgba8 at(float x, float y) const {
        const int px = static_cast<int>(x + 640.0f);
        const int py = static_cast<int>(360.0f - y);
        return rgb(canvas.pixel(px, py));
    }

    engine::testing::World world;
    GameObject& root;
    GameObject& camera;
    SceneRenderer renderer;
    Canvas canvas{1280, 720};
    Letterbox box = Letterbox::fit(1280, 720);
};

// Whether two colours differ by at most `tol` in every channel.
inline bool near(Rgba8 a, Rgba8 b, int tol = 3) {
    auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    return d(a.r, b.r) <= tol && d(a.g, b.g) <= tol && d(a.b, b.b) <= tol;
}

}  // namespace rendertest
