/*
 * Checks a headless display end to end: the pictures it draws and saves, and what it does with
 * window, mouse and key events. A test fills the fixture's world, opens its own display at a
 * chosen output size, then renders, takes a screenshot or passes hand-built SDL events straight to
 * handleEvent. Key and pointer results are read from the shared Input or from a component's
 * callback, and only after a world step. Quit and pause are read from the shared Engine directly
 * after the event, with no step between.
 */
#include "engine/render/display.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <set>
#include <string>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/events.h"
#include "engine/ui/input.h"
#include "tests/engine/render/render_fixture.h"

namespace {

using engine::Color;
using engine::Engine;
using engine::GameObject;
using engine::Input;
using engine::KeyCode;
using engine::Vec2;
using engine::render::Display;
using engine::render::DisplayMode;

class TempDir {
  public:
    TempDir() {
        // The six trailing X's are required by mkdtemp, which overwrites them in place; hence a
        // modifiable string and data() rather than c_str().
        std::string pattern =
            (std::filesystem::temp_directory_path() / "rb-render-XXXXXX").string();
        path = ::mkdtemp(pattern.data()) ? pattern : std::string("/tmp");
    }
    ~TempDir() {
        // With an error code the removal reports failure without throwing, which matters because
        // an exception leaving a destructor would end the whole test run.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

class DisplayTest : public ::testing::Test, public rendertest::RenderFixture {
  protected:
    // A small screen: a popup panel with a title bar, a button, a label and a robot.
    void buildScene() {
        GameObject& popup = panel("popup", 5);
        GameObject& bg = GameObject::create("bg", &popup);
        bg.addComponent<engine::UISprite>("Common", "popup_bg").setSize(720, 480);
        GameObject& ok = GameObject::create("ok", &popup);
        ok.transform().setLocalPosition({0, -150, 0});
        auto& btn = ok.addComponent<engine::UISprite>("Common", "btn_green");
        btn.setSize(200, 80);
        btn.setDepth(2);
        label(popup, "title", "게임을 종료 하시겠습니까?", 0, 150, 600, 60, 3).setFontSize(36);
        GameObject& robot = GameObject::create("robot", &popup);
        robot.transform().setLocalPosition({0, -60, 0});
        robot.addComponent<engine::SkeletonAnimation>("robot").state().setAnimation(0, "idle",
                                                                                    true);
    }

    // SDL_Event is a union, so the coordinates go into the structure that the type selects. Button
    // events are given the left button; a test wanting another must overwrite it.
    static SDL_Event mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }
    static SDL_Event key(Uint32 type, SDL_Keycode k) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        return e;
    }

    TempDir dir;
};

TEST_F(DisplayTest, HeadlessScreenshotOfASmallScene) {
    buildScene();
    world.step();
    struct Case {
        int w, h;
    };
    // The first two sizes have the 16:9 shape of the design and fill the output. The square one
    // leaves bars: 900 / 1280 gives a picture about 506 pixels high.
    for (const Case c : {Case{1280, 720}, Case{640, 360}, Case{900, 900}}) {
        Display display;
        ASSERT_TRUE(display.open(DisplayMode::Headless, c.w, c.h));
        const std::string path = dir.file("shot_" + std::to_string(c.w) + ".png");
        // No render() comes first: screenshot draws the frame it saves, and that frame stays
        // readable through frame() for the comparison below.
        ASSERT_TRUE(display.screenshot(path));
        SDL_Surface* img = IMG_Load(path.c_str());
        ASSERT_NE(img, nullptr) << IMG_GetError();
        EXPECT_EQ(img->w, c.w);
        EXPECT_EQ(img->h, c.h);
        // A PNG may load in another pixel layout. Converting makes each pixel one 32-bit ARGB
        // value, the form in which frame() returns its pixels.
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_ARGB8888, 0);
        ASSERT_NE(argb, nullptr);
        std::set<std::uint32_t> colours;
        for (int y = 0; y < argb->h; y += 3) {
            // The pitch counts bytes and may include padding, so the row is found on a byte
            // pointer before casting to pixels.
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch);
            for (int x = 0; x < argb->w; x += 3) colours.insert(row[x]);
        }
        EXPECT_GT(colours.size(), 20u) << "not blank: popup, button, text and robot show";
        // The file matches the frame.
        const int cx = c.w / 2, cy = c.h / 2;
        const auto* centreRow = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(argb->pixels) + cy * argb->pitch);
        // Forcing alpha to 255 on both sides limits the comparison to red, green and blue, so a
        // file saved without alpha still matches.
        EXPECT_EQ(centreRow[cx] | 0xFF000000u, display.frame().pixel(cx, cy) | 0xFF000000u);
        SDL_FreeSurface(argb);
        SDL_FreeSurface(img);
        EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    }
}

