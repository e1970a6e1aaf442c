/*
 * Checks how shortcut texts become GTK accelerators and how a window's menu bar shows, runs and
 * replaces its items. The fixture's tests build TMenuItem trees, hand them to FWindow and read the
 * GTK widgets back as lines of text, so a whole tree can be compared in one expectation. Clicks
 * come back through OnClick closures that append captions to FClicks, which shows both what ran
 * and in what order. The bar has to be mapped before keys are sent to it, and looked up afresh
 * after SetMenuBar has replaced it.
 */
#include "support/gtk/GtkTestSupport.h"

#include "platform/gtk/GtkWindow.h"
#include "platform/gtk/ShortCut.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvane::test {
namespace {

using ::testing::ElementsAre;
using platform::TMenuItem;
using platform::gtk::ParseShortCut;
using platform::gtk::TGtkWindow;

constexpr auto Ctrl = GDK_CONTROL_MASK;
constexpr auto Shift = GDK_SHIFT_MASK;
constexpr auto Alt = GDK_MOD1_MASK;

TEST(ShortCutTest, KeyTextsBecomeAcceleratorsAndUnknownTextsNone) {
    struct TCase {
        const char* Text;
        std::optional<std::pair<guint, guint>> Expected;
    };
    // The table expects modifiers in either case, Cmd and Meta as other names for Ctrl, and a
    // letter as its lower-case key value. Function keys run from F1 to F24, so F0, F25 and a
    // number too long for an int give none, as do an empty part beside the plus and an unknown
    // name. "Meta+Alt+1" gives the key 1 with Ctrl | Alt.
    const std::vector<TCase> cases = {
        {"F5", {{GDK_KEY_F5, 0}}},
        {"Ctrl+M", {{GDK_KEY_m, Ctrl}}},
        {"ctrl+shift+s", {{GDK_KEY_s, Ctrl | Shift}}},
        {"Alt+F4", {{GDK_KEY_F4, Alt}}},
        {"Cmd+Q", {{GDK_KEY_q, Ctrl}}},
        {"Meta+Alt+1", {{GDK_KEY_1, Ctrl | Alt}}},
        {"F24", {{GDK_KEY_F24, 0}}},
        {"Shift+Del", {{GDK_KEY_Delete, Shift}}},
        {"Ins", {{GDK_KEY_Insert, 0}}},
        {"Home", {{GDK_KEY_Home, 0}}},
        {"End", {{GDK_KEY_End, 0}}},
        {"PgUp", {{GDK_KEY_Page_Up, 0}}},
        {"Ctrl+PgDn", {{GDK_KEY_Page_Down, Ctrl}}},
        {"Esc", {{GDK_KEY_Escape, 0}}},
        {"Ctrl+Enter", {{GDK_KEY_Return, Ctrl}}},
        {"Tab", {{GDK_KEY_Tab, 0}}},
        {"Space", {{GDK_KEY_space, 0}}},
        {"Alt+Left", {{GDK_KEY_Left, Alt}}},
        {"Right", {{GDK_KEY_Right, 0}}},
        {"Up", {{GDK_KEY_Up, 0}}},
        {"Down", {{GDK_KEY_Down, 0}}},
        {"", std::nullopt},
        {"F0", std::nullopt},
        {"F25", std::nullopt},
        {"F99999999999", std::nullopt},
        {"Ctrl+", std::nullopt},
        {"+M", std::nullopt},
        {"Hyper+A", std::nullopt},
        {"Ctrl+Nothing", std::nullopt},
        {"AB", std::nullopt},
        {"Ctrl M", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const auto accelerator = ParseShortCut(c.Text);
        // Both sides must agree on whether there is an accelerator before either is dereferenced;
        // a mismatch leaves the test here.
        ASSERT_EQ(accelerator.has_value(), c.Expected.has_value());
        if (!accelerator) continue;
        EXPECT_EQ(accelerator->Key, c.Expected->first);
        EXPECT_EQ(static_cast<guint>(accelerator->Modifiers), c.Expected->second);
    }
}

// " " and the accelerator that activates `item`, as GTK names it, when its
// menu shows it; empty otherwise.
std::string ShownAccelerator(GtkWidget* item) {
    // The list is the caller's to free, but the closures in it are not, so just the list cells go.
    g_autoptr(GList) closures = gtk_widget_list_accel_closures(item);
    for (GList* entry = closures; entry; entry = entry->next) {
        auto* closure = static_cast<GClosure*>(entry->data);
        GtkAccelGroup* group = gtk_accel_group_from_accel_closure(closure);
        // The group is searched by closure identity. The lambda captures nothing, so that it
        // converts to GTK's C callback, and gets the wanted closure through the data pointer.
        auto isClosure = [](GtkAccelKey*, GClosure* candidate, gpointer wanted) -> gboolean {
            return candidate == wanted;
        };
        const GtkAccelKey* key = group ? gtk_accel_group_find(group, isClosure, closure) : nullptr;
        if (!key || !(key->accel_flags & GTK_ACCEL_VISIBLE)) continue;
        g_autofree char* name = gtk_accelerator_name(key->accel_key, key->accel_mods);
        return std::string(" ") + name;
    }
    return {};
}

class GtkMenuBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp with FWindow still null, and GoogleTest then leaves out the
        // test body, so tests may use FWindow unchecked.
        if (!StartGtkApplication()) GTEST_SKIP() << "needs a display (DISPLAY is not set)";
        FWindow = std::make_unique<TGtkWindow>();
    }

