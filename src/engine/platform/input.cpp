/*
 * Collects mouse, keyboard and text input in one queue and replays it into a per-frame state that
 * the game polls. Real events from SDL and injected ones go through the same queue, so both follow
 * the same rules. A hook in the input phase first pumps SDL and then calls BeginFrame, which
 * clears last frame's presses, releases and text and applies what is queued. Between two such
 * calls the getters give steady answers. The left mouse button doubles as a single touch.
 */
#include "engine/platform/input.h"

#include "engine/engine.h"
#include "engine/platform/screen.h"
#include "engine/reflect.h"

#include <SDL.h>

#include <bitset>
#include <deque>
#include <stdexcept>

namespace garrison {

namespace {

constexpr int kMouseButtons = 3;
// Counted from F12, so it must remain the last KeyCode: a key added after it would be refused by
// ValidKey and have no bit in the sets.
constexpr size_t kKeyCount = static_cast<size_t>(KeyCode::F12) + 1;

// One queued change. Move uses the position, Button and Key use the code and the direction, and
// Text uses the text.
struct Event {
    enum class Kind { Move, Button, Key, Text } kind;
    Vector2 position{0};
    int code = 0; // button number or KeyCode
    bool down = false;
    std::string text;
};

// For each button and key there is the held state plus two sets that mark a press or a release in
// the current frame. BeginFrame moves the queue into these; the getters read them.
struct State {
    std::deque<Event> queue;
    Vector2 mouse{0};
    Vector2 previousMouse{0};
    std::bitset<kMouseButtons> buttons, buttonsDown, buttonsUp;
    std::bitset<kKeyCount> keys, keysDown, keysUp;
    std::string text;
    bool installed = false;
};

// Created at first use, because Install already needs it during static initialisation, when a
// plain global might not be constructed yet.
State& S() {
    static State* state = new State();
    return *state;
}

// Guards the bitsets, whose operator[] does not check its index.
bool ValidButton(int button) {
    return button >= 0 && button < kMouseButtons;
}
// A negative value becomes a huge size_t in the cast and fails the comparison too.
bool ValidKey(KeyCode key) {
    return key != KeyCode::None && static_cast<size_t>(key) < kKeyCount;
}

KeyCode FromSdl(SDL_Keycode key) {
    // SDL numbers letters, digits and F1 to F12 in unbroken runs, and KeyCode must list them in
    // the same order: SDLK_c is 2 past SDLK_a, which gives A + 2 = C.
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
    switch (key) {
    case SDLK_BACKSPACE:
        return KeyCode::Backspace;
    case SDLK_TAB:
        return KeyCode::Tab;
    case SDLK_RETURN:
    // The keypad's Enter counts as Return, and the Back button of a device counts as Escape, so
    // game code tests one key for each.
    case SDLK_KP_ENTER:
        return KeyCode::Return;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return KeyCode::Escape;
    case SDLK_SPACE:
        return KeyCode::Space;
    case SDLK_DELETE:
        return KeyCode::Delete;
    case SDLK_UP:
        return KeyCode::UpArrow;
    case SDLK_DOWN:
        return KeyCode::DownArrow;
    case SDLK_RIGHT:
        return KeyCode::RightArrow;
    case SDLK_LEFT:
        return KeyCode::LeftArrow;
    case SDLK_HOME:
        return KeyCode::Home;
    case SDLK_END:
        return KeyCode::End;
    case SDLK_PAGEUP:
        return KeyCode::PageUp;
    case SDLK_PAGEDOWN:
        return KeyCode::PageDown;
    case SDLK_LSHIFT:
        return KeyCode::LeftShift;
    case SDLK_RSHIFT:
        return KeyCode::RightShift;
    case SDLK_LCTRL:
        return KeyCode::LeftControl;
    case SDLK_RCTRL:
        return KeyCode::RightControl;
    case SDLK_LALT:
        return KeyCode::LeftAlt;
    case SDLK_RALT:
        return KeyCode::RightAlt;
    default:
        return KeyCode::None;
    }
}

// SDL numbers left, middle and right as 1, 2 and 3, while the game expects right as 1 and middle
// as 2. Extra buttons give -1 and are dropped by the caller.
int ButtonFromSdl(uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}

// Window points (origin top left) to screen pixels (origin bottom left).
Vector2 ToScreen(uint32_t windowId, int x, int y) {
    // With a window of 800 by 600 points and a screen of 1600 by 1200 pixels the scale is 2, so
    // the point (100, 50) becomes (200, 100) and, with y flipped, (200, 1099). If the window is
    // gone or has no size, the scale stays 1.
    float scaleX = 1, scaleY = 1;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (w > 0 && h > 0) {
            scaleX = static_cast<float>(Screen::width()) / static_cast<float>(w);
            scaleY = static_cast<float>(Screen::height()) / static_cast<float>(h);
        }
    }
    float px = static_cast<float>(x) * scaleX;
    float py = static_cast<float>(y) * scaleY;
    return {px, static_cast<float>(Screen::height() - 1) - py};
}

void OnWindowEvent(const SDL_WindowEvent& e) {
    // SDL sends this event for size changes made by the user and by the program alike, so one case
    // covers both.
    if (e.event != SDL_WINDOWEVENT_SIZE_CHANGED) return;
    // The event's size in points is used when the window has no renderer or its output size cannot
    // be read.
    int w = e.data1, h = e.data2;
    if (SDL_Window* window = SDL_GetWindowFromID(e.windowID)) {
        // The drawing area may have more pixels than the window has points.
        int pw = 0, ph = 0;
        if (SDL_Renderer* renderer = SDL_GetRenderer(window);
            renderer && SDL_GetRendererOutputSize(renderer, &pw, &ph) == 0)
            w = pw, h = ph;
    }
    Screen::SetSize(w, h);
}

// Turns the window system's events into queued input events.
void PumpWindowEvents() {
    // Without SDL's event system, as in a run with no window, there is nothing to poll; injected
    // input still works.
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
    State& s = S();
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        switch (e.type) {
        case SDL_QUIT:
            Engine::RequestQuit(0);
            break;
        case SDL_WINDOWEVENT:
            OnWindowEvent(e.window);
            break;
        case SDL_MOUSEMOTION:
            s.queue.push_back(
                {.kind = Event::Kind::Move, .position = ToScreen(e.motion.windowID, e.motion.x, e.motion.y)});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int button = ButtonFromSdl(e.button.button);
            if (button < 0) break;
            // The pointer's place goes in ahead of the button, so a click is seen where it
            // happened even if no motion event came before it.
            s.queue.push_back(
                {.kind = Event::Kind::Move, .position = ToScreen(e.button.windowID, e.button.x, e.button.y)});
            s.queue.push_back({.kind = Event::Kind::Button, .code = button, .down = e.type == SDL_MOUSEBUTTONDOWN});
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Repeats that the system sends for a held key are dropped; the key simply stays held.
            if (e.key.repeat != 0) break;
            KeyCode key = FromSdl(e.key.keysym.sym);
            if (key != KeyCode::None)
                s.queue.push_back(
                    {.kind = Event::Kind::Key, .code = static_cast<int>(key), .down = e.type == SDL_KEYDOWN});
            break;
        }
        case SDL_TEXTINPUT:
            s.queue.push_back({.kind = Event::Kind::Text, .text = e.text.text});
            break;
        default:
            break;
        }
    }
}

} // namespace

