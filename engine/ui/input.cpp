/*
 * Collects pointer, key and text events in one shared queue and replays them when processFrame
 * runs, turning them into the state that the getters read. A replayed event updates that state
 * first; pointer, key-down and text events then go on to UICamera, so a handler called from there
 * already sees the new position or key. processFrame starts by dropping what held for the previous
 * frame only, so polling code has to run between one call and the next.
 */
#include "engine/ui/input.h"

#include <algorithm>
#include <map>

#include "engine/core/engine.h"
#include "engine/systems/systems.h"
#include "engine/ui/camera.h"

namespace engine {

namespace {

// The kind decides which fields count; the others keep their defaults. The brace lists in the
// Input methods fill the fields by position, so this order matters.
struct Event {
    enum class Kind { Down, Move, Up, KeyDown, KeyUp, Text } kind;
    int id = 0;
    Vec2 pos;
    KeyCode key = KeyCode::None;
    std::string text;
};

struct InputState {
    std::vector<Event> queue;
    std::vector<Event> work;
    std::vector<KeyCode> down, up, held;
    std::map<int, Touch> touches;  // fingers down (Ended ones stay for their frame)
    // -1 stands for no pointer, so pointer ids have to be zero or more.
    int primary = -1;              // the primary pointer's id while it is down
    bool primaryDown = false, primaryUp = false;
    Vec2 mouse;
    std::string text;
    bool multiTouch = false;
    int width = 1280;
    int height = 720;
};

InputState& state() {
    static InputState s;
    return s;
}

void ensureSystem() {
    installSystems();
}

void push(Event e) {
    // Without the input phase nothing would drain the queue. This runs for every event, so
    // installSystems has to bear repeated calls.
    ensureSystem();
    state().queue.push_back(std::move(e));
}

bool contains(const std::vector<KeyCode>& v, KeyCode k) {
    return std::find(v.begin(), v.end(), k) != v.end();
}

}  // namespace

void Input::pointerDown(int id, Vec2 screen) {
    push({Event::Kind::Down, id, screen, KeyCode::None, {}});
}
void Input::pointerMove(int id, Vec2 screen) {
    push({Event::Kind::Move, id, screen, KeyCode::None, {}});
}
void Input::pointerUp(int id, Vec2 screen) {
    push({Event::Kind::Up, id, screen, KeyCode::None, {}});
}
void Input::keyDown(KeyCode key) {
    push({Event::Kind::KeyDown, 0, {}, key, {}});
}
void Input::keyUp(KeyCode key) {
    push({Event::Kind::KeyUp, 0, {}, key, {}});
}
void Input::text(std::string_view utf8) {
    push({Event::Kind::Text, 0, {}, KeyCode::None, std::string(utf8)});
}
// Both events are applied in one frame: unless Escape was already held, getKeyDown and getKeyUp
// are both true afterwards, while getKey is false.
void Input::backKey() {
    keyDown(KeyCode::Escape);
    keyUp(KeyCode::Escape);
}

bool Input::getKeyDown(KeyCode key) {
    return contains(state().down, key);
}
bool Input::getKeyUp(KeyCode key) {
    return contains(state().up, key);
}
bool Input::getKey(KeyCode key) {
    return contains(state().held, key);
}
bool Input::getMouseButtonDown(int button) {
    return button == 0 && state().primaryDown;
}
bool Input::getMouseButton(int button) {
    // After a tap that starts and ends within one frame this is false, though the Down and Up
    // queries are both true.
    return button == 0 && state().primary >= 0;
}
bool Input::getMouseButtonUp(int button) {
    return button == 0 && state().primaryUp;
}
Vec2 Input::mousePosition() {
    return state().mouse;
}
const std::string& Input::inputString() {
    return state().text;
}

int Input::touchCount() {
    return static_cast<int>(state().touches.size());
}

// Indices follow ascending id, not order of arrival: with fingers 7 and 3 down, index 0 is finger
// 3. Once 3 is gone, 7 moves to index 0, so follow a finger by Touch::id. An index out of range
// gives a default Touch.
Touch Input::getTouch(int index) {
    InputState& s = state();
    if (index < 0 || index >= static_cast<int>(s.touches.size())) return {};
    auto it = s.touches.begin();
    std::advance(it, index);
    return it->second;
}

bool Input::multiTouchEnabled() {
    return state().multiTouch;
}
void Input::setMultiTouchEnabled(bool enabled) {
    ensureSystem();
    state().multiTouch = enabled;
}

void Input::install() {
    ensureSystem();
}

int Input::screenWidth() {
    return state().width;
}
int Input::screenHeight() {
    return state().height;
}
void Input::setScreenSize(int width, int height) {
    ensureSystem();
    if (width > 0) state().width = width;
    if (height > 0) state().height = height;
}

// The pointer position and window size are kept, so layout code still finds the real size after a
// reset.
void Input::reset() {
    InputState& s = state();
    s.queue.clear();
    s.down.clear();
    s.up.clear();
    s.held.clear();
    s.touches.clear();
    s.primary = -1;
    s.primaryDown = s.primaryUp = false;
    s.text.clear();
    s.multiTouch = false;
}

namespace {

// A new frame: no key or finger has just gone down or up, ended fingers are gone and the
// others stand still until an event moves them.
void startFrame(InputState& s) {
    s.down.clear();
    s.up.clear();
    s.text.clear();
    s.primaryDown = s.primaryUp = false;
    for (auto it = s.touches.begin(); it != s.touches.end();) {
        if (it->second.phase == Touch::Phase::Ended) {
            it = s.touches.erase(it);
        } else {
            it->second.phase = Touch::Phase::Stationary;
            it->second.deltaPosition = {};
            ++it;
        }
    }
}

void fingerDown(InputState& s, const Event& e) {
    // A second down for a finger still held is ignored. An id that ended earlier in this frame may
    // start again and overwrites its old entry.
    if (s.touches.count(e.id) && s.touches[e.id].phase != Touch::Phase::Ended) return;
    const bool anyDown = std::any_of(s.touches.begin(), s.touches.end(), [](const auto& t) {
        return t.second.phase != Touch::Phase::Ended;
    });
    // The ignored finger gets no entry in touches, so its later moves and its lift are dropped
    // too.
    if (!s.multiTouch && anyDown) return;  // one finger only
    s.touches[e.id] = {e.id, e.pos, {}, Touch::Phase::Began};
    // When the primary finger lifts while others stay down, none of them takes over; the next
    // finger to go down becomes primary.
    if (s.primary < 0) {
        s.primary = e.id;
        s.primaryDown = true;
        s.mouse = e.pos;
    }
    UICamera::handlePointerDown(e.id, e.pos);
}

void fingerMove(InputState& s, const Event& e) {
    auto it = s.touches.find(e.id);
    if (it != s.touches.end() && it->second.phase != Touch::Phase::Ended) {
        it->second.deltaPosition = e.pos - it->second.position;
        it->second.position = e.pos;
        // A finger that lands and moves in one frame stays Began, or polling code would miss its
        // start.
        if (it->second.phase != Touch::Phase::Began) it->second.phase = Touch::Phase::Moved;
        if (e.id == s.primary) s.mouse = e.pos;
        UICamera::handlePointerMove(e.id, e.pos);
    } else if (s.primary < 0 && e.id == 0) {
        s.mouse = e.pos;  // a mouse moving with no button down: hover
        UICamera::handlePointerMove(e.id, e.pos);
    }
}

void fingerUp(InputState& s, const Event& e) {
    auto it = s.touches.find(e.id);
    if (it == s.touches.end() || it->second.phase == Touch::Phase::Ended) return;
    it->second.deltaPosition = e.pos - it->second.position;
    it->second.position = e.pos;
    it->second.phase = Touch::Phase::Ended;
    if (e.id == s.primary) {
        // Cleared before UICamera is told, so release handlers already see the button as up.
        s.primary = -1;
        s.primaryUp = true;
        s.mouse = e.pos;
    }
    UICamera::handlePointerUp(e.id, e.pos);
}

void keyEvent(InputState& s, const Event& e) {
    if (e.kind == Event::Kind::KeyDown) {
        // Repeated downs of a held key stop here, so getKeyDown is true for one frame per press
        // and UICamera gets one handleKey call.
        if (contains(s.held, e.key)) return;
        s.down.push_back(e.key);
        s.held.push_back(e.key);
        UICamera::handleKey(e.key);
    } else if (contains(s.held, e.key)) {
        s.held.erase(std::find(s.held.begin(), s.held.end(), e.key));
        s.up.push_back(e.key);
    }
}

}  // namespace

void Input::processFrame() {
    InputState& s = state();
    startFrame(s);
    s.work.clear();
    // Events that handlers queue during the loop go into the other vector: they wait for the next
    // frame and cannot invalidate this iteration. For the same reason a handler must not call
    // processFrame.
    s.work.swap(s.queue);
    for (const Event& e : s.work) {
        switch (e.kind) {
            case Event::Kind::Down:
                fingerDown(s, e);
                break;
            case Event::Kind::Move:
                fingerMove(s, e);
                break;
            case Event::Kind::Up:
                fingerUp(s, e);
                break;
            case Event::Kind::KeyDown:
            case Event::Kind::KeyUp:
                keyEvent(s, e);
                break;
            case Event::Kind::Text:
                s.text += e.text;
                UICamera::handleText(e.text);
                break;
        }
    }
    s.work.clear();
}

}  // namespace engine
