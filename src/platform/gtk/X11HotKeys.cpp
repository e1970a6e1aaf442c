/*
 * Registers global shortcuts with the X server and calls their owners when they are pressed.
 * RegisterX11HotKey turns the key and modifiers into a TClaim inside a TX11HotKey, and the one
 * TGrabs object grabs the combination and keeps a pointer to the claim until the hot key is
 * destroyed. Key events on the root window reach Filter, which compares key code and modifiers
 * with the claims. When the keyboard layout changes, Regrab looks up the key codes again and
 * renews the grabs.
 */
#include "platform/gtk/X11HotKeys.h"

#include "platform/gtk/Callbacks.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace corvane::platform::gtk {

namespace {

// The key symbol on each cap; GDK key values are X11 key symbols.
guint KeySymbol(TKey key) {
    const int k = static_cast<int>(key);
    // The range tests and offsets need the values of TKey to be consecutive within each range, in
    // the order of the key symbols.
    const auto in = [k](TKey first, TKey last) { return k >= static_cast<int>(first) && k <= static_cast<int>(last); };
    const auto offset = [k](TKey first) { return static_cast<guint>(k - static_cast<int>(first)); };
    if (in(TKey::Digit0, TKey::Digit9)) return GDK_KEY_0 + offset(TKey::Digit0);
    // The lower-case symbol is the one a letter key gives without Shift; ShortcutName turns it
    // into upper case for messages.
    if (in(TKey::A, TKey::Z)) return GDK_KEY_a + offset(TKey::A);
    if (in(TKey::Keypad0, TKey::Keypad9)) return GDK_KEY_KP_0 + offset(TKey::Keypad0);
    if (in(TKey::F1, TKey::F20)) return GDK_KEY_F1 + offset(TKey::F1);
    switch (key) {
        case TKey::Backspace: return GDK_KEY_BackSpace;
        case TKey::Tab: return GDK_KEY_Tab;
        case TKey::Enter: return GDK_KEY_Return;
        case TKey::Shift: return GDK_KEY_Shift_L;
        case TKey::Control: return GDK_KEY_Control_L;
        case TKey::Escape: return GDK_KEY_Escape;
        case TKey::Space: return GDK_KEY_space;
        case TKey::PageUp: return GDK_KEY_Page_Up;
        case TKey::PageDown: return GDK_KEY_Page_Down;
        case TKey::End: return GDK_KEY_End;
        case TKey::Home: return GDK_KEY_Home;
        case TKey::Left: return GDK_KEY_Left;
        case TKey::Up: return GDK_KEY_Up;
        case TKey::Right: return GDK_KEY_Right;
        case TKey::Down: return GDK_KEY_Down;
        case TKey::Delete: return GDK_KEY_Delete;
        case TKey::Help: return GDK_KEY_Help;
        case TKey::KeypadMultiply: return GDK_KEY_KP_Multiply;
        case TKey::KeypadPlus: return GDK_KEY_KP_Add;
        case TKey::KeypadMinus: return GDK_KEY_KP_Subtract;
        case TKey::KeypadDecimal: return GDK_KEY_KP_Decimal;
        case TKey::KeypadDivide: return GDK_KEY_KP_Divide;
        case TKey::RightShift: return GDK_KEY_Shift_R;
        case TKey::RightControl: return GDK_KEY_Control_R;
        // A key without a symbol here; Add then looks for it on the layout like any other and
        // reports it when no key has it.
        default: return GDK_KEY_VoidSymbol;
    }
}

// X11 has no fixed bits for Alt and Super; by convention they are Mod1 and Mod4.
unsigned X11Modifiers(unsigned modifiers) {
    unsigned mask = 0;
    if (modifiers & kmControl) mask |= ControlMask;
    if (modifiers & kmShift) mask |= ShiftMask;
    if (modifiers & kmAlt) mask |= Mod1Mask;
    if (modifiers & kmSuper) mask |= Mod4Mask;
    return mask;
}

// The modifiers that tell shortcuts apart. Filter drops all other state bits, such as CapsLock,
// NumLock and pressed mouse buttons.
constexpr unsigned ShortcutModifiers = ControlMask | ShiftMask | Mod1Mask | Mod4Mask;

// The name for messages: the symbol of "a" with Control and Shift gives "Ctrl+Shift+A". A symbol
// without a name shows as "?".
std::string ShortcutName(guint symbol, unsigned mask) {
    std::string name;
    for (const auto& [bit, text] : std::array<std::pair<unsigned, const char*>, 4>{
             {{Mod4Mask, "Super+"}, {ControlMask, "Ctrl+"}, {Mod1Mask, "Alt+"}, {ShiftMask, "Shift+"}}}) {
        if (mask & bit) name += text;
    }
    const char* key = gdk_keyval_name(gdk_keyval_to_upper(symbol));
    return name + (key ? key : "?");
}

// One registered combination. Its TX11HotKey owns it, and TGrabs::FClaims points to it, so it must
// not move while it is listed.
struct TClaim {
    guint Symbol = GDK_KEY_VoidSymbol;
    unsigned Mask = 0;  // X11 modifier bits
    std::function<void()> OnPress;
    int KeyCode = 0;  // 0 while not grabbed
};

// The grabs of the process on the one X11 display.
class TGrabs {
public:
    // Null (said once) when GDK's display is no X11 display.
    static TGrabs* Get() {
        // The lambda runs once; its result, null included, is kept for all later calls, so the
        // display is not checked again.
        static TGrabs* grabs = [] () -> TGrabs* {
            GdkDisplay* display = gdk_display_get_default();
            if (!display || !GDK_IS_X11_DISPLAY(display)) {
                std::fprintf(stderr, "corvane: global shortcuts need X11 (XWayland); none is registered on this display.\n");
                return nullptr;
            }
            static TGrabs instance(display);
            return &instance;
        }();
        return grabs;
    }

