// Drawing a hub-sized screen off-screen at 1280 x 720: 2,000 sprite widgets and 100 labels,
// the text cached. Goal: under 4 ms a frame once the pictures are made.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "engine/core/object.h"
#include "engine/core/testing/world.h"
#include "engine/render/canvas.h"
#include "engine/render/fonts.h"
#include "engine/render/letterbox.h"
#include "engine/render/scene_renderer.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/camera.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::UILabel;
using engine::UIPanel;
using engine::UISprite;

// Builds a fixed screen of 2,000 sprites and 100 labels and times drawing it to an off-screen
// canvas. Two helpers create the widgets and count them, and build uses these running counts to
// fill up to the totals in its last panel. One benchmark draws the still screen; the other adds 30
// looping skeletons and also steps the world in each timed pass. Both step the world and draw once
// before timing, so pictures made on first use are not measured.
struct Hub {
    int sprites = 0;
    int labels = 0;

    UISprite& sprite(GameObject& parent, const char* atlas, const char* name, float x, float y,
                     int w, int h, int depth) {
        GameObject& o = GameObject::create(name, &parent);
        o.transform().setLocalPosition({x, y, 0});
        auto& s = o.addComponent<UISprite>(atlas, name);
        s.setSize(w, h);
        s.setDepth(depth);
        ++sprites;
        return s;
    }
    UILabel& label(GameObject& parent, const std::string& text, float x, float y, int w, int h,
                   int size, int depth) {
        GameObject& o = GameObject::create("label", &parent);
        o.transform().setLocalPosition({x, y, 0});
        auto& l = o.addComponent<UILabel>(text);
        l.setSize(w, h);
        l.setFontSize(size);
        l.setDepth(depth);
        ++labels;
        return l;
    }

    // The hub: a backdrop, a top bar with counters, a menu column, and a grid of robot cards
    // (slot, icon, frame, grade stars, level badge, bars) filling the screen.
    void build(GameObject& camera) {
        GameObject& back = GameObject::create("back", &camera);
        back.addComponent<UIPanel>().setDepth(0);
        sprite(back, "Common", "white", 0, 0, 1280, 720, 0).setColor(Color(0.1f, 0.12f, 0.18f));

        GameObject& grid = GameObject::create("grid", &camera);
        grid.addComponent<UIPanel>().setDepth(1);
        const char* icons[] = {"robot1", "robot2", "robot3", "robot4", "robot5",
                               "i_ruby", "i_gold", "i_bolt", "i_fuel", "i_box"};
        int n = 0;
        for (int row = 0; row < 10; ++row) {
            for (int col = 0; col < 20; ++col, ++n) {
                // Columns run from x = -608 to 608 and rows from y = 250 to -272; a 56 x 52 slot
                // in a 64 x 58 cell leaves gaps of 8 and 6.
                const float x = -608.0f + static_cast<float>(col) * 64.0f;
                const float y = 250.0f - static_cast<float>(row) * 58.0f;
                // A card takes eight sprites: slot, icon, frame, three stars and two bars; 200
                // cards make 1,600.
                sprite(grid, "Common", "slot", x, y, 56, 52, 1);
                // Rows are 20 wide, so each row shows the ten icons twice in the same order.
                sprite(grid, "Icons", icons[n % 10], x, y + 2, 40, 40, 2);
                sprite(grid, "Common", "frame", x, y, 56, 52, 3);
                for (int s = 0; s < 3; ++s) {
                    sprite(grid, "Common", "star", x - 14 + s * 10.0f, y - 18, 9, 9, 4);
                }
                sprite(grid, "Common", "bar_bg", x, y - 24, 48, 5, 5);
                auto& fore = sprite(grid, "Common", "bar_fore", x, y - 24, 48, 5, 6);
                fore.setType(UISprite::Type::Filled);
                fore.setFillDirection(UISprite::FillDirection::Horizontal);
                // Steps through sevenths so that the cards differ: card 0 is empty, card 6 is at
                // about 0.86, and none is full.
                fore.setFillAmount(static_cast<float>(n % 7) / 7.0f);
                // Only the first four and a half rows get a level, 90 labels; with the five of the
                // top bar that leaves five for the menu.
                if (n < 90) {
                    label(grid, "Lv." + std::to_string(1 + n % 30), x + 12, y + 18, 40, 16, 12, 7);
                }
            }
        }
        // The top bar: counters and their icons.
        GameObject& top = GameObject::create("top", &camera);
        top.addComponent<UIPanel>().setDepth(5);
        sprite(top, "Common", "popup_title", 0, 330, 1280, 60, 0);
        const char* counters[] = {"i_ruby", "i_gold", "i_bolt", "i_fuel", "i_ticket4"};
        for (int i = 0; i < 5; ++i) {
            const float x = -560.0f + static_cast<float>(i) * 240.0f;
            sprite(top, "Common", "bar_bg", x + 60, 330, 150, 36, 1);
            sprite(top, "Icons", counters[i], x, 330, 40, 40, 2);
            label(top, "[FFD700]" + std::to_string(12345 * (i + 1)) + "[-]", x + 60, 330, 140, 30,
                  22, 3);
        }
        // The rest of the 2,000: small badges and a menu column in a clipped scroll view.
        GameObject& menu = GameObject::create("menu", &camera);
        auto& clip = menu.addComponent<UIPanel>();
        clip.setDepth(6);
        clip.setClipping(UIPanel::Clipping::SoftClip);
        clip.setBaseClipRegion({560, -40}, {140, 560});
        int i = 0;
        // Must come last, as it fills what the other panels left: 1 backdrop, 1,600 grid and 11
        // top sprites make 1,612, so 388 buttons follow. The column reaches y = -26,890, far below
        // the screen, so many widgets out of sight are part of the load.
        while (sprites < 2000) {
            const float y = 200.0f - static_cast<float>(i) * 70.0f;
            sprite(menu, "Common", (i % 2) ? "btn_blue" : "btn_green", 560, y, 120, 56, 1);
            // The first five buttons bring the labels to 100; the others go without.
            if (labels < 100) label(menu, "메뉴 " + std::to_string(i), 560, y, 110, 40, 20, 2);
            ++i;
        }
    }
};

