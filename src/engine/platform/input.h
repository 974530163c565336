#pragma once
// Input: the pointer, touches, keys and typed text of the current frame.
//
// Everything is polled: a state holds for the whole frame, and the Down/Up queries are true in exactly one
// frame. Events reach Input through one queue, from the window's event pump or from the injection calls, and
// are applied at the start of each frame (FramePhase::Input). A press and its release arriving within the same
// frame are spread over two frames, so code that asks "pressed, else released" sees both.
//
// Pointer positions are screen pixels with the origin at the lower left: the window's top row of pixels is
// y = Screen::height() - 1. On a desktop the left mouse button acts as finger 0.

#include "engine/math.h"

#include <string>

namespace garrison {

// The keys a game uses. Escape is also the device's back key.
enum class KeyCode {
    None,
    Backspace,
    Tab,
    Return,
    Escape,
    Space,
    Delete,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    UpArrow,
    DownArrow,
    RightArrow,
    LeftArrow,
    Home,
    End,
    PageUp,
    PageDown,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position{0};
    Vector2 deltaPosition{0}; // since the previous frame
    TouchPhase phase = TouchPhase::Began;
};
template <>
inline constexpr bool kValueType<Touch> = true;

class Input {
public:
    static Vector3 mousePosition();
    // Buttons: 0 left, 1 right, 2 middle.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);

    static int touchCount();
    // Throws std::out_of_range for an index outside 0 .. touchCount() - 1.
    static Touch GetTouch(int index);

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKey();     // a key or mouse button is held
    static bool anyKeyDown(); // a key or mouse button went down this frame
    // The text typed this frame, UTF-8; control keys are not part of it.
    static const std::string& inputString();

    // Injection: queued like real events and applied at the start of the next frame.
    static void InjectMouseMove(Vector2 position);
    static void InjectMouseButton(int button, bool down);
    static void InjectKey(KeyCode key, bool down);
    static void InjectText(const std::string& utf8);

    // Registers the frame hook that pumps window events and applies the queue. It is registered before main
    // runs, so a hook added later in FramePhase::Input sees this frame's input; calling it again does nothing.
    static void Install();
    // Applies queued events to the frame's state; the Input hook calls it. Exposed for tests.
    static void BeginFrame();
    // Forgets all state and queued events: for tests.
    static void Reset();
};

} // namespace garrison
