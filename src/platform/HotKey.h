#pragma once

namespace corvane::platform {

// A key by what its cap shows, so that a shortcut names the same letter on
// every keyboard layout.
enum class TKey {
    Backspace, Tab, Enter, Shift, Control, Escape, Space,
    PageUp, PageDown, End, Home, Left, Up, Right, Down,
    Delete, Help,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    KeypadMultiply, KeypadPlus, KeypadMinus, KeypadDecimal, KeypadDivide,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15, F16, F17, F18, F19, F20,
    RightShift, RightControl,
};

// The key `count` places after `first` in the order above.
constexpr TKey KeyAfter(TKey first, int count) { return static_cast<TKey>(static_cast<int>(first) + count); }

// Modifier keys of a shortcut, as bits. Super is the key with the system's logo.
enum TKeyModifier : unsigned {
    kmControl = 1u << 0,
    kmShift = 1u << 1,
    kmAlt = 1u << 2,
    kmSuper = 1u << 3,
};

// A key combination claimed for the whole desktop; the claim ends with the object.
class IHotKey {
public:
    virtual ~IHotKey() = default;
};

}  // namespace corvane::platform
