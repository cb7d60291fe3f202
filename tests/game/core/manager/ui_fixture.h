/*
 * Starts a manager on a known device, builds a UI root and gives tests helpers to find popups, use
 * them and read them. Popups are looked up by name among the camera's direct children. Input goes
 * through UIAutomation, and each input helper then steps one frame so that its effect can be
 * checked at once.
 */
#pragma once
// The manager's test world with a UI root and its camera, as every scene has.

#include "engine/audio/audio_source.h"
#include "engine/ui/automation.h"
#include "engine/ui/camera.h"
#include "engine/ui/label.h"
#include "engine/ui/widget.h"
#include "game/core/manager/ui_popup.h"
#include "manager_fixture.h"

class UiTest : public ManagerTest {
  protected:
    void SetUp() override {
        // The preferences are in place before launch(), so the manager starts with this device key
        // and language.
        engine::Prefs::setString("privateKey", "test-device-0001");
        engine::Prefs::setInt("Launguage", 23);
        gm_ = &launch();
        root_ = &engine::UIRoot::create();
        camera_ = root_->find("Camera");
        ASSERT_NE(camera_, nullptr);
        world().step();
    }

    // The first child of that name, hidden ones included, or nullptr.
    engine::GameObject* popup(std::string_view name) const {
        for (engine::GameObject* c : camera_->children())
            if (c->name() == name) return c;
        return nullptr;
    }
    // Counts hidden children too, so a popup opened twice shows up as 2.
    int countNamed(std::string_view name) const {
        int n = 0;
        for (engine::GameObject* c : camera_->children())
            if (c->name() == name) ++n;
        return n;
    }
    static std::string text(engine::GameObject& root, std::string_view path) {
        engine::GameObject* obj = root.find(path);
        auto* l = obj ? obj->getComponent<engine::UILabel>() : nullptr;
        return l ? l->text() : "<none>";
    }
    // Taps a child of a popup and lets the frame handle it.
    void tap(engine::GameObject& popupObj, std::string_view path) {
        engine::GameObject* obj = popupObj.find(path);
        ASSERT_NE(obj, nullptr) << path;
        ASSERT_TRUE(engine::UIAutomation::tapObject(*obj)) << path;
        world().step();
    }
    void backKey() {
        engine::UIAutomation::backKey();
        world().step();
    }
    // Effect sources playing this clip.
    int playing(std::string_view clip) const {
        int n = 0;
        // Empty slots and sources without a clip are skipped. The same clip on two sources counts
        // twice.
        for (auto& s : gm_->EffectAudios)
            if (s && s->isPlaying() && s->clip() && s->clip()->name() == clip) ++n;
        return n;
    }

    engine::Ref<GameManager> gm_;
    engine::Ref<engine::GameObject> root_;
    engine::Ref<engine::GameObject> camera_;
};