    // Finds the bar by type among the children of the window's top area. The pointer is borrowed
    // and has to be fetched again after SetMenuBar; null means that there is no bar, and Shown()
    // then gives an empty list.
    GtkMenuShell* MenuBar() const {
        g_autoptr(GList) children = gtk_container_get_children(GTK_CONTAINER(FWindow->TopArea()));
        for (GList* child = children; child; child = child->next) {
            if (GTK_IS_MENU_BAR(child->data)) return GTK_MENU_SHELL(child->data);
        }
        return nullptr;
    }

    // Each item as "path accelerator [x] (disabled) (hidden)".
    static void Describe(GtkMenuShell* shell, const std::string& prefix, std::vector<std::string>& lines) {
        g_autoptr(GList) items = gtk_container_get_children(GTK_CONTAINER(shell));
        for (GList* entry = items; entry; entry = entry->next) {
            auto* item = GTK_WIDGET(entry->data);
            if (GTK_IS_SEPARATOR_MENU_ITEM(item)) {
                lines.push_back(prefix + "-");
                continue;
            }
            GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
            // An ordinary item must hold a label as its child. With prefix "View/", caption
            // "Status bar" and Ctrl+B the line becomes "View/Status bar <Primary>b" before the
            // marks are added.
            std::string line = prefix + gtk_label_get_text(GTK_LABEL(label)) + ShownAccelerator(item);
            if (GTK_IS_CHECK_MENU_ITEM(item) && gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item))) {
                line += " [x]";
            }
            if (!gtk_widget_get_sensitive(item)) line += " (disabled)";
            if (!gtk_widget_get_visible(item)) line += " (hidden)";
            // The line is copied because it also serves as the prefix of the entries below, so
            // marks on a parent show up in its children's paths.
            lines.push_back(line);
            if (GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item))) {
                Describe(GTK_MENU_SHELL(submenu), line + "/", lines);
            }
        }
    }

    std::vector<std::string> Shown() const {
        std::vector<std::string> lines;
        if (GtkMenuShell* bar = MenuBar()) Describe(bar, "", lines);
        return lines;
    }

    TMenuItem Item(const std::string& caption, const std::string& shortCut = {}) {
        TMenuItem item;
        item.Caption = caption;
        item.ShortCut = shortCut;
        // The caption is captured by value, as the parameter is gone by the time of a click; the
        // closure also holds this, so the fixture must still exist when it runs.
        item.OnClick = [this, caption] { FClicks.push_back(caption); };
        return item;
    }

    TMenuItem Menu(const std::string& caption, std::vector<TMenuItem> items) {
        TMenuItem menu;
        menu.Caption = caption;
        menu.Items = std::move(items);
        return menu;
    }

    // Odd has a shortcut that does not parse and has to appear without an accelerator, "-" becomes
    // a separator, and the empty first entry leaves View at index 0 of the bar.
    std::vector<TMenuItem> SampleBar() {
        TMenuItem disabled = Item("Close", "Ctrl+W");
        disabled.Enabled = false;
        TMenuItem checked = Item("Status bar", "Ctrl+B");
        checked.Checked = true;
        TMenuItem hidden = Item("Secret");
        hidden.Visible = false;
        return {
            TMenuItem{},  // no caption, no entries: not shown
            Menu("View", {Item("Reload", "F5"), checked, hidden}),
            Menu("Window", {Item("Minimize", "Ctrl+M"), Item("-"), disabled}),
            Menu("File", {Item("Save as", "Ctrl+Shift+S"), Item("Quit", "Alt+F4"), Item("Odd", "Ctrl+Nothing")}),
        };
    }

    std::unique_ptr<TGtkWindow> FWindow;
    std::vector<std::string> FClicks;
};

