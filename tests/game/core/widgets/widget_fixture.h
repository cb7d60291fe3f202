#pragma once
// A UI world for the widget tests: a UI root with its camera, the game manager (for the click
// sound and the language), a receiver of messages and pointer helpers.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/testing/world.h"
#include "engine/core/tween.h"
#include "engine/physics/collider.h"
#include "engine/ui/automation.h"
#include "engine/ui/camera.h"
#include "engine/ui/input.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "game/core/manager/game_manager.h"
#include "game/core/register.h"

namespace widget_test {

// Records every call of the handlers it was made with: the handler's name, the sender's name
// and the real time of the call.
class Receiver : public engine::Behaviour {
  public:
    struct Call {
        std::string handler;
        std::string sender;
        float at;
    };
    explicit Receiver(std::vector<std::string> names) : names_(std::move(names)) {}
    void awake() override {
        for (const auto& n : names_) {
            handle(n, [this, n](engine::GameObject& go) {
                calls.push_back({n, go.name(), engine::Time::realtimeSinceStartup()});
            });
        }
    }
    int count(const std::string& handler) const {
        int n = 0;
        for (const auto& c : calls) n += c.handler == handler ? 1 : 0;
        return n;
    }
    std::vector<Call> calls;

  private:
    std::vector<std::string> names_;
};

class UiWorld {
  public:
    engine::testing::World world;
    GameManager* gm = nullptr;
    engine::GameObject* root = nullptr;
    engine::GameObject* camera = nullptr;

    UiWorld() {
        registerCore();
        gm = GameManager::Instance();
        root = &engine::UIRoot::create();
        camera = root->find("Camera");
        // Let the manager's start-up settle.
        world.step(2);
        stopSounds();
    }

    // An object under the camera with a sprite and a box hit area of 200 x 80 at (x, y).
    engine::GameObject& widgetObject(const std::string& name, float x = 0.0f, float y = 0.0f,
                                     bool active = true) {
        engine::GameObject& obj = engine::GameObject::create(name, camera);
        obj.transform().setLocalPosition({x, y, 0.0f});
        if (!active) obj.setActive(false);
        auto& sprite = obj.addComponent<engine::UISprite>("Common", "btn_blue");
        sprite.setSize(200, 80);
        obj.addComponent<engine::BoxCollider2D>(engine::Vec2(200.0f, 80.0f));
        return obj;
    }

    Receiver& receiver(std::vector<std::string> names) {
        return engine::GameObject::create("receiver").addComponent<Receiver>(std::move(names));
    }

    static engine::Vec2 pointOf(const engine::GameObject& obj) {
        auto p = engine::UIAutomation::hitPoint(obj);
        EXPECT_TRUE(p.has_value()) << obj.name() << " has no hit area";
        return p.value_or(engine::Vec2{});
    }
    // A whole tap (down and up) in the next frame.
    void tap(engine::GameObject& obj) {
        EXPECT_TRUE(engine::UIAutomation::tapObject(obj));
        world.step();
    }
    void down(engine::GameObject& obj) {
        engine::Input::pointerDown(0, pointOf(obj));
        world.step();
    }
    void up(engine::GameObject& obj) {
        engine::Input::pointerUp(0, pointOf(obj));
        world.step();
    }
    void moveTo(engine::Vec2 screen) {
        engine::Input::pointerMove(0, screen);
        world.step();
    }
    void upAt(engine::Vec2 screen) {
        engine::Input::pointerUp(0, screen);
        world.step();
    }

    // Effect sources now playing this clip ("button" for the click sound).
    int playing(const std::string& clip) const {
        int n = 0;
        for (const auto& s : gm->EffectAudios)
            if (s && s->isPlaying() && s->clip() && s->clip()->name() == clip) ++n;
        return n;
    }
    void stopSounds() {
        for (const auto& s : gm->EffectAudios)
            if (s) s->stop();
    }
    // Freezes the game as a popup does: engine and tween time stand still.
    static void freeze(bool frozen) {
        engine::Time::setTimeScale(frozen ? 0.0f : 1.0f);
        engine::tweens().setTimeScale(frozen ? 0.0f : 1.0f);
    }
};

}  // namespace widget_test
