// The least a WebKitGTK program does to show a Corvane page and answer its
// messages: the floor that corvane-host is measured against. It serves the
// page's folder from a loopback HTTP server of its own, as the host serves its
// archive, and answers every message with a fixed, ready-made answer of the
// size the host sends to message 16.
//
// Usage: corvane-bench-floor [--views N] DIR [FILE]   (DIR holds index.html)
// With --views, N plain views in windows of their own show the page, each
// further one as "index.html?form=TForm2", "?form=TForm3", ...
// Message 268 quits. Like the host, the server writes a file for
// POST /?localfile=PATH with the body {"Bytes":"<base64>"}, the bench page's
// way of reporting.
// With FILE, message 36 is answered with FILE's bytes in the host's transport
// text, built before the page asks, so that only its evaluation and the
// page's decoding are timed; message 37 writes its "Bytes" to its "FileName";
// GET /?localfile=... answers FILE as the host's route does, also built
// beforehand, so that only WebKit's loading is timed.
#include <libsoup/soup.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <webkit2/webkit2.h>

typedef struct {
    GString* answer;
    // Base64 of a message's opening '{"MessageID":268,"' is fixed, so the
    // floor tells that message apart without decoding.
    char* quitPrefix;
    // The answer to message 36: {"MessageID":36,"MessageData":{"GUID":"...",
    // "Bytes":"..."}} as the host writes it, its GUID patched per request.
    GString* fileAnswer;
    char* fileJson;
    // {"GUID":"","Bytes":"..."}, the local file route's answer for FILE.
    GString* routeAnswer;
} Floor;

// What the server's handler is given.
typedef struct {
    const char* root;
    Floor* floor;
} Site;

// One window with its view.
typedef struct {
    Floor* floor;
    GtkWidget* window;
    WebKitWebView* view;
    WebKitUserContentManager* manager;
    // Scripts waiting, borrowed: answer or fileAnswer; the head is being
    // evaluated.
    GQueue queue;
} View;

static const char* ContentType(const char* path) {
    if (g_str_has_suffix(path, ".html")) return "text/html; charset=utf-8";
    if (g_str_has_suffix(path, ".js")) return "text/javascript; charset=utf-8";
    if (g_str_has_suffix(path, ".json")) return "application/json; charset=utf-8";
    return "application/octet-stream";
}

// Reads only the body the bench page sends; no general JSON parser is needed.
static gboolean WriteLocalFile(SoupServerMessage* message, GHashTable* query) {
    static const char key[] = "\"Bytes\":\"";
    const char* path = query ? g_hash_table_lookup(query, "localfile") : NULL;
    SoupMessageBody* body = soup_server_message_get_request_body(message);
    g_autofree char* text = g_strndup(body->data, (gsize)body->length);
    char* start = strstr(text, key);
    char* end = start ? strchr(start + strlen(key), '"') : NULL;
    if (!path || !end) return FALSE;
    *end = '\0';
    gsize length = 0;
    g_autofree guchar* bytes = g_base64_decode(start + strlen(key), &length);
    return g_file_set_contents(path, (const char*)bytes, (gssize)length, NULL);
}

static void ServeFile(SoupServerMessage* message, const char* root, const char* path) {
    char* bytes = NULL;
    gsize length = 0;
    g_autofree char* file = g_build_filename(root, path, NULL);
    if (strstr(path, "..") || !g_file_get_contents(file, &bytes, &length, NULL)) {
        soup_server_message_set_status(message, SOUP_STATUS_NOT_FOUND, NULL);
        return;
    }
    soup_server_message_set_status(message, SOUP_STATUS_OK, NULL);
    soup_server_message_set_response(message, ContentType(path), SOUP_MEMORY_TAKE, bytes, length);
}

static void HandleRequest(SoupServer* server, SoupServerMessage* message, const char* path, GHashTable* query,
                          gpointer data) {
    (void)server;
    const Site* site = data;
    const char* method = soup_server_message_get_method(message);
    GString* routeAnswer = site->floor->routeAnswer;
    if (strcmp(method, SOUP_METHOD_GET) == 0 && routeAnswer && query && g_hash_table_contains(query, "localfile")) {
        soup_server_message_set_status(message, SOUP_STATUS_OK, NULL);
        soup_server_message_set_response(message, "application/json", SOUP_MEMORY_STATIC, routeAnswer->str,
                                         routeAnswer->len);
    } else if (strcmp(method, SOUP_METHOD_GET) == 0) {
        ServeFile(message, site->root, path);
    } else if (strcmp(method, SOUP_METHOD_POST) == 0 && WriteLocalFile(message, query)) {
        soup_server_message_set_status(message, SOUP_STATUS_OK, NULL);
    } else {
        soup_server_message_set_status(message, SOUP_STATUS_BAD_REQUEST, NULL);
    }
}