TEST_F(GtkMenuBarTest, ShowsTheTreeWithShortCutsChecksAndStates) {
    FWindow->SetMenuBar(SampleBar());

    EXPECT_THAT(Shown(), ElementsAre("View", "View/Reload F5", "View/Status bar <Primary>b [x]",
                                     "View/Secret (hidden)", "Window", "Window/Minimize <Primary>m", "Window/-",
                                     "Window/Close <Primary>w (disabled)", "File", "File/Save as <Primary><Shift>s",
                                     "File/Quit <Alt>F4", "File/Odd"));
}

TEST_F(GtkMenuBarTest, ChoosingAnItemOrPressingItsShortCutRunsItsClick) {
    FWindow->SetMenuBar(SampleBar());
    FWindow->Show();
    ASSERT_TRUE(SpinUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(MenuBar())); }));

    struct TKey {
        guint Key;
        GdkModifierType Modifiers;
    };
    // A disabled item's shortcut does nothing; Ctrl+S is not Ctrl+Shift+S.
    for (const TKey& key : std::vector<TKey>{{GDK_KEY_F5, {}},
                                             {GDK_KEY_w, Ctrl},
                                             {GDK_KEY_s, Ctrl},
                                             {GDK_KEY_S, static_cast<GdkModifierType>(Ctrl | Shift)},
                                             {GDK_KEY_F4, Alt},
                                             {GDK_KEY_b, Ctrl}}) {
        PressKey(FWindow->NativeWindow(), key.Key, key.Modifiers);
    }
    // Six presses give four clicks: Ctrl+W belongs to a disabled item and Ctrl+S to none, and the
    // rest are recorded in the order pressed.
    EXPECT_THAT(FClicks, ElementsAre("Reload", "Save as", "Quit", "Status bar"));

    FClicks.clear();
    g_autoptr(GList) menus = gtk_container_get_children(GTK_CONTAINER(MenuBar()));
    // View is at index 0 and Window at 1; the first entry of Window is Minimize.
    GtkWidget* windowMenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(g_list_nth_data(menus, 1)));
    g_autoptr(GList) entries = gtk_container_get_children(GTK_CONTAINER(windowMenu));
    gtk_menu_item_activate(GTK_MENU_ITEM(entries->data));
    EXPECT_THAT(FClicks, ElementsAre("Minimize"));
    // A checked item keeps its mark when chosen: the owner sets it.
    EXPECT_THAT(Shown(), ::testing::Contains("View/Status bar <Primary>b [x]"));
}

TEST_F(GtkMenuBarTest, ReplacingTheMenuBarDropsTheOldItemsAndShortCuts) {
    FWindow->SetMenuBar(SampleBar());
    FWindow->Show();

    // F5 belonged to Reload in the old bar, so a leftover accelerator would put "Reload" ahead of
    // "About" in FClicks.
    FWindow->SetMenuBar({Menu("Help", {Item("About", "Ctrl+H")})});
    ASSERT_TRUE(SpinUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(MenuBar())); }));
    PressKey(FWindow->NativeWindow(), GDK_KEY_F5);
    PressKey(FWindow->NativeWindow(), GDK_KEY_h, Ctrl);

    EXPECT_THAT(Shown(), ElementsAre("Help", "Help/About <Primary>h"));
    EXPECT_THAT(FClicks, ElementsAre("About"));

    // An empty list takes the bar away altogether; the repeated Ctrl+H must then leave the one
    // earlier click as it was.
    FWindow->SetMenuBar({});
    PressKey(FWindow->NativeWindow(), GDK_KEY_h, Ctrl);

    EXPECT_EQ(MenuBar(), nullptr);
    EXPECT_THAT(FClicks, ElementsAre("About"));
}

TEST_F(GtkMenuBarTest, AClickThatThrowsStaysInsideTheMenu) {
    TMenuItem failing = Item("Fail", "F2");
    // GTK calls handlers through C code, which a C++ exception must not cross. The later F3 shows
    // that the menu still works after the throw.
    failing.OnClick = [] { throw std::runtime_error("menu action failed"); };
    FWindow->SetMenuBar({Menu("Menu", {failing, Item("Next", "F3")})});
    FWindow->Show();
    ASSERT_TRUE(SpinUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(MenuBar())); }));

    PressKey(FWindow->NativeWindow(), GDK_KEY_F2);
    PressKey(FWindow->NativeWindow(), GDK_KEY_F3);

    EXPECT_THAT(FClicks, ElementsAre("Next"));
}

}  // namespace
}  // namespace corvane::test