    // Lists the claim only if its grab succeeds. After a failure KeyCode is 0, which makes a later
    // Remove harmless.
    bool Add(TClaim& claim) {
        claim.KeyCode = KeyCode(claim.Symbol);
        if (!claim.KeyCode) {
            Say("the key is on no key of the current keyboard layout", claim);
            return false;
        }
        if (!Grab(claim.KeyCode, claim.Mask)) {
            Say("another program holds it", claim);
            claim.KeyCode = 0;
            return false;
        }
        FClaims.push_back(&claim);
        return true;
    }

    void Remove(TClaim& claim) {
        // Taken off the list first, so that Release asks whether any other claim still needs the
        // grab.
        std::erase(FClaims, &claim);
        Release(claim.KeyCode, claim.Mask);
        claim.KeyCode = 0;
    }

private:
    explicit TGrabs(GdkDisplay* display)
        : FDisplay(display), FX(gdk_x11_display_get_xdisplay(display)), FRoot(DefaultRootWindow(FX)) {
        // Which modifier bit NumLock has depends on the keyboard map, so the server is asked; Mod2
        // is the usual one and stands in when no bit is found.
        FNumLock = XkbKeysymToModifiers(FX, GDK_KEY_Num_Lock);
        if (!FNumLock) FNumLock = Mod2Mask;
        // A null window makes the filter see the events of all windows, before GDK translates
        // them.
        gdk_window_add_filter(nullptr, Filter, this);
        g_signal_connect(gdk_keymap_get_for_display(display), "keys-changed", G_CALLBACK(LayoutChanged), this);
    }

    // The key that shows the symbol on the layout now: preferably without
    // Shift and in the first group.
    int KeyCode(guint symbol) const {
        GdkKeymapKey* keys = nullptr;
        gint count = 0;
        if (!gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(FDisplay), symbol, &keys, &count)) return 0;
        const GdkKeymapKey* best = &keys[0];
        for (gint i = 0; i < count; ++i) {
            // Lower is better: 0 is unshifted in the first group, 1 unshifted in another group, 2
            // shifted in the first group and 3 both. A symbol that needs Shift on this layout is
            // thus still found, and of equal keys the first one wins.
            const auto rank = [](const GdkKeymapKey& key) { return (key.level != 0) * 2 + (key.group != 0); };
            if (rank(keys[i]) < rank(*best)) best = &keys[i];
        }
        const int code = static_cast<int>(best->keycode);
        g_free(keys);
        return code;
    }

    // Grabs are per key and mask, shared by the claims of the same combination.
    bool Grabbed(int keyCode, unsigned mask) const {
        return std::ranges::any_of(FClaims, [&](const TClaim* c) { return c->KeyCode == keyCode && c->Mask == mask; });
    }

    // X11 matches a grab's modifiers exactly, so a combination needs four grabs: no lock,
    // CapsLock, NumLock and both.
    std::array<unsigned, 4> LockVariants() const { return {0u, LockMask, FNumLock, LockMask | FNumLock}; }

    bool Grab(int keyCode, unsigned mask) {
        // An earlier claim already has this combination from the server, so the new one only joins
        // it.
        if (Grabbed(keyCode, mask)) return true;
        // Trapped: GTK's default X error handler would end the process on BadAccess.
        gdk_x11_display_error_trap_push(FDisplay);
        for (const unsigned locks : LockVariants())
            XGrabKey(FX, keyCode, mask | locks, FRoot, False, GrabModeAsync, GrabModeAsync);
        // Popping the trap waits for the server's replies, so a refusal of any of the four grabs
        // shows up here.
        if (gdk_x11_display_error_trap_pop(FDisplay) == 0) return true;
        // Some of the four may have been granted; they are given back, so that a combination is
        // held whole or not at all.
        Ungrab(keyCode, mask);
        return false;
    }

