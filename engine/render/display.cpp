/*
 * Turns the scene into a frame and, with a window, shows that frame and feeds SDL events back to
 * the input code. open() builds the window or only records an output size, attach() puts a hook in
 * the engine's draw phase, and the hook draws, presents and then reads events. The letterbox
 * computed on every resize is shared by drawing and pointer mapping, so both agree on where the
 * design screen lies. close() undoes everything in reverse and copes with a half-finished open.
 */
#include "engine/render/display.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/platform/sdl_library.h"
#include "engine/render/fonts.h"
#include "engine/ui/input.h"

namespace engine::render {

namespace {

// Keys without a case give None, which handleEvent drops; with text input started, the characters
// they type still arrive as SDL_TEXTINPUT.
KeyCode keyOf(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_DELETE:
            return KeyCode::Delete;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_LEFT:
            return KeyCode::Left;
        case SDLK_RIGHT:
            return KeyCode::Right;
        case SDLK_UP:
            return KeyCode::Up;
        case SDLK_DOWN:
            return KeyCode::Down;
        case SDLK_HOME:
            return KeyCode::Home;
        case SDLK_END:
            return KeyCode::End;
        case SDLK_SPACE:
            return KeyCode::Space;
        default:
            return KeyCode::None;
    }
}

}  // namespace

// renderer_ is never null: close() replaces it instead of clearing it. A reference taken from
// renderer() does not survive closing an open display.
Display::Display() : renderer_(std::make_unique<SceneRenderer>()) {}

Display::~Display() {
    close();
}

bool Display::open(DisplayMode mode, int width, int height, const std::string& title) {
    // Closing also detaches, so a display that is opened again needs a new attach().
    close();
    // Keeps both sides at one pixel or more: a request for 0 x 9000 becomes 1 x 8192.
    width = std::clamp(width, 1, 8192);
    height = std::clamp(height, 1, 8192);
    // Set before createWindow, because resizeOutput reads mode_ to decide whether the canvas is
    // sized now or later.
    mode_ = mode;
    if (mode == DisplayMode::Windowed) {
        if (!createWindow(width, height, title)) {
            // createWindow may have failed halfway; close() releases whatever it did acquire.
            close();
            return false;
        }
    } else {
        resizeOutput(width, height);
    }
    // The UI sees the design screen: pointer positions are given in design pixels.
    Input::setScreenSize(kDesignWidth, kDesignHeight);
    // Set last, so the close() after a failed createWindow still finds it false.
    open_ = true;
    framesDrawn_ = 0;
    return true;
}

bool Display::createWindow(int width, int height, const std::string& title) {
    if (std::string why; !sdl::load(sdl::Library::Sdl, &why)) {
        log("display: no window can be opened: " + why);
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log(std::string("display: no window can be opened: ") + SDL_GetError());
        return false;
    }
    // Noted at once, so that close() balances the SDL_InitSubSystem even if the window or its
    // renderer cannot be made.
    sdlVideo_ = true;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (!window_) {
        log(std::string("display: no window can be opened: ") + SDL_GetError());
        return false;
    }
    sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    // Falls back to software when no accelerated renderer is available.
    if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdlRenderer_) {
        log(std::string("display: no renderer for the window: ") + SDL_GetError());
        return false;
    }
    // The output may differ in size from the window that was asked for; the requested size stands
    // in when SDL cannot tell or reports nothing usable.
    int w = width, h = height;
    if (SDL_GetRendererOutputSize(sdlRenderer_, &w, &h) != 0 || w <= 0 || h <= 0) {
        w = width;
        h = height;
    }
    resizeOutput(w, h);
    SDL_StartTextInput();
    return true;
}

