// Opening the robot screen with all 30 robots owned, and the parts screen on a tab of 100 parts
// (the largest inventory), each with the off-screen draw of the frame at 1280 x 720. Goal: under
// 5 ms each.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/templates.h"
#include "engine/render/canvas.h"
#include "engine/render/fonts.h"
#include "engine/render/letterbox.h"
#include "engine/render/scene_renderer.h"
#include "engine/ui/camera.h"
#include "game/core/manager/game_manager.h"
#include "game/core/testing/game_test_world.h"
#include "game/equipment/equipment_popup.h"
#include "game/equipment/register.h"
#include "game/roster/register.h"
#include "game/roster/robot_upgrade_popup.h"
#include "game/summon/register.h"

namespace {

// The world, a filled account and the drawing set-up, made once for each benchmark and kept
// through its passes, so that opening a screen is all that repeats.
struct Screens {
    GameTestWorld w;
    engine::GameObject* camera = nullptr;
    GameManager* gm = nullptr;
    engine::render::SceneRenderer renderer;
    engine::render::Canvas canvas{1280, 720};
    engine::render::Letterbox box = engine::render::Letterbox::fit(1280, 720);

    Screens() {
        registerSummon();
        registerEquipment();
        registerRoster();
        camera = engine::UIRoot::create().find("Camera");
        gm = GameManager::Instance();
        w.step();
        // Gives the account one robot for each row of the robot table, under the row's own key, so
        // the number owned follows the table. The "robots" counter reports what that came to.
        for (const auto& [key, row] : gm->RobotExcels) {
            RobotData r;
            r.rank = row.rank;
            r.hp = 10;
            r.atk = 12;
            r.def = 5;
            // All the robots share pilot "5", the one pilot added below.
            r.pilot = 5;
            gm->robotList.insert_or_assign(key, r);
        }
        gm->pilotList.insert_or_assign("5", PilotData{3});
        gm->userData.teamlist = {"1", "2", "3", "4", "5"};
        gm->userData.invensize = 100;
        int n = 0;
        // Both loops test n, since ending the inner one alone would let the next first letter go
        // on. The keys run from "AA" to "DV": three full rows of 26 and 22 more make 100, the
        // inventory size set above.
        for (char a = 'A'; a <= 'Z' && n < 100; ++a)
            for (char b = 'A'; b <= 'Z' && n < 100; ++b, ++n) {
                EquipmentData p;
                // The part n = 10 is "engine_5_2" at level 10. Every name begins with "engine_",
                // so the parts are all of one kind.
                p.f = "engine_" + std::to_string(1 + n % 6) + "_" + std::to_string(1 + n % 3);
                p.s = 10.0f;
                p.l = n % 30;
                gm->invenList.insert_or_assign(std::string{a, b}, p);
            }
    }
    // Runs before the members are destroyed, so the renderer and the canvas are still there when
    // the fonts close.
    ~Screens() { engine::render::FontLibrary::instance().closeAll(); }

    // Makes a screen under the camera and names it before the world's next step, so that step
    // already sees the name. The caller must destroy the screen.
    engine::GameObject& open(const char* path, const char* name) {
        engine::GameObject* obj = engine::instantiate(path, camera);
        obj->setName(name);
        return *obj;
    }
};

void BM_OpenRobotScreen(benchmark::State& state) {
    state.SetLabel("goal: under 5 ms");
    Screens s;
    // A first draw without the screen keeps the renderer's first-frame work out of the timed loop.
    s.renderer.draw(s.canvas, s.box);
    for (auto _ : state) {
        engine::GameObject& obj = s.open(RobotUpgradePopup::kTemplate, RobotUpgradePopup::kName);
        s.w.step();  // the opening sequence runs when the screen starts
        s.renderer.draw(s.canvas, s.box);
        benchmark::DoNotOptimize(s.canvas.pixels());
        // Closing is left out of the time, and so is the step after it, so whatever that step does
        // about the destroyed screen is not charged to the next opening.
        state.PauseTiming();
        engine::destroy(obj);
        s.w.step();
        state.ResumeTiming();
    }
    state.counters["robots"] = static_cast<double>(s.gm->robotList.size());
    state.counters["drawn_sprites"] = s.renderer.lastFrame().sprites;
}
BENCHMARK(BM_OpenRobotScreen)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_OpenPartsScreen(benchmark::State& state) {
    state.SetLabel("goal: under 5 ms");
    Screens s;
    s.renderer.draw(s.canvas, s.box);
    for (auto _ : state) {
        engine::GameObject& obj = s.open(EquipmentPopup::kTemplate, EquipmentPopup::kName);
        auto* parts = obj.getComponent<EquipmentPopup>();
        // The screen is set up and switched to its tab by direct calls before its first step, so
        // the frame drawn below already shows the chosen tab. Both calls are timed as part of
        // opening.
        parts->Init();
        parts->setTap(1);
        s.w.step();
        s.renderer.draw(s.canvas, s.box);
        benchmark::DoNotOptimize(s.canvas.pixels());
        state.PauseTiming();
        engine::destroy(obj);
        s.w.step();
        state.ResumeTiming();
    }
    // The size of the inventory, not the number of parts drawn; the sprite counter beside it tells
    // what the last frame really showed.
    state.counters["parts"] = static_cast<double>(s.gm->invenList.size());
    state.counters["drawn_sprites"] = s.renderer.lastFrame().sprites;
}
BENCHMARK(BM_OpenPartsScreen)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