TEST_F(DisplayTest, ScreenshotFailuresAreReportedNotFatal) {
    // The capture has to exist before the failing calls, since their messages are counted at the
    // end.
    engine::LogCapture logs;
    Display closed;
    EXPECT_FALSE(closed.screenshot(dir.file("never.png")));
    Display display;
    ASSERT_TRUE(display.open(DisplayMode::Headless, 320, 180));
    EXPECT_FALSE(display.screenshot(dir.file("no/such/folder/shot.png")));
    EXPECT_FALSE(display.screenshot(""));
    EXPECT_GE(logs.count("screenshot"), 3);
    EXPECT_FALSE(std::filesystem::exists(dir.file("never.png")));
}

// At 1000 x 1000 the scale is 1000 / 1280 = 0.78125, so the picture is 562.5 high with bars of
// about 219 above and below. Rows 100 and 900 fall in the bars, row 500 in the picture.
TEST_F(DisplayTest, LetterboxBarsAreBlackAndThePictureIsCentred) {
    renderer.setBackground({30, 40, 50, 255});
    Display display;
    display.renderer().setBackground({30, 40, 50, 255});
    ASSERT_TRUE(display.open(DisplayMode::Headless, 1000, 1000));
    display.render();
    const auto& f = display.frame();
    EXPECT_EQ(f.pixel(500, 100), 0xFF000000u) << "bar above";
    EXPECT_EQ(f.pixel(500, 900), 0xFF000000u) << "bar below";
    // The background 30, 40, 50 is 1E, 28, 32 in hexadecimal, behind an opaque alpha.
    EXPECT_EQ(f.pixel(500, 500), 0xFF1E2832u) << "picture";
}

// One window size, a mouse position in output pixels, and the design position expected from it,
// counted from the top left corner.
struct PointerCase {
    const char* name;
    int outW, outH;
    int mouseX, mouseY;
    Vec2 design;
};

TEST_F(DisplayTest, MousePositionsReachTheUIInDesignPixels) {
    // Expected values come from removing the bar and dividing by the scale. At 640 x 1000 the
    // scale is 0.5 and the picture 360 high, leaving 320 above: x = 50 / 0.5 = 100, y = (440 -
    // 320) / 0.5 = 240. At 2560 x 720 the scale is 1 and the side bar 640, so x = 740 - 640 = 100.
    const PointerCase cases[] = {
        {"design size", 1280, 720, 100, 200, {100, 200}},
        {"one and a half", 1920, 1080, 150, 300, {100, 200}},
        {"wide window: bars left and right", 2560, 720, 740, 200, {100, 200}},
        {"tall window: bars above and below", 640, 1000, 50, 440, {100, 240}},
    };
    for (const PointerCase& c : cases) {
        Display display;
        ASSERT_TRUE(display.open(DisplayMode::Headless, c.outW, c.outH));
        display.handleEvent(mouse(SDL_MOUSEMOTION, c.mouseX, c.mouseY));
        world.step();
        EXPECT_NEAR(Input::mousePosition().x, c.design.x, 0.5f) << c.name;
        EXPECT_NEAR(Input::mousePosition().y, c.design.y, 0.5f) << c.name;
    }
}

// Counts clicks into an integer owned by the test, which must stay alive for as long as a step can
// deliver a click.
class Clicks : public engine::Behaviour, public engine::UIEventHandler {
  public:
    explicit Clicks(int* n) : n_(n) {}
    void onClick() override { ++*n_; }

  private:
    int* n_;
};

