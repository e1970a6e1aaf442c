/*
 * Builds a modal box from its content struct and blocks until it closes. ShowAboutBox first makes
 * the client area, an overlay with the artwork as its base and a grid of labels on top, then puts
 * it into a window that lives on the stack. The window is fully set up before ShowModal, whose
 * nested main loop delivers the key presses that CloseOnEscape turns into a close. The helpers
 * return floating widgets, which the container they are added to takes over.
 */
#include "platform/gtk/AboutBox.h"

#include "platform/gtk/Callbacks.h"
#include "platform/gtk/GtkWindow.h"

#include <gdk/gdkkeysyms.h>

namespace corvane::platform::gtk {

namespace {

constexpr int TextMargin = 20;
constexpr int Spacing = 8;

// The artwork scaled to `size`, or null when the bytes are no image.
GtkWidget* NewArtwork(const std::string& png, TSize size) {
    if (png.empty()) return nullptr;
    const TGObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
    // Must come before the first write: the loader then scales while it decodes, to exactly this
    // size, whatever the picture's proportions.
    gdk_pixbuf_loader_set_size(loader.get(), size.Width, size.Height);
    const bool written = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(png.data()),
                                                 png.size(), nullptr);
    const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);  // always, or GdkPixbuf complains
    GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
    // The loader owns the pixbuf; the image takes a reference of its own, so the picture outlives
    // the loader released here.
    return pixbuf ? gtk_image_new_from_pixbuf(pixbuf) : nullptr;
}

GtkWidget* NewLabel(const std::string& text, PangoAttribute* scale, bool bold) {
    GtkWidget* label = gtk_label_new(text.c_str());
    PangoAttrList* attributes = pango_attr_list_new();
    // The list takes ownership of an inserted attribute, so the caller must not free `scale` or
    // use it again.
    if (scale) pango_attr_list_insert(attributes, scale);
    if (bold) pango_attr_list_insert(attributes, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
    gtk_label_set_attributes(GTK_LABEL(label), attributes);
    pango_attr_list_unref(attributes);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_label_set_yalign(GTK_LABEL(label), 0);
    gtk_widget_set_valign(label, GTK_ALIGN_START);
    return label;
}

// Values can be copied and may take several lines within the box's width.
GtkWidget* NewValueLabel(const std::string& text) {
    GtkWidget* label = NewLabel(text, nullptr, false);
    gtk_label_set_selectable(GTK_LABEL(label), TRUE);
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 1);  // takes the width it is given, no more
    gtk_widget_set_hexpand(label, TRUE);
    gtk_widget_set_can_focus(label, FALSE);  // so that opening the box selects nothing
    return label;
}

GtkWidget* NewTexts(const TAboutBoxContent& content) {
    GtkWidget* texts = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(texts), Spacing);
    gtk_grid_set_column_spacing(GTK_GRID(texts), Spacing * 2);
    g_object_set(texts, "margin", TextMargin, nullptr);
    gtk_grid_attach(GTK_GRID(texts), NewLabel(content.Title, pango_attr_scale_new(PANGO_SCALE_X_LARGE), true), 0, 0,
                    2, 1);
    gtk_grid_attach(GTK_GRID(texts), NewLabel(content.Notice, pango_attr_scale_new(PANGO_SCALE_SMALL), false), 0, 1,
                    2, 1);
    // Title and notice span both columns in rows 0 and 1, so the first caption and value pair
    // lands in row 2, the next in row 3.
    int row = 2;
    for (const auto& [caption, value] : content.Rows) {
        gtk_grid_attach(GTK_GRID(texts), NewLabel(caption, nullptr, false), 0, row, 1, 1);
        gtk_grid_attach(GTK_GRID(texts), NewValueLabel(value), 1, row, 1, 1);
        ++row;
    }
    return texts;
}

// The artwork below, the texts above.
GtkWidget* NewClientArea(const TAboutBoxContent& content) {
    GtkWidget* area = gtk_overlay_new();
    gtk_widget_set_size_request(area, content.ClientSize.Width, content.ClientSize.Height);
    if (GtkWidget* artwork = NewArtwork(content.ArtworkPng, content.ClientSize)) {
        gtk_container_add(GTK_CONTAINER(area), artwork);
    }
    gtk_overlay_add_overlay(GTK_OVERLAY(area), NewTexts(content));
    gtk_widget_show_all(area);
    return area;
}

gboolean CloseOnEscape(GtkWidget*, GdkEventKey* event, gpointer window) {
    // FALSE lets GTK go on with other keys; TRUE below ends the handling of Escape.
    if (event->keyval != GDK_KEY_Escape) return FALSE;
    CallGuarded("About box close", [window] { static_cast<TGtkWindow*>(window)->Close(); });
    return TRUE;
}

}  // namespace

void ShowAboutBox(const TAboutBoxContent& content) {
    // Declared before the window, which only takes it out when it goes.
    const TWidgetPtr<GtkWidget> clientArea(RefSink(NewClientArea(content)));
    TGtkWindow window;
    window.SetCaption(content.Caption);
    window.SetBorderStyle(content.FixedBorder ? TBorderStyle::Single : TBorderStyle::Sizeable);
    window.SetBorderIcons(biSystemMenu);
    window.SetContent(clientArea.get());
    window.SetClientSize(content.ClientSize);
    // Null both for no window and for one that is not a TGtkWindow; the box then centres on the
    // screen.
    const auto* over = dynamic_cast<const TGtkWindow*>(content.CenterOn);
    if (over) gtk_window_set_transient_for(window.NativeWindow(), over->NativeWindow());
    window.SetPosition(over ? TPosition::OwnerFormCenter : TPosition::ScreenCenter, over);
    // The handler gets the address of the stack window, which stays valid because ShowModal
    // returns only after closing, before `window` is destroyed.
    g_signal_connect(window.NativeWindow(), "key-press-event", G_CALLBACK(CloseOnEscape), &window);
    window.ShowModal();
}

}  // namespace corvane::platform::gtk
