/*
 * Opens the application's about box on a real display and checks its texts, picture, size and
 * window settings. ShowAboutBox returns only after the box has closed, so ShowAndClose first sets
 * up a callback that waits for the box, copies what it finds into a TSeen and closes the box in
 * the way the test asked for. The tests then examine that copy. Both start from the same content,
 * which the second one alters.
 */
#include "support/gtk/GtkTestSupport.h"

#include "platform/Application.h"
#include "platform/gtk/GtkWindow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>

#include <string>

namespace corvane::test {
namespace {

using ::testing::UnorderedElementsAre;
using platform::Application;
using platform::TAboutBoxContent;

std::string SolidPng(int width, int height) {
    // The picture and the buffer are released on return, after the string has copied the bytes.
    // The size is passed along because PNG data contains zero bytes, which would cut the string
    // short.
    g_autoptr(GdkPixbuf) pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    gdk_pixbuf_fill(pixbuf, 0x336699ff);
    g_autofree gchar* bytes = nullptr;
    gsize size = 0;
    gdk_pixbuf_save_to_buffer(pixbuf, &bytes, &size, "png", nullptr, nullptr);
    return {bytes, size};
}

// Searches depth first for an exact text and returns the first label that has it, or null.
GtkLabel* FindLabel(GtkWidget* root, const std::string& text) {
    if (GTK_IS_LABEL(root) && text == gtk_label_get_text(GTK_LABEL(root))) return GTK_LABEL(root);
    if (!GTK_IS_CONTAINER(root)) return nullptr;
    g_autoptr(GList) children = gtk_container_get_children(GTK_CONTAINER(root));
    for (GList* child = children; child; child = child->next) {
        if (GtkLabel* found = FindLabel(GTK_WIDGET(child->data), text)) return found;
    }
    return nullptr;
}

// What the test saw of the box while it was open.
struct TSeen {
    // Stays false when the box never appeared, in which case the other fields are only their
    // starting values.
    bool Found = false;
    std::vector<std::string> Labels;
    bool Resizable = true;
    bool Deletable = false;
    bool Modal = false;
    GtkWindow* TransientFor = nullptr;
    bool ValueSelectable = false;
    bool ValueSelected = true;
    platform::TSize Artwork;
    platform::TSize ClientArea;
};

class GtkAboutBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!StartGtkApplication()) GTEST_SKIP() << "needs a display (DISPLAY is not set)";
    }

    // Waits for the box to be on screen, looks at it, then closes it with `close`.
    TSeen ShowAndClose(const TAboutBoxContent& content, const std::function<void(GtkWindow*)>& close) {
        TSeen seen;
        RepeatUntil([&] {
            GtkWindow* box = FindToplevel([&](GtkWindow* window) {
                // A window can have no title, so null is checked before the comparison.
                const char* title = gtk_window_get_title(window);
                return title && content.Caption == title && gtk_widget_get_mapped(GTK_WIDGET(window));
            });
            GtkWidget* overlay = box ? FindWidget(GTK_WIDGET(box), GTK_TYPE_OVERLAY) : nullptr;
            GtkWidget* area = overlay ? gtk_bin_get_child(GTK_BIN(overlay)) : nullptr;
            // GTK reports a width of 1 for a widget that has not been laid out yet. Waiting for
            // more makes sure that the sizes read below are real ones.
            if (!area || gtk_widget_get_allocated_width(area) <= 1) return false;
            seen.Found = true;
            seen.Labels = LabelTexts(area);
            seen.Resizable = gtk_window_get_resizable(box);
            seen.Deletable = gtk_window_get_deletable(box);
            seen.Modal = gtk_window_get_modal(box);
            seen.TransientFor = gtk_window_get_transient_for(box);
            // Looks up the value of the first row, so Rows must not be empty.
            if (GtkLabel* value = FindLabel(area, content.Rows.front().second)) {
                seen.ValueSelectable = gtk_label_get_selectable(value);
                // A selectable label can have its whole text selected when it receives the focus;
                // this tells whether that happened as the box opened.
                seen.ValueSelected = gtk_label_get_selection_bounds(value, nullptr, nullptr);
            }
            // Without a picture Artwork keeps its default size, which the second test relies on.
            if (GtkWidget* image = FindWidget(area, GTK_TYPE_IMAGE)) {
                GdkPixbuf* pixbuf = gtk_image_get_pixbuf(GTK_IMAGE(image));
                seen.Artwork = {gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf)};
            }
            seen.ClientArea = {gtk_widget_get_allocated_width(area), gtk_widget_get_allocated_height(area)};
            // Comes last, because the widgets read above may be gone once the box closes.
            close(box);
            return true;
        });
        Application().ShowAboutBox(content);
        return seen;
    }

    static TAboutBoxContent Content() {
        TAboutBoxContent content;
        content.Caption = "About";
        content.ClientSize = {430, 120};
        content.FixedBorder = true;
        // Five times 86 by 24 is 430 by 120, exactly the client size, so the picture has to be
        // enlarged to fill the box.
        content.ArtworkPng = SolidPng(86, 24);
        content.Title = "Corvane Demo";
        content.Notice = "Made with care.";
        content.Rows = {{"Packager version:", "2.1.0"}};
        return content;
    }
};