static void EvaluateAnswer(View* view);

static void AnswerEvaluated(GObject* webView, GAsyncResult* result, gpointer data) {
    View* view = data;
    g_autoptr(JSCValue) value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(webView), result, NULL);
    g_queue_pop_head(&view->queue);
    if (!g_queue_is_empty(&view->queue)) EvaluateAnswer(view);
}

static void EvaluateAnswer(View* view) {
    const GString* script = g_queue_peek_head(&view->queue);
    webkit_web_view_evaluate_javascript(view->view, script->str, (gssize)script->len, NULL, NULL, NULL,
                                        AnswerEvaluated, view);
}

static void Queue(View* view, GString* script) {
    g_queue_push_tail(&view->queue, script);
    if (view->queue.length == 1) EvaluateAnswer(view);
}

static char* Base64Of(const char* text) { return g_base64_encode((const guchar*)text, strlen(text)); }

// The text after "KEY":" up to the next quote, or NULL; enough for the bench
// page's payloads, which hold no escaped quotes.
static char* StringAfter(char* json, const char* key) {
    g_autofree char* pattern = g_strdup_printf("\"%s\":\"", key);
    char* start = strstr(json, pattern);
    char* end = start ? strchr(start + strlen(pattern), '"') : NULL;
    if (!end) return NULL;
    *end = '\0';
    return start + strlen(pattern);
}

// The request's GUID goes into the prepared answer; only the Base64 groups
// that hold it are encoded again.
static void AnswerFileRead(View* view, char* request) {
    Floor* floor = view->floor;
    const char* guid = StringAfter(request, "GUID");
    if (!floor->fileAnswer || !guid || strlen(guid) != 36) return;
    char* slot = strstr(floor->fileJson, "\"GUID\":\"") + strlen("\"GUID\":\"");
    memcpy(slot, guid, 36);
    const gsize head = ((gsize)(slot + 36 - floor->fileJson) + 2) / 3 * 3;
    g_autofree char* encoded = g_base64_encode((const guchar*)floor->fileJson, head);
    memcpy(floor->fileAnswer->str + strlen("ReceiveMessageFromCorvane('"), encoded, strlen(encoded));
    Queue(view, floor->fileAnswer);
}

static void WriteFile(char* request) {
    char* fileName = StringAfter(request, "FileName");
    char* bytes = fileName ? StringAfter(fileName + strlen(fileName) + 1, "Bytes") : NULL;
    if (!bytes) return;
    gsize length = 0;
    g_base64_decode_inplace(bytes, &length);
    g_file_set_contents(fileName, bytes, (gssize)length, NULL);
}

static void MessageReceived(WebKitUserContentManager* manager, WebKitJavascriptResult* message, gpointer data) {
    (void)manager;
    View* view = data;
    g_autofree char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(message));
    if (g_str_has_prefix(text, view->floor->quitPrefix)) {
        gtk_main_quit();
        return;
    }
    gsize length = 0;
    g_autofree char* request = (char*)g_base64_decode(text, &length);
    request = g_realloc(request, length + 1);
    request[length] = '\0';
    if (g_str_has_prefix(request, "{\"MessageID\":36,")) {
        AnswerFileRead(view, request);
    } else if (g_str_has_prefix(request, "{\"MessageID\":37,")) {
        WriteFile(request);
    } else {
        Queue(view, view->floor->answer);
    }
}

// FILE's bytes in lines of 76 Base64 characters, each line break written as
// the host's JSON writer writes it.
static void PrepareFileAnswer(Floor* floor, const char* path) {
    char* bytes = NULL;
    gsize length = 0;
    if (!g_file_get_contents(path, &bytes, &length, NULL)) {
        fprintf(stderr, "corvane-bench-floor: cannot read %s\n", path);
        return;
    }
    g_autofree char* base64 = g_base64_encode((const guchar*)bytes, length);
    g_free(bytes);
    GString* lines = g_string_new(NULL);
    const gsize characters = strlen(base64);
    for (gsize at = 0; at < characters; at += 76) {
        g_string_append_len(lines, base64 + at, MIN(76, characters - at));
        if (at + 76 <= characters) g_string_append(lines, "\\u000d\\u000a");
    }
    floor->routeAnswer = g_string_new("{\"GUID\":\"\",\"Bytes\":\"");
    g_string_append_len(floor->routeAnswer, lines->str, (gssize)lines->len);
    g_string_append(floor->routeAnswer, "\"}");
    GString* json = g_string_new("{\"MessageID\":36,\"MessageData\":{\"GUID\":\"");
    g_string_append(json, "00000000-0000-4000-8000-000000000000\",\"Bytes\":\"");
    g_string_append_len(json, lines->str, (gssize)lines->len);
    g_string_free(lines, TRUE);
    g_string_append(json, "\"}}");
    g_autofree char* transport = g_base64_encode((const guchar*)json->str, json->len);
    floor->fileAnswer = g_string_new("ReceiveMessageFromCorvane('");
    g_string_append(floor->fileAnswer, transport);
    g_string_append(floor->fileAnswer, "');");
    floor->fileJson = g_string_free(json, FALSE);
}

