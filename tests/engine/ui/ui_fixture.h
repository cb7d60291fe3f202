#pragma once
// A UI root with panels and buttons for the UI tests.

#include <string>
#include <vector>

#include "engine/core/testing/world.h"
#include "engine/physics/collider.h"
#include "engine/ui/camera.h"
#include "engine/ui/events.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"

namespace uitest {

// Writes every event its object receives, with the object's name, into a shared log.
class Recorder : public engine::Behaviour, public engine::UIEventHandler {
  public:
    explicit Recorder(std::vector<std::string>* log) : log_(log) {}
    void onPress(bool pressed) override { put(pressed ? "press" : "release"); }
    void onClick() override { put("click"); }
    void onDragStart() override { put("dragstart"); }
    void onDrag(engine::Vec2) override { put("drag"); }
    void onDragEnd() override { put("dragend"); }
    void onDragOut(engine::GameObject&) override { put("dragout"); }
    void onDragOver(engine::GameObject&) override { put("dragover"); }
    void onDrop(engine::GameObject& d) override { put("drop:" + d.name()); }

  private:
    void put(const std::string& what) { log_->push_back(name() + " " + what); }
    std::vector<std::string>* log_;
};

class UIFixture {
  public:
    UIFixture() : root(engine::UIRoot::create()), camera(*root.find("Camera")) {}

    engine::GameObject& panel(const std::string& name, int depth,
                              engine::GameObject* parent = nullptr) {
        auto& obj = world.create(name, parent ? parent : &camera);
        obj.addComponent<engine::UIPanel>().setDepth(depth);
        return obj;
    }

    // A button of the given size centred at a world point, with a sprite widget of `depth`.
    engine::GameObject& button(engine::GameObject& parent, const std::string& name, engine::Vec2 at,
                               engine::Vec2 size, int depth) {
        auto& obj = world.create(name, &parent);
        obj.transform().setLocalPosition({at.x, at.y, 0});
        auto& sprite = obj.addComponent<engine::UISprite>("Common", "btn_blue");
        sprite.setSize(static_cast<int>(size.x), static_cast<int>(size.y));
        sprite.setDepth(depth);
        obj.addComponent<engine::BoxCollider2D>(size);
        obj.addComponent<Recorder>(&events);
        return obj;
    }

    // Screen point of a world point.
    static engine::Vec2 screen(engine::Vec2 world) {
        return engine::UICamera::toScreen(engine::Vec3(world.x, world.y, 0));
    }

    engine::testing::World world;
    engine::GameObject& root;
    engine::GameObject& camera;
    std::vector<std::string> events;
};

}  // namespace uitest
