/*
 * Translates the page's numeric shortcuts into platform keys and modifiers, and derives the text
 * key and signature under which a hot key is tracked. All four functions depend on their argument
 * alone. For example, 0x6041 splits into key code 65, the A key, and the Shift and Control bits.
 */
#include "services/desktop/HotKeyCodes.h"

namespace corvane::services {

using platform::KeyAfter;
using platform::TKey;

std::optional<TKey> TranslateKeyCode(std::uint8_t code) {
    // The keys of the page library's code table that a shortcut can name.
    if (code >= 33 && code <= 40) return KeyAfter(TKey::PageUp, code - 33);
    // Each range relies on TKey listing its keys consecutively in code order: 57 is nine after
    // Digit0, and 131 is nineteen after F1, which is F20.
    if (code >= 48 && code <= 57) return KeyAfter(TKey::Digit0, code - 48);
    if (code >= 65 && code <= 90) return KeyAfter(TKey::A, code - 65);
    if (code >= 96 && code <= 105) return KeyAfter(TKey::Keypad0, code - 96);
    if (code >= 112 && code <= 131) return KeyAfter(TKey::F1, code - 112);
    switch (code) {
        case 8: return TKey::Backspace;
        case 9: return TKey::Tab;
        case 13: return TKey::Enter;
        case 16: return TKey::Shift;
        case 17: return TKey::Control;
        case 27: return TKey::Escape;
        case 32: return TKey::Space;
        case 46: return TKey::Delete;
        case 47: return TKey::Help;
        case 106: return TKey::KeypadMultiply;
        case 107: return TKey::KeypadPlus;
        case 109: return TKey::KeypadMinus;
        case 110: return TKey::KeypadDecimal;
        case 111: return TKey::KeypadDivide;
        case 161: return TKey::RightShift;
        case 163: return TKey::RightControl;
        default: return std::nullopt;
    }
}

unsigned TranslateModifiers(std::int32_t shortcut) {
    unsigned modifiers = 0;
    if (shortcut & ShortcutCommand) modifiers |= platform::kmSuper;
    if (shortcut & ShortcutShift) modifiers |= platform::kmShift;
    if (shortcut & ShortcutAlt) modifiers |= platform::kmAlt;
    if (shortcut & ShortcutControl) modifiers |= platform::kmControl;
    return modifiers;
}

// The whole shortcut goes in, modifiers included, so 0x6041 gives "Hotkey24641".
std::string HotkeyKeyText(std::int32_t shortcut) { return std::string(HotkeyPrefix) + std::to_string(shortcut); }

// Number 7 becomes "7AAA" and then 0x37414141. Numbers 0 to 9999 all get different signatures,
// since the padding letter is never a digit.
std::uint32_t HotkeySignature(std::int32_t number) {
    std::string text = std::to_string(number);
    text.resize(4, 'A');
    std::uint32_t signature = 0;
    for (const char c : text) signature = (signature << 8) | static_cast<unsigned char>(c);
    return signature;
}

}  // namespace corvane::services
