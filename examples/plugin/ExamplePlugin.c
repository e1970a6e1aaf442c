/*
 * An example Corvane plug-in. A page uses it like this:
 *
 *   NM_DLL_LOAD      {"Name": "/path/to/libcorvane-example-plugin.so"}
 *   NM_DLL_EXEC_FUNC {"Name": ..., "Func": "Echo", "JSON": "{\"a\":1}"}  -> {"Result": "{\"a\":1}"}
 *   NM_DLL_EXEC_PROC {"Name": ..., "Proc": "RaiseEvent", "JSON": "abc"}  -> NM_USER {"ID": 7, "Data": "abc"}
 */
#include "corvane-plugin.h"

#include <pthread.h>
#include <stdlib.h>
#include <string.h>

static CorvaneEventCallback host_callback;
static char16_t *stored_text; /* kept by Store, answered by Stored */
static char16_t *echo_text;   /* Echo's last result, valid until its next call */

static pthread_t worker;
static int worker_running;
static char16_t *worker_text; /* owned by the worker while it runs */

static char16_t *copy_text(const char16_t *text) {
    size_t length = 0;
    while (text[length]) ++length;
    char16_t *copy = malloc((length + 1) * sizeof *copy);
    if (copy) memcpy(copy, text, (length + 1) * sizeof *copy);
    return copy;
}

static void keep_text(char16_t **slot, const char16_t *text) {
    free(*slot);
    *slot = text ? copy_text(text) : NULL;
}

CORVANE_PLUGIN_EXPORT void RegisterCallback(CorvaneEventCallback callback) { host_callback = callback; }

/* A function without argument. */
CORVANE_PLUGIN_EXPORT const char16_t *Greeting(void) { return u"Hello from the example plug-in"; }

/* A function with a text argument: answers the text it was given. */
CORVANE_PLUGIN_EXPORT const char16_t *Echo(const char16_t *json) {
    keep_text(&echo_text, json);
    return echo_text;
}

/* A procedure with a text argument and one without, and a function that may answer NULL. */
CORVANE_PLUGIN_EXPORT void Store(const char16_t *json) { keep_text(&stored_text, json); }
CORVANE_PLUGIN_EXPORT void Clear(void) { keep_text(&stored_text, NULL); }
CORVANE_PLUGIN_EXPORT const char16_t *Stored(void) { return stored_text; }

/* Raises event 7 with the text, on the calling (main) thread. */
CORVANE_PLUGIN_EXPORT void RaiseEvent(const char16_t *text) {
    if (host_callback) host_callback(7, text);
}

static void *raise_from_worker(void *unused) {
    (void)unused;
    if (host_callback) host_callback(8, worker_text);
    return NULL;
}

/* Waits for the worker thread started last, if any. */
CORVANE_PLUGIN_EXPORT void JoinWorker(void) {
    if (!worker_running) return;
    pthread_join(worker, NULL);
    worker_running = 0;
    keep_text(&worker_text, NULL);
}

/* Raises event 8 with the text from a thread of its own. */
CORVANE_PLUGIN_EXPORT void RaiseEventFromThread(const char16_t *text) {
    JoinWorker();
    keep_text(&worker_text, text);
    worker_running = pthread_create(&worker, NULL, raise_from_worker, NULL) == 0;
}

/* Runs when the host unloads the library: no thread may outlive its code. */
__attribute__((destructor)) static void unload(void) {
    JoinWorker();
    keep_text(&stored_text, NULL);
    keep_text(&echo_text, NULL);
}
