#pragma once

#include "platform/HotKey.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::services {

// A shortcut as the page library builds it: the key code in the low byte, in
// the Windows virtual-key numbering, and these modifier bits.
inline constexpr std::int32_t ShortcutCommand = 0x1000;
inline constexpr std::int32_t ShortcutShift = 0x2000;
inline constexpr std::int32_t ShortcutControl = 0x4000;
inline constexpr std::int32_t ShortcutAlt = 0x8000;

// The key a page key code stands for; nothing for codes without one
// (Insert, F21 to F24, anything above 163, ...).
std::optional<platform::TKey> TranslateKeyCode(std::uint8_t code);

// The platform modifiers of a shortcut; bits other than the four are ignored.
unsigned TranslateModifiers(std::int32_t shortcut);

inline constexpr std::string_view HotkeyPrefix = "Hotkey";

// "Hotkey" followed by the decimal text of the shortcut.
std::string HotkeyKeyText(std::int32_t shortcut);

// The four-character code of hot key number `number`: its decimal text padded
// with "A" to four characters (or cut to four), first character highest.
std::uint32_t HotkeySignature(std::int32_t number);

}  // namespace corvane::services