Vector3 Input::mousePosition() {
    return {S().mouse.x, S().mouse.y, 0};
}

bool Input::GetMouseButton(int button) {
    return ValidButton(button) && S().buttons[button];
}
bool Input::GetMouseButtonDown(int button) {
    return ValidButton(button) && S().buttonsDown[button];
}
bool Input::GetMouseButtonUp(int button) {
    return ValidButton(button) && S().buttonsUp[button];
}

// The frame of the release still counts as a touch, although the button is already up, so that the
// game can see the Ended phase.
int Input::touchCount() {
    return S().buttons[0] || S().buttonsUp[0] ? 1 : 0;
}

Touch Input::GetTouch(int index) {
    // Callers must check touchCount first: with no touch even index 0 throws.
    if (index < 0 || index >= touchCount())
        throw std::out_of_range("touch index " + std::to_string(index) + " out of range");
    const State& s = S();
    Touch t;
    t.fingerId = 0;
    t.position = s.mouse;
    // Press and release cannot both be set in one frame, because BeginFrame holds the second
    // change back. A new touch reports no movement, so the pointer's jump to the place of the
    // press is not taken for a drag.
    if (s.buttonsDown[0]) {
        t.phase = TouchPhase::Began;
    } else {
        t.deltaPosition = s.mouse - s.previousMouse;
        if (s.buttonsUp[0])
            t.phase = TouchPhase::Ended;
        else
            t.phase = t.deltaPosition == Vector2(0) ? TouchPhase::Stationary : TouchPhase::Moved;
    }
    return t;
}

bool Input::GetKey(KeyCode key) {
    return ValidKey(key) && S().keys[static_cast<size_t>(key)];
}
bool Input::GetKeyDown(KeyCode key) {
    return ValidKey(key) && S().keysDown[static_cast<size_t>(key)];
}
bool Input::GetKeyUp(KeyCode key) {
    return ValidKey(key) && S().keysUp[static_cast<size_t>(key)];
}
// Covers mouse buttons as well as keys.
bool Input::anyKey() {
    return S().keys.any() || S().buttons.any();
}
bool Input::anyKeyDown() {
    return S().keysDown.any() || S().buttonsDown.any();
}
const std::string& Input::inputString() {
    return S().text;
}

