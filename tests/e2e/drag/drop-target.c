/*
 * drop-target: a window at the given position that accepts file drops. It
 * prints "ready" once shown, "over" when a drag of files first moves over it,
 * then the URIs of the drop, one a line, and ends.
 * Usage: drop-target X Y
 */
#include <gtk/gtk.h>

#include <stdio.h>
#include <stdlib.h>

enum { Size = 200 };

static void say(const char* line) {
    printf("%s\n", line);
    fflush(stdout);
}

static gboolean on_map(GtkWidget* window, GdkEvent* event, gpointer data) {
    (void)window, (void)event, (void)data;
    say("ready");
    return FALSE;
}

static gboolean on_motion(GtkWidget* window, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
    (void)window, (void)context, (void)x, (void)y, (void)time;
    gboolean* seen = data;
    if (!*seen) say("over");
    *seen = TRUE;
    /* The default handling has already accepted the drag. */
    return FALSE;
}

static gboolean quit(gpointer data) {
    (void)data;
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

static void on_data_received(GtkWidget* window, GdkDragContext* context, gint x, gint y, GtkSelectionData* selection,
                             guint info, guint time, gpointer data) {
    (void)window, (void)context, (void)x, (void)y, (void)info, (void)time, (void)data;
    g_auto(GStrv) uris = gtk_selection_data_get_uris(selection);
    for (char** uri = uris; uri && *uri; ++uri) say(*uri);
    /* Later, so that GTK first tells the source that the drop is done. */
    g_idle_add(quit, NULL);
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc != 3) {
        fprintf(stderr, "Usage: drop-target X Y\n");
        return 2;
    }
    gboolean seen = FALSE;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "drop target");
    gtk_window_set_default_size(GTK_WINDOW(window), Size, Size);
    /* No window manager places it: it goes where it is put. */
    gtk_window_move(GTK_WINDOW(window), atoi(argv[1]), atoi(argv[2]));

    gtk_drag_dest_set(window, GTK_DEST_DEFAULT_ALL, NULL, 0, GDK_ACTION_COPY | GDK_ACTION_LINK);
    gtk_drag_dest_add_uri_targets(window);
    g_signal_connect(window, "map-event", G_CALLBACK(on_map), NULL);
    g_signal_connect(window, "drag-motion", G_CALLBACK(on_motion), &seen);
    g_signal_connect(window, "drag-data-received", G_CALLBACK(on_data_received), NULL);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
