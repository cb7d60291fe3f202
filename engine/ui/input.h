#pragma once
// Raw input: pointer, key and text events queued by the window (or by tests and automation)
// and applied at the start of the next frame, in the input phase, in the order they came.
// The UI camera turns pointer events into press, drag, release and click events on widgets
// during the same phase; behaviours then read the frame's state (key went down this frame,
// pointer position, ...).
//
// Screen coordinates are pixels of the window, origin top left, y down.
// The device's back key is KeyCode::Escape.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

enum class KeyCode {
    None,
    Escape,  // the back key
    Return,
    Backspace,
    Delete,
    Tab,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    Space,
};

struct Touch {
    int id = 0;
    Vec2 position;
    Vec2 deltaPosition;
    enum class Phase { Began, Moved, Stationary, Ended } phase = Phase::Began;
};

class Input {
  public:
    // ---- events (queued) --------------------------------------------------------------
    static void pointerDown(int pointerId, Vec2 screen);
    static void pointerMove(int pointerId, Vec2 screen);
    static void pointerUp(int pointerId, Vec2 screen);
    static void keyDown(KeyCode key);
    static void keyUp(KeyCode key);
    // Text typed (UTF-8), delivered to the selected text input.
    static void text(std::string_view utf8);
    // A press and release of the back key.
    static void backKey();

    // ---- state of the current frame ---------------------------------------------------
    static bool getKeyDown(KeyCode key);
    static bool getKeyUp(KeyCode key);
    static bool getKey(KeyCode key);
    // The primary pointer (the mouse, or the first finger): went down / is down / went up.
    static bool getMouseButtonDown(int button = 0);
    static bool getMouseButton(int button = 0);
    static bool getMouseButtonUp(int button = 0);
    static Vec2 mousePosition();
    // The fingers down this frame (the primary one only while multi-touch is off).
    static int touchCount();
    static Touch getTouch(int index);
    static const std::string& inputString();

    // With multi-touch off (the default) only the first finger counts; others are ignored
    // until it is lifted.
    static bool multiTouchEnabled();
    static void setMultiTouchEnabled(bool enabled);

    // Window size in pixels (the renderer keeps it up to date); 1280 x 720 by default.
    static int screenWidth();
    static int screenHeight();
    static void setScreenSize(int width, int height);

    // Drops queued events and the frame state (the engine reset does it).
    static void reset();

    // Applies the queued events (the input phase calls it).
    static void processFrame();
    // Registers the input phase and the reset of input state with the engine (done by the
    // first event, setting or UI camera).
    static void install();
};

}  // namespace engine
