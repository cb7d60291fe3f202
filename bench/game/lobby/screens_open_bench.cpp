// Opening the rankings with 100 entries and the chat with 50 lines, each drawn once off-screen
// at 1280 x 720: the screen made from its template, its rows built from an answer already in
// hand, one frame laid out and drawn, then closed. Goal: under 5 ms each.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "backend/types.h"
#include "engine/core/object.h"
#include "engine/core/templates.h"
#include "engine/render/canvas.h"
#include "engine/render/fonts.h"
#include "engine/render/letterbox.h"
#include "engine/render/scene_renderer.h"
#include "engine/text/format.h"
#include "engine/ui/camera.h"
#include "game/core/manager/game_manager.h"
#include "game/core/testing/game_test_world.h"
#include "game/lobby/register.h"
#include "game/lobby/screens/chat_popup.h"
#include "game/lobby/screens/rank_page.h"

namespace {

// Builds a board already in rank order: positions count from 0 while scores fall from 400 to 301.
// Entry i = 31 is "Player32" with id 000000000000101F and avatar "2", as the avatars start again
// at "1" after 30.
std::vector<backend::LeaderboardEntry> rankEntries() {
    std::vector<backend::LeaderboardEntry> out;
    for (int i = 0; i < 100; ++i) {
        backend::LeaderboardEntry e;
        e.playerId = engine::format("{0:X16}", 0x1000 + i);
        e.displayName = engine::format("Player{0}", i + 1);
        e.position = i;
        e.statValue = 400 - i;
        e.profile.avatarUrl = engine::format("{0}", i % 30 + 1);
        out.push_back(e);
    }
    return out;
}

// Ten players with five tags each make the 50 chat lines. The caller passes the client's own tag
// prefix, which is put in front of every tag.
backend::LeaderboardResult chatBoard(const std::string& prefix) {
    backend::LeaderboardResult r;
    for (int p = 0; p < 10; ++p) {
        backend::LeaderboardEntry e;
        e.playerId = engine::format("{0:X16}", 0x2000 + p);
        e.statValue = 100 - p;
        e.position = p;
        for (int k = 0; k < 5; ++k) {
            const long long key = 638'000'000'000'000'000LL + p * 1000 + k;
            e.profile.tags.push_back(engine::format(
                "{0}{1}◇[ffff00][위{2}] [008000][B]<Pilot{2}>[/B][-] [ffffff]line {3} of "
                "player {2}",
                prefix, key, p + 1, k + 1));
        }
        r.entries.push_back(e);
    }
    return r;
}

// The world and drawing set-up one benchmark reuses for all its passes. Members are destroyed in
// reverse order, so the world, declared first, outlives the renderer and the canvas.
struct Screens {
    GameTestWorld world;
    engine::render::SceneRenderer renderer;
    engine::render::Canvas canvas{1280, 720};
    engine::render::Letterbox box = engine::render::Letterbox::fit(1280, 720);
    engine::GameObject* camera = nullptr;

    // The one-time work, including a first step and a first draw of the bare root, is done here,
    // before any timed loop. The camera found here is the parent of the screens opened later.
    Screens() {
        registerLobby();
        GameManager::Instance();
        world.step();
        camera = engine::UIRoot::create().find("Camera");
        world.step();
        renderer.draw(canvas, box);
    }
    // A destructor's body runs before its members are destroyed, so the fonts close while the
    // renderer and the canvas still exist.
    ~Screens() { engine::render::FontLibrary::instance().closeAll(); }

    // The step comes first so that the draw shows the newly filled screen; handing the pixels to
    // the benchmark library keeps the drawing from being optimized away.
    void drawOnce() {
        world.step();
        renderer.draw(canvas, box);
        benchmark::DoNotOptimize(canvas.pixels());
    }
};

void BM_OpenRankings(benchmark::State& state) {
    state.SetLabel("goal: under 5 ms");
    Screens s;
    const auto entries = rankEntries();
    int rows = 0;
    for (auto _ : state) {
        engine::GameObject* obj = engine::instantiate(RankPage::kTemplate, s.camera);
        auto* page = obj->getComponent<RankPage>();
        page->loadData(entries, 0);
        // Read before the page is destroyed. Each pass overwrites it, so the counter shows the
        // last opening's rows.
        rows = static_cast<int>(page->grids[0]->childCount());
        s.drawOnce();
        // Closing is inside the timed loop, so its cost counts toward the goal.
        engine::destroy(obj);
    }
    state.counters["rows"] = rows;
    state.counters["drawn_labels"] = s.renderer.lastFrame().labels;
}
BENCHMARK(BM_OpenRankings)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_OpenChat(benchmark::State& state) {
    state.SetLabel("goal: under 5 ms");
    Screens s;
    // Built after the world and the manager exist, because the prefix comes from the manager's
    // client, and before the loop, so that formatting the 50 lines is not measured.
    const auto board = chatBoard(GameManager::Instance()->client().tagPrefix());
    int rows = 0;
    for (auto _ : state) {
        engine::GameObject* obj = engine::instantiate(ChatPopup::kTemplate, s.camera);
        auto* chat = obj->getComponent<ChatPopup>();
        chat->refreshSec = 1e6f;  // no poll of its own while measured
        // Hands the board straight to the answer handler, so no request or wait for the backend is
        // part of the time.
        chat->onChatList(board);
        rows = static_cast<int>(chat->table->childCount());
        s.drawOnce();
        engine::destroy(obj);
    }
    state.counters["rows"] = rows;
    state.counters["drawn_labels"] = s.renderer.lastFrame().labels;
}
BENCHMARK(BM_OpenChat)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