// The design centre is (640, 360) and world y points up, so the button lies at design (840, 460);
// times 1.5 that is output (1260, 690).
TEST_F(DisplayTest, AClickOnTheDrawnButtonHitsIt) {
    // A button drawn at world (200, -100) in a 1920 x 1080 window: output (1260, 690).
    GameObject& p = panel("p", 1);
    GameObject& b = GameObject::create("button", &p);
    b.transform().setLocalPosition({200, -100, 0});
    b.addComponent<engine::UISprite>("Common", "btn_blue").setSize(100, 60);
    // The collider has the sprite's size, so the area tested for clicks matches what is drawn: 150
    // x 90 output pixels, x from 1185 to 1335.
    b.addComponent<engine::BoxCollider2D>(Vec2{100, 60});
    int clicks = 0;
    b.addComponent<Clicks>(&clicks);
    Display display;
    ASSERT_TRUE(display.open(DisplayMode::Headless, 1920, 1080));
    display.render();
    EXPECT_NE(display.frame().pixel(1260, 690), 0xFF000000u) << "the button is drawn there";
    display.handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 1260, 690));
    // The release is a pixel or two away from the press and arrives before any step, yet the pair
    // must still count as one click.
    display.handleEvent(mouse(SDL_MOUSEBUTTONUP, 1262, 691));
    world.step();
    EXPECT_EQ(clicks, 1);
    // A click beside it misses.
    display.handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 1400, 690));
    display.handleEvent(mouse(SDL_MOUSEBUTTONUP, 1400, 690));
    world.step();
    EXPECT_EQ(clicks, 1);
    // Other buttons are not the touch pointer.
    SDL_Event right = mouse(SDL_MOUSEBUTTONDOWN, 1260, 690);
    right.button.button = SDL_BUTTON_RIGHT;
    display.handleEvent(right);
    right.type = SDL_MOUSEBUTTONUP;
    display.handleEvent(right);
    world.step();
    EXPECT_EQ(clicks, 1);
}

TEST_F(DisplayTest, EscapeIsTheBackKeyAndClosingQuits) {
    Display display;
    ASSERT_TRUE(display.open(DisplayMode::Headless, 640, 360));
    // handleEvent returns true for a request to quit; an ordinary key, Escape included, must
    // return false.
    EXPECT_FALSE(display.handleEvent(key(SDL_KEYDOWN, SDLK_ESCAPE)));
    world.step();
    EXPECT_TRUE(Input::getKeyDown(KeyCode::Escape));
    display.handleEvent(key(SDL_KEYUP, SDLK_ESCAPE));
    // Key-down and key-up states last for one frame, so this second step both clears the press and
    // shows the release.
    world.step();
    EXPECT_FALSE(Input::getKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::getKeyUp(KeyCode::Escape));
    // A key without a meaning for the game is ignored.
    display.handleEvent(key(SDL_KEYDOWN, SDLK_F5));
    world.step();
    EXPECT_FALSE(Input::getKey(KeyCode::Escape));

    // Establishes that nothing so far has asked to quit, so the flag checked below can only come
    // from the close event.
    EXPECT_FALSE(Engine::instance().quitRequested());
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    EXPECT_TRUE(display.handleEvent(close));
    EXPECT_TRUE(Engine::instance().quitRequested());
}

// Records each pause callback in order, so a test can check how many arrived as well as their
// values.
class PauseLog : public engine::Behaviour {
  public:
    explicit PauseLog(std::vector<bool>* log) : log_(log) {}
    void onApplicationPause(bool paused) override { log_->push_back(paused); }

  private:
    std::vector<bool>* log_;
};

TEST_F(DisplayTest, MinimisingPausesAndRestoringResumes) {
    std::vector<bool> log;
    GameObject::create("listener").addComponent<PauseLog>(&log);
    Display display;
    ASSERT_TRUE(display.open(DisplayMode::Headless, 640, 360));
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    display.handleEvent(e);
    EXPECT_TRUE(Engine::instance().paused());
    e.window.event = SDL_WINDOWEVENT_RESTORED;
    display.handleEvent(e);
    display.handleEvent(e);  // a second restore changes nothing
    EXPECT_FALSE(Engine::instance().paused());
    // Exactly two entries: had the repeated restore been passed on, a second false would follow.
    EXPECT_EQ(log, (std::vector<bool>{true, false}));
}

TEST_F(DisplayTest, QuitEventAsksTheEngineToQuit) {
    Display display;
    ASSERT_TRUE(display.open(DisplayMode::Headless, 640, 360));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_TRUE(display.handleEvent(quit));
    EXPECT_TRUE(Engine::instance().quitRequested());
}

TEST_F(DisplayTest, AttachedHeadlessDisplayLeavesFramesAlone) {
    Display display;
    ASSERT_TRUE(display.open(DisplayMode::Headless, 640, 360));
    display.attach();
    EXPECT_TRUE(display.attached());
    world.step(5);
    // Attaching hooks the display into the world's frames, but a headless one must not draw on
    // them; the count rises to 1 only through the screenshot.
    EXPECT_EQ(display.framesDrawn(), 0) << "headless frames are drawn for screenshots only";
    ASSERT_TRUE(display.screenshot(dir.file("a.png")));
    EXPECT_EQ(display.framesDrawn(), 1);
    display.close();
    EXPECT_FALSE(display.attached());
    // Closing must also detach: a hook that survived would be called in this step on a closed
    // display.
    world.step();  // no hook left behind
}

}  // namespace