TEST_F(GtkAboutBoxTest, ShowsTheTextsOverTheArtworkAndClosesByItsCloseButtonOrEscape) {
    struct TCase {
        const char* Name;
        std::function<void(GtkWindow*)> Close;
    };
    const std::vector<TCase> cases = {
        {"close button", [](GtkWindow* box) { gtk_window_close(box); }},
        {"Escape", [](GtkWindow* box) { PressKey(box, GDK_KEY_Escape); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TSeen seen = ShowAndClose(Content(), c.Close);

        ASSERT_TRUE(seen.Found);
        EXPECT_FALSE(Application().Terminated());  // closed, not given up on
        EXPECT_THAT(seen.Labels, UnorderedElementsAre("Corvane Demo", "Made with care.", "Packager version:", "2.1.0"));
        EXPECT_TRUE(seen.ValueSelectable);
        EXPECT_FALSE(seen.ValueSelected);
        EXPECT_FALSE(seen.Resizable);
        EXPECT_TRUE(seen.Deletable);
        EXPECT_TRUE(seen.Modal);
        EXPECT_EQ(seen.Artwork, (platform::TSize{430, 120}));
        EXPECT_EQ(seen.ClientArea, (platform::TSize{430, 120}));
        // The condition holds for every toplevel window, so null means that none is left and the
        // next round cannot find the previous box.
        EXPECT_EQ(FindToplevel([](GtkWindow* window) { return GTK_IS_WINDOW(window); }), nullptr);
    }
}

TEST_F(GtkAboutBoxTest, LongValuesWrapInsideAResizableBoxOverItsWindow) {
    platform::gtk::TGtkWindow mainWindow;
    mainWindow.Show();
    TAboutBoxContent content = Content();
    content.FixedBorder = false;
    // These bytes are no image; the box must still open, just without a picture.
    content.ArtworkPng = "not a picture";
    content.CenterOn = &mainWindow;
    // 400 letters without a space offer no gap between words to break at, so the value has to wrap
    // inside the word or it would push the box wider than 430.
    content.Rows = {{"Browser version:", std::string(400, 'x')}, {"Corvane version:", "1.0.0.0"}};

    const TSeen seen = ShowAndClose(content, [](GtkWindow* box) { gtk_window_close(box); });

    ASSERT_TRUE(seen.Found);
    EXPECT_TRUE(seen.Resizable);
    EXPECT_EQ(seen.TransientFor, mainWindow.NativeWindow());
    EXPECT_EQ(seen.Artwork, (platform::TSize{}));
    // Only the width is fixed here, since a wrapped value may need more height than the 120 asked
    // for.
    EXPECT_EQ(seen.ClientArea.Width, 430);
}

}  // namespace
}  // namespace corvane::test