// The position is already in screen pixels from the bottom left and does not pass through
// ToScreen. Like all injected input, it takes effect at the next BeginFrame.
void Input::InjectMouseMove(Vector2 position) {
    S().queue.push_back({.kind = Event::Kind::Move, .position = position});
}
void Input::InjectMouseButton(int button, bool down) {
    // An invalid button is dropped here, since BeginFrame uses the code as a bitset index without
    // checking it.
    if (ValidButton(button)) S().queue.push_back({.kind = Event::Kind::Button, .code = button, .down = down});
}
void Input::InjectKey(KeyCode key, bool down) {
    if (ValidKey(key)) S().queue.push_back({.kind = Event::Kind::Key, .code = static_cast<int>(key), .down = down});
}
void Input::InjectText(const std::string& utf8) {
    if (!utf8.empty()) S().queue.push_back({.kind = Event::Kind::Text, .text = utf8});
}

void Input::Install() {
    // A second call must not add a second hook: another BeginFrame in the same frame would wipe
    // the presses before the game saw them.
    if (S().installed) return;
    S().installed = true;
    Engine::AddHook(FramePhase::Input, [] {
        // Pumping first lets events that arrived since the last frame count in this one.
        PumpWindowEvents();
        BeginFrame();
    });
}

void Input::BeginFrame() {
    State& s = S();
    // Saved before any queued move is applied, so a touch's movement covers all the moves of the
    // frame together.
    s.previousMouse = s.mouse;
    s.buttonsDown.reset();
    s.buttonsUp.reset();
    s.keysDown.reset();
    s.keysUp.reset();
    s.text.clear();
    // A button or key changes at most once a frame: a release right after its press waits for the next frame,
    // and so does everything queued behind it, to keep the order of events.
    while (!s.queue.empty()) {
        Event& e = s.queue.front();
        switch (e.kind) {
        case Event::Kind::Move:
            s.mouse = e.position;
            break;
        case Event::Kind::Button:
            // Returning without pop_front leaves the event at the head of the queue. For a press,
            // a release and a move queued together, this frame applies the press, and the next one
            // applies the release and the move.
            if (s.buttonsDown[e.code] || s.buttonsUp[e.code]) return;
            // A press of a button already held, or a release of one already up, changes nothing
            // and is discarded without marking the frame.
            if (s.buttons[e.code] != e.down) {
                s.buttons[e.code] = e.down;
                (e.down ? s.buttonsDown : s.buttonsUp)[e.code] = true;
            }
            break;
        case Event::Kind::Key:
            if (s.keysDown[e.code] || s.keysUp[e.code]) return;
            if (s.keys[e.code] != e.down) {
                s.keys[e.code] = e.down;
                (e.down ? s.keysDown : s.keysUp)[e.code] = true;
            }
            break;
        case Event::Kind::Text:
            // Several text events in one frame are joined in the order they arrived.
            s.text += e.text;
            break;
        }
        s.queue.pop_front();
    }
}

// Drops held buttons, keys and events still waiting in the queue. The installed flag is carried
// over because the hook remains with the engine, and losing the flag would let Install add it
// again.
void Input::Reset() {
    bool installed = S().installed;
    S() = State();
    S().installed = installed;
}

// Installed from the start, so that hooks that read input in the same phase are always added after it.
[[maybe_unused]] static const bool kInstalled = (Input::Install(), true);

GARRISON_ENUM(KeyCode, None, Backspace, Tab, Return, Escape, Space, Delete, Alpha0, Alpha1, Alpha2, Alpha3, Alpha4,
              Alpha5, Alpha6, Alpha7, Alpha8, Alpha9, A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V,
              W, X, Y, Z, UpArrow, DownArrow, RightArrow, LeftArrow, Home, End, PageUp, PageDown, LeftShift, RightShift,
              LeftControl, RightControl, LeftAlt, RightAlt, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12)
GARRISON_ENUM(TouchPhase, Began, Moved, Stationary, Ended, Canceled)

GARRISON_REFLECT(Touch) {
    r.Field("fingerId", &Touch::fingerId);
    r.Field("position", &Touch::position);
    r.Field("deltaPosition", &Touch::deltaPosition);
    r.Field("phase", &Touch::phase);
}

// The inject functions, BeginFrame and Reset are not published, so reflection can read input but
// not produce it.
GARRISON_REFLECT(Input) {
    r.StaticProperty("mousePosition", &Input::mousePosition);
    r.StaticProperty("touchCount", &Input::touchCount);
    r.StaticProperty("anyKey", &Input::anyKey);
    r.StaticProperty("anyKeyDown", &Input::anyKeyDown);
    r.StaticProperty("inputString", [] { return Input::inputString(); });
    r.Static("GetMouseButton", &Input::GetMouseButton);
    r.Static("GetMouseButtonDown", &Input::GetMouseButtonDown);
    r.Static("GetMouseButtonUp", &Input::GetMouseButtonUp);
    r.Static("GetTouch", &Input::GetTouch);
    r.Static("GetKey", &Input::GetKey);
    r.Static("GetKeyDown", &Input::GetKeyDown);
    r.Static("GetKeyUp", &Input::GetKeyUp);
}

} // namespace garrison