void BM_HubFrame(benchmark::State& state) {
    state.SetLabel("goal: under 4 ms");
    engine::testing::World world;
    GameObject& root = engine::UIRoot::create();
    Hub hub;
    hub.build(*root.find("Camera"));
    world.step();
    engine::render::SceneRenderer renderer;
    engine::render::Canvas canvas(1280, 720);
    const auto box = engine::render::Letterbox::fit(1280, 720);
    renderer.draw(canvas, box);  // makes the pictures once
    // No world step here: the timing covers drawing alone.
    for (auto _ : state) {
        renderer.draw(canvas, box);
        benchmark::DoNotOptimize(canvas.pixels());
    }
    state.counters["sprites"] = hub.sprites;
    state.counters["labels"] = hub.labels;
    // Taken from the last frame drawn, to set beside the counts built above.
    state.counters["drawn_sprites"] = renderer.lastFrame().sprites;
    state.counters["drawn_labels"] = renderer.lastFrame().labels;
    // The font library is a shared instance that outlives this function's locals, so it is closed
    // by hand.
    engine::render::FontLibrary::instance().closeAll();
}
BENCHMARK(BM_HubFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same screen with a battle on it: 30 animated skeletons over the cards.
void BM_HubFrameWithModels(benchmark::State& state) {
    state.SetLabel("goal: under 4 ms");
    engine::testing::World world;
    GameObject& root = engine::UIRoot::create();
    Hub hub;
    hub.build(*root.find("Camera"));
    GameObject& layer = GameObject::create("models", root.find("Camera"));
    const char* looks[] = {"robot", "enemy", "pilot"};
    for (int i = 0; i < 30; ++i) {
        GameObject& m = GameObject::create("m", &layer);
        // Three rows of ten: x from -500 to 490, y at -250, -100 and 50.
        m.transform().setLocalPosition({-500.0f + static_cast<float>(i % 10) * 110.0f,
                                        -250.0f + static_cast<float>(i / 10) * 150.0f, 0});
        // Each look is used ten times; the looping idle keeps playing however long the timing
        // runs.
        m.addComponent<engine::SkeletonAnimation>(looks[i % 3])
            .state()
            .setAnimation(0, "idle", true);
    }
    world.step();
    engine::render::SceneRenderer renderer;
    engine::render::Canvas canvas(1280, 720);
    const auto box = engine::render::Letterbox::fit(1280, 720);
    renderer.draw(canvas, box);
    for (auto _ : state) {
        // Moves the animations on between draws; its cost counts in this benchmark's frame time.
        world.step();
        renderer.draw(canvas, box);
        benchmark::DoNotOptimize(canvas.pixels());
    }
    state.counters["skeletons"] = renderer.lastFrame().skeletons;
    engine::render::FontLibrary::instance().closeAll();
}
BENCHMARK(BM_HubFrameWithModels)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
