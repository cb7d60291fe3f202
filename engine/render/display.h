#pragma once
// The game's screen: a window a person plays in with mouse and keyboard, or an off-screen
// frame for headless runs (no display needed). Either way the scene is drawn by the same
// renderer into a frame of the output's size, the 1280 x 720 design screen letterboxed into
// it, and any frame can be written as a PNG.
//
// Input from the window: the left mouse button is the touch pointer, Escape is the device's
// back key, the keys a text field needs are passed on, and closing the window asks the
// engine to quit; minimising the window pauses the application and restoring it resumes it.
// Pointer positions are handed to the UI in design pixels, so a hit lands on
// what is drawn under the mouse whatever the window's size.
//
//   Display display;
//   display.open(DisplayMode::Windowed, 1280, 720);
//   display.attach();                     // input and drawing run inside every frame
//   while (!Engine::instance().quitRequested()) Engine::instance().stepRealtime();
//   display.screenshot("shot.png");

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/render/canvas.h"
#include "engine/render/letterbox.h"
#include "engine/render/scene_renderer.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace engine::render {

enum class DisplayMode { Windowed, Headless };

class Display {
  public:
    Display();
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // Opens the window (or the off-screen frame) of width x height pixels. False (and one
    // log line) when no window can be made, e.g. without a display; the caller may then open
    // headless. Opening again closes what was open first.
    bool open(DisplayMode mode, int width = kDesignWidth, int height = kDesignHeight,
              const std::string& title = "Robot Battle");
    void close();
    bool isOpen() const { return open_; }
    DisplayMode mode() const { return mode_; }

    // Reads pending window and input events and hands them to the engine's input; returns
    // whether quitting was asked (the window was closed). The engine's quit is requested too.
    bool pumpEvents();
    // Handles one event as pumpEvents would (tests feed events through it).
    bool handleEvent(const SDL_Event& event);

    // Draws the scene into the frame.
    void render();
    // Shows the frame in the window (nothing more headless).
    void present();
    // render() then present().
    void renderAndPresent();
    // Writes the last drawn frame as a PNG; false (and one log line) when it cannot.
    bool screenshot(const std::string& path);

    // While attached, a window is drawn and shown in the engine's draw phase of every frame,
    // and the events that came meanwhile are read then, for the next frame's input phase.
    // Headless, frames are drawn when a screenshot asks for one.
    void attach();
    void detach();
    bool attached() const { return hook_ != 0; }

    const Canvas& frame() const {
        sizeCanvas();
        return canvas_;
    }
    const Letterbox& letterbox() const { return box_; }
    SceneRenderer& renderer() { return *renderer_; }
    // Frames drawn since the display was opened.
    std::int64_t framesDrawn() const { return framesDrawn_; }

    // Output pixels to design pixels (the position the UI is given).
    Vec2 toDesign(Vec2 output) const { return box_.toDesign(output); }

  private:
    void resizeOutput(int width, int height);
    // Gives the frame the output's size (off-screen, only once a frame is asked for: a
    // headless run without screenshots never fills one).
    void sizeCanvas() const;
    bool createWindow(int width, int height, const std::string& title);

    DisplayMode mode_ = DisplayMode::Headless;
    bool open_ = false;
    bool sdlVideo_ = false;
    bool sdlEvents_ = false;
    bool pointerDown_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    mutable Canvas canvas_;
    int outputWidth_ = 0;
    int outputHeight_ = 0;
    Letterbox box_;
    std::unique_ptr<SceneRenderer> renderer_;
    HookId hook_ = 0;
    std::int64_t framesDrawn_ = 0;
};

}  // namespace engine::render
