/*
 * Corvane native plug-ins: the calling conventions between the host and a
 * shared library that a page loads with NM_DLL_LOAD.
 *
 * Every export uses the C calling convention and is looked up by its plain
 * (unmangled) name. Every text is NUL-terminated UTF-16 in the machine's byte
 * order, passed as a pointer to its first code unit; by convention it holds
 * JSON, but the host does not look inside.
 *
 * Procedures, called by NM_DLL_EXEC_PROC with {"Name", "Proc", "JSON"}:
 *     void Name(void);                        when the request has no "JSON"
 *     void Name(const char16_t *json);        when it has one
 * The text is valid only during the call; copy what you keep.
 *
 * Functions, called by NM_DLL_EXEC_FUNC with {"Name", "Func", "JSON"}:
 *     const char16_t *Name(void);
 *     const char16_t *Name(const char16_t *json);
 * The result must stay valid after the function returns (a static or a
 * buffer the library keeps until its next call); the host copies it at once
 * and never frees it. NULL counts as empty text.
 *
 * Whether the argument is passed depends only on the request, so give each
 * export the form its page uses.
 *
 * Events: a library that exports RegisterCallback receives the host's event
 * callback once, right after it was loaded. Calling it raises NM_USER (1024)
 * {"ID": eventId, "Data": data} on the page that loaded the library last.
 * The host copies `data` before the callback returns. It may be called from
 * any thread; an event from another thread reaches the page on a later turn
 * of the host's main loop.
 *
 * Unloading (NM_DLL_FREE) runs the library's destructors: a library must stop
 * and join its own threads there, since its code is gone afterwards. A
 * library the page never frees stays loaded until the process ends, also
 * after its window has closed (its events are then dropped).
 */
#ifndef CORVANE_PLUGIN_H
#define CORVANE_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#else
#include <uchar.h>
#endif

#define CORVANE_PLUGIN_EXPORT __attribute__((visibility("default")))

/* The host's event callback. */
typedef void (*CorvaneEventCallback)(int32_t eventId, const char16_t *data);

/* Optional: receives the host's event callback right after loading. */
CORVANE_PLUGIN_EXPORT void RegisterCallback(CorvaneEventCallback callback);

#ifdef __cplusplus
}
#endif

#endif /* CORVANE_PLUGIN_H */