// The host answers a main window's message 16 with these three keys, all empty.
static GString* AnswerScript(void) {
    g_autofree char* transport =
        Base64Of("{\"MessageID\":16,\"MessageData\":{\"FormClass\":\"\",\"FormID\":\"\",\"HTML\":\"\"}}");
    GString* script = g_string_new(NULL);
    g_string_printf(script, "ReceiveMessageFromCorvane('%s');", transport);
    return script;
}

static guint ListenOnLoopback(SoupServer* server) {
    g_autoptr(GError) error = NULL;
    if (!soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
        fprintf(stderr, "corvane-bench-floor: cannot listen on loopback: %s\n", error->message);
        return 0;
    }
    GSList* uris = soup_server_get_uris(server);
    const guint port = uris ? (guint)g_uri_get_port(uris->data) : 0;
    g_slist_free_full(uris, (GDestroyNotify)g_uri_unref);
    return port;
}

// A window showing url in a plain view of its own.
static void OpenView(View* view, Floor* floor, const char* url) {
    view->floor = floor;
    g_queue_init(&view->queue);
    view->manager = webkit_user_content_manager_new();
    g_signal_connect(view->manager, "script-message-received::ZylCorvane", G_CALLBACK(MessageReceived), view);
    webkit_user_content_manager_register_script_message_handler(view->manager, "ZylCorvane");
    view->view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(view->manager));

    view->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(view->window), "Bench");
    gtk_window_set_default_size(GTK_WINDOW(view->window), 800, 600);
    g_signal_connect(view->window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gtk_container_add(GTK_CONTAINER(view->window), GTK_WIDGET(view->view));
    gtk_widget_show_all(view->window);
    webkit_web_view_load_uri(view->view, url);
}

static void CloseView(View* view) {
    g_signal_handlers_disconnect_by_data(view->manager, view);
    g_object_unref(view->manager);
    g_queue_clear(&view->queue);
}

int main(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv)) {
        fprintf(stderr, "corvane-bench-floor: no display.\n");
        return 1;
    }
    int views = 1;
    if (argc >= 3 && strcmp(argv[1], "--views") == 0) {
        views = atoi(argv[2]);
        argc -= 2;
        argv += 2;
    }
    if ((argc != 2 && argc != 3) || views < 1) {
        fprintf(stderr, "usage: corvane-bench-floor [--views N] DIR [FILE]\n");
        return 2;
    }

    Floor floor = {0};
    floor.answer = AnswerScript();
    floor.quitPrefix = Base64Of("{\"MessageID\":268,\"");
    if (argc == 3) PrepareFileAnswer(&floor, argv[2]);

    Site site = {argv[1], &floor};
    SoupServer* server = soup_server_new(NULL, NULL);
    soup_server_add_handler(server, NULL, HandleRequest, &site, NULL);
    const guint port = ListenOnLoopback(server);
    if (port == 0) return 1;

    View* all = g_new0(View, views);
    for (int i = 0; i < views; ++i) {
        g_autofree char* url = i == 0 ? g_strdup_printf("http://127.0.0.1:%u/index.html", port)
                                      : g_strdup_printf("http://127.0.0.1:%u/index.html?form=TForm%d", port, i + 1);
        OpenView(&all[i], &floor, url);
    }
    gtk_main();

    for (int i = 0; i < views; ++i) CloseView(&all[i]);
    g_free(all);
    g_object_unref(server);
    g_string_free(floor.answer, TRUE);
    if (floor.fileAnswer) g_string_free(floor.fileAnswer, TRUE);
    g_free(floor.fileJson);
    if (floor.routeAnswer) g_string_free(floor.routeAnswer, TRUE);
    g_free(floor.quitPrefix);
    return 0;
}