    void Release(int keyCode, unsigned mask) {
        // Key code 0 means that nothing was grabbed. Of two claims on the same combination, only
        // the last to go gives the grab back.
        if (keyCode && !Grabbed(keyCode, mask)) Ungrab(keyCode, mask);
    }

    void Ungrab(int keyCode, unsigned mask) {
        gdk_x11_display_error_trap_push(FDisplay);
        for (const unsigned locks : LockVariants()) XUngrabKey(FX, keyCode, mask | locks, FRoot);
        gdk_x11_display_error_trap_pop_ignored(FDisplay);
    }

    static void Say(const char* why, const TClaim& claim) {
        std::fprintf(stderr, "corvane: the global shortcut %s was not registered: %s.\n",
                     ShortcutName(claim.Symbol, claim.Mask).c_str(), why);
    }

    static void LayoutChanged(GdkKeymap*, gpointer self) {
        CallGuarded("keyboard layout change", [grabs = static_cast<TGrabs*>(self)] { grabs->Regrab(); });
    }

    // The same caps may sit on other keys now.
    void Regrab() {
        FNumLock = XkbKeysymToModifiers(FX, GDK_KEY_Num_Lock);
        if (!FNumLock) FNumLock = Mod2Mask;
        // A copy, because Remove and Add both change FClaims during the loops.
        const std::vector<TClaim*> claims = FClaims;
        for (TClaim* claim : claims) Remove(*claim);
        for (TClaim* claim : claims) {
            if (Add(*claim)) continue;
            // Kept, so that its owner can still release it; it stays silent.
            FClaims.push_back(claim);
        }
    }

    static GdkFilterReturn Filter(GdkXEvent* native, GdkEvent*, gpointer self) {
        auto& grabs = *static_cast<TGrabs*>(self);
        const auto* event = static_cast<const XEvent*>(native);
        // Only events reported on the root window, where the grabs are, belong to the shortcuts;
        // the rest go on to GTK.
        if ((event->type != KeyPress && event->type != KeyRelease) || event->xkey.window != grabs.FRoot)
            return GDK_FILTER_CONTINUE;
        const int keyCode = static_cast<int>(event->xkey.keycode);
        if (event->type == KeyRelease) {
            // The key counts as up whatever the modifiers are now, since they may have been let go
            // before it.
            grabs.FHeld.erase(keyCode);
            return GDK_FILTER_REMOVE;
        }
        // A key that is already in the set has not been released since its last press, so this
        // event is a repeat.
        if (!grabs.FHeld.insert(keyCode).second) return GDK_FILTER_REMOVE;  // auto-repeat
        const unsigned mask = event->xkey.state & ShortcutModifiers;
        // The callbacks are copied before any of them runs, as one may register or release a
        // shortcut and so change FClaims or destroy a claim.
        std::vector<std::function<void()>> presses;
        for (const TClaim* claim : grabs.FClaims)
            if (claim->KeyCode == keyCode && claim->Mask == mask) presses.push_back(claim->OnPress);
        for (const auto& press : presses) CallGuarded("global shortcut", press);
        return GDK_FILTER_REMOVE;
    }

    GdkDisplay* FDisplay;
    Display* FX;
    Window FRoot;
    unsigned FNumLock = 0;
    // Not owned; each claim is taken off by its TX11HotKey's destructor.
    std::vector<TClaim*> FClaims;
    std::set<int> FHeld;  // keys down now
};

// Keeps a claim registered for as long as it lives. It can't be copied or moved, so the address
// held in FClaims stays valid.
class TX11HotKey final : public IHotKey {
public:
    explicit TX11HotKey(TClaim claim) : FClaim(std::move(claim)) {}
    // Get is not null here, because RegisterX11HotKey creates hot keys only when there is a
    // TGrabs.
    ~TX11HotKey() override { TGrabs::Get()->Remove(FClaim); }
    TX11HotKey(const TX11HotKey&) = delete;
    TX11HotKey& operator=(const TX11HotKey&) = delete;

    TClaim& Claim() { return FClaim; }

private:
    TClaim FClaim;
};

}  // namespace

std::unique_ptr<IHotKey> RegisterX11HotKey(TKey key, unsigned modifiers, std::function<void()> onPress) {
    TGrabs* grabs = TGrabs::Get();
    if (!grabs) return nullptr;
    auto hotKey = std::make_unique<TX11HotKey>(TClaim{KeySymbol(key), X11Modifiers(modifiers), std::move(onPress)});
    // The hot key is destroyed on this return; its destructor finds the claim unlisted and with
    // key code 0, and so releases nothing.
    if (!grabs->Add(hotKey->Claim())) return nullptr;
    return hotKey;
}

}  // namespace corvane::platform::gtk
