/*
 * Parses shortcut text in lower case: the part after the last "+" is the key, and the parts before
 * it are modifiers. The key is looked up first and then the modifiers one by one, and a single
 * unknown part rejects the whole text.
 */
#include "platform/gtk/ShortCut.h"

#include "base/AsciiCase.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

namespace corvane::platform::gtk {

namespace {

struct TNamed {
    std::string_view Name;
    guint Value;
};

constexpr std::array<TNamed, 5> ModifierNames{{
    {"ctrl", GDK_CONTROL_MASK},
    {"cmd", GDK_CONTROL_MASK},
    {"meta", GDK_CONTROL_MASK},
    {"shift", GDK_SHIFT_MASK},
    {"alt", GDK_MOD1_MASK},
}};

constexpr std::array<TNamed, 22> KeyNames{{
    {"del", GDK_KEY_Delete},       {"delete", GDK_KEY_Delete},     {"ins", GDK_KEY_Insert},
    {"insert", GDK_KEY_Insert},    {"home", GDK_KEY_Home},         {"end", GDK_KEY_End},
    {"pgup", GDK_KEY_Page_Up},     {"pageup", GDK_KEY_Page_Up},    {"pgdn", GDK_KEY_Page_Down},
    {"pagedown", GDK_KEY_Page_Down}, {"esc", GDK_KEY_Escape},      {"escape", GDK_KEY_Escape},
    {"enter", GDK_KEY_Return},     {"return", GDK_KEY_Return},     {"tab", GDK_KEY_Tab},
    {"space", GDK_KEY_space},      {"bksp", GDK_KEY_BackSpace},    {"backspace", GDK_KEY_BackSpace},
    {"left", GDK_KEY_Left},        {"right", GDK_KEY_Right},       {"up", GDK_KEY_Up},
    {"down", GDK_KEY_Down},
}};

// Matches the whole name exactly, so the caller must pass it in lower case, as the tables are
// written.
std::optional<guint> Find(const auto& table, std::string_view name) {
    const auto found = std::ranges::find(table, name, &TNamed::Name);
    if (found == table.end()) return std::nullopt;
    return found->Value;
}

std::optional<guint> FunctionKey(std::string_view name) {
    // A leading zero is refused, so "f5" is a key but "f05" is not. The single letter "f" is left
    // to KeyOf.
    if (name.size() < 2 || name.front() != 'f' || name[1] == '0') return std::nullopt;
    unsigned number = 0;
    const auto [end, error] = std::from_chars(name.data() + 1, name.data() + name.size(), number);
    // The number must reach the end of the name: "f1x" stops at "x" and gives none, as does "f25"
    // by its range.
    if (error != std::errc() || end != name.data() + name.size() || number < 1 || number > 24) return std::nullopt;
    // The key values of F1 and up are consecutive, so "f5" gives GDK_KEY_F1 + 4.
    return GDK_KEY_F1 + (number - 1);
}

std::optional<guint> KeyOf(std::string_view name) {
    // One letter or digit is its own key; longer names go through the function keys and then the
    // table.
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name.front()))) {
        return gdk_unicode_to_keyval(static_cast<guint32>(name.front()));
    }
    if (const auto key = FunctionKey(name)) return key;
    return Find(KeyNames, name);
}

}  // namespace

std::optional<TAccelerator> ParseShortCut(std::string_view text) {
    const std::string lower = base::ToAsciiLower(text);
    const std::size_t split = lower.rfind('+');
    const std::string_view all(lower);
    // "ctrl+shift+s" gives the key "s" and leaves "ctrl+shift+" for the loop below. In "ctrl+" the
    // key is empty, which no lookup finds.
    const auto key = KeyOf(split == std::string::npos ? all : all.substr(split + 1));
    if (!key) return std::nullopt;

    TAccelerator accelerator{*key, GdkModifierType{}};
    // Each modifier ends with its "+".
    std::string_view modifiers = split == std::string::npos ? std::string_view() : all.substr(0, split + 1);
    while (!modifiers.empty()) {
        const std::size_t end = modifiers.find('+');
        const auto mask = Find(ModifierNames, modifiers.substr(0, end));
        // An empty part, as in "+s" or "ctrl++s", is no modifier name either.
        if (!mask) return std::nullopt;
        // Naming a modifier twice, or both "ctrl" and "cmd", sets the same bit once more.
        accelerator.Modifiers = static_cast<GdkModifierType>(accelerator.Modifiers | *mask);
        modifiers.remove_prefix(end + 1);
    }
    return accelerator;
}

}  // namespace corvane::platform::gtk