void Display::close() {
    // The hook captures this and draws with the objects below, so it goes first.
    detach();
    // Texture, renderer, window, then video: each belongs to the one after it. Destroying the
    // renderer would free its textures too, leaving texture_ dangling.
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    textureWidth_ = textureHeight_ = 0;
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    sdlRenderer_ = nullptr;
    if (window_) {
        SDL_StopTextInput();
        SDL_DestroyWindow(window_);
    }
    window_ = nullptr;
    if (sdlVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    sdlVideo_ = false;
    if (open_ || sdlEvents_) {
        // Drop pictures and fonts with the screen; they are made again on the next open.
        renderer_ = std::make_unique<SceneRenderer>();
        FontLibrary::instance().closeAll();
    }
    sdlEvents_ = false;
    pointerDown_ = false;
    open_ = false;
}

void Display::resizeOutput(int width, int height) {
    // The letterbox is updated in both modes, so toDesign() is right even before a headless canvas
    // has any pixels.
    box_ = Letterbox::fit(width, height);
    outputWidth_ = width;
    outputHeight_ = height;
    if (mode_ == DisplayMode::Windowed) sizeCanvas();
}

void Display::sizeCanvas() const {
    // Called before every frame, so it resizes only on a real change. It can be const because
    // canvas_ is mutable, which lets frame() size the canvas on demand.
    if (canvas_.width() != outputWidth_ || canvas_.height() != outputHeight_)
        canvas_.resize(outputWidth_, outputHeight_);
}

bool Display::pumpEvents() {
    // handleEvent stands left of the || in the loop, so the events queued behind a quit are still
    // handled.
    bool quit = false;
    if (!window_) return Engine::instance().quitRequested();
    SDL_Event e;
    while (SDL_PollEvent(&e)) quit = handleEvent(e) || quit;
    return quit || Engine::instance().quitRequested();
}

bool Display::handleEvent(const SDL_Event& e) {
    // Window pixels to output pixels (they differ on high-density screens).
    auto toOutput = [this](int x, int y) {
        Vec2 p{static_cast<float>(x), static_cast<float>(y)};
        // With a 1280-wide window and a 2560-wide output, a click at x = 640 becomes 640 * 2560 /
        // 1280 = 1280, and the letterbox then maps that to design pixels. Without a window the
        // event's coordinates count as output pixels already.
        if (window_) {
            int ww = 0, wh = 0;
            SDL_GetWindowSize(window_, &ww, &wh);
            if (ww > 0 && wh > 0) {
                p.x *= static_cast<float>(canvas_.width()) / static_cast<float>(ww);
                p.y *= static_cast<float>(canvas_.height()) / static_cast<float>(wh);
            }
        }
        return box_.toDesign(p);
    };
    switch (e.type) {
        case SDL_QUIT:
            Engine::instance().quit();
            return true;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                Engine::instance().quit();
                return true;
            }
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && sdlRenderer_) {
                int w = 0, h = 0;
                // A zero or failed size is ignored, which keeps the last usable letterbox and
                // canvas.
                if (SDL_GetRendererOutputSize(sdlRenderer_, &w, &h) == 0 && w > 0 && h > 0) {
                    resizeOutput(w, h);
                }
            }
            // A minimised window is an application in the background.
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) Engine::instance().setPaused(true);
            if (e.window.event == SDL_WINDOWEVENT_RESTORED && Engine::instance().paused()) {
                Engine::instance().setPaused(false);
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && pointerDown_) {
                // A press the window will not see the end of ends here.
                pointerDown_ = false;
                Input::pointerUp(0, Input::mousePosition());
            }
            return false;
        case SDL_MOUSEBUTTONDOWN:
            // pointerDown_ pairs presses with releases: a second press while one is held is
            // dropped, and so is a release whose press was never passed on or has already been
            // ended by a loss of focus.
            if (e.button.button == SDL_BUTTON_LEFT && !pointerDown_) {
                pointerDown_ = true;
                Input::pointerDown(0, toOutput(e.button.x, e.button.y));
            }
            return false;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && pointerDown_) {
                pointerDown_ = false;
                Input::pointerUp(0, toOutput(e.button.x, e.button.y));
            }
            return false;
        case SDL_MOUSEMOTION:
            Input::pointerMove(0, toOutput(e.motion.x, e.motion.y));
            return false;
        case SDL_KEYDOWN: {
            const KeyCode k = keyOf(e.key.keysym.sym);
            // Auto-repeat is filtered out, so a held key gives one keyDown until it is released.
            if (k != KeyCode::None && !e.key.repeat) Input::keyDown(k);
            return false;
        }
        case SDL_KEYUP: {
            const KeyCode k = keyOf(e.key.keysym.sym);
            if (k != KeyCode::None) Input::keyUp(k);
            return false;
        }
        case SDL_TEXTINPUT:
            Input::text(e.text.text);
            return false;
        default:
            return false;
    }
}

void Display::render() {
    if (!open_) return;
    sizeCanvas();
    renderer_->draw(canvas_, box_);
    ++framesDrawn_;
}

void Display::present() {
    if (!open_ || !sdlRenderer_) return;
    // The texture has to match the canvas exactly, so a resize makes a new one. If creation fails
    // texture_ stays null and the next present() tries again.
    if (!texture_ || textureWidth_ != canvas_.width() || textureHeight_ != canvas_.height()) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ =
            SDL_CreateTexture(sdlRenderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              canvas_.width(), canvas_.height());
        textureWidth_ = canvas_.width();
        textureHeight_ = canvas_.height();
        if (!texture_) {
            log(std::string("display: cannot make the frame texture: ") + SDL_GetError());
            return;
        }
    }
    // The last argument is the row length in bytes, four per pixel: 1280 pixels make 5120.
    // ARGB8888 matches the canvas layout, so rows need no conversion.
    SDL_UpdateTexture(texture_, nullptr, canvas_.pixels(), canvas_.width() * 4);
    SDL_SetRenderDrawColor(sdlRenderer_, 0, 0, 0, 255);
    SDL_RenderClear(sdlRenderer_);
    SDL_RenderCopy(sdlRenderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(sdlRenderer_);
}

void Display::renderAndPresent() {
    render();
    present();
}

bool Display::screenshot(const std::string& path) {
    if (!open_) {
        log("screenshot: the display is not open; nothing written to " + path);
        return false;
    }
    // The scene as it is now, which is what the window shows between frames.
    render();
    return savePng(canvas_.pixels(), canvas_.width(), canvas_.height(), path);
}

void Display::attach() {
    // Does nothing on a closed display, and a second call does not add a second hook.
    if (attached() || !open_) return;
    Engine& engine = Engine::instance();
    // Events read at the end of a frame are applied by the input phase of the next one, so
    // the order among the input systems does not matter.
    hook_ = engine.addSystem(Phase::Draw, "display", [this] {
        // A headless display keeps its hook, but the hook does no work.
        if (mode_ == DisplayMode::Windowed) {
            renderAndPresent();
            pumpEvents();
        }
    });
    // Reads what is already waiting, so the first frame's input phase does not have to wait for
    // the first draw.
    pumpEvents();
}

void Display::detach() {
    // Zero means no hook, so detaching twice, or without ever attaching, is harmless.
    if (hook_) Engine::instance().removeSystem(hook_);
    hook_ = 0;
}

}  // namespace engine::render
