/*
 * Plays the desktop's side of tray icons on the session bus, so that a test can see which items
 * register and can use them as a panel would. Registrations come in on a thread of its own, which
 * runs a private main context, and are kept in a list behind a mutex. Everything asked of an item
 * or of the bus goes the other way, as a blocking call from the test's thread over the same
 * connection. The item names taken from the list are the bus names that the property, method and
 * menu calls expect.
 */
#include "e2e/desktop/TestWatcher.h"

#include "e2e/harness/AppProcess.h"

#include <stdexcept>

namespace corvane::e2e {

namespace {

// Must be the same text as the interface name in WatcherXml: items look for the watcher by the one
// and call it by the other.
constexpr const char* WatcherName = "org.kde.StatusNotifierWatcher";

// GDBus checks incoming calls against this description, so HandleCall sees only these two methods,
// each with a single string.
constexpr const char* WatcherXml = R"xml(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  </interface>
</node>)xml";

// Ends a call to a process that does not answer, so that the call fails and the test does not
// hang.
constexpr int CallLimitMs = 20000;

}  // namespace

// The loop runs on a context of its own, so calls are served while the test's thread blocks or
// polls. The object is registered before the name is requested: whoever sees the name owned finds
// the object there.
TTestWatcher::TTestWatcher() : FContext(g_main_context_new()), FLoop(g_main_loop_new(FContext, FALSE)) {
    g_autoptr(GError) error = nullptr;
    g_autofree gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (address) {
        // A connection of its own, not the process's shared one, so the destructor can close it
        // without disturbing other users of the bus.
        FBus = g_dbus_connection_new_for_address_sync(
            address,
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
    }
    if (!address || !FBus) throw std::runtime_error(std::string("no session bus: ") + error->message);

    // Calls to the watcher are served where its object was registered: on FContext.
    g_main_context_push_thread_default(FContext);
    g_autoptr(GDBusNodeInfo) node = g_dbus_node_info_new_for_xml(WatcherXml, nullptr);
    static const GDBusInterfaceVTable table{HandleCall, nullptr, nullptr, {}};
    // The object is passed as user data and comes back in HandleCall as self, so it must stay at
    // this address while the connection is open.
    g_dbus_connection_register_object(FBus, "/StatusNotifierWatcher", node->interfaces[0], &table, this, nullptr,
                                      nullptr);
    // Pushing a context also takes ownership of it for the thread, so it has to be released here
    // before the new thread can push it.
    g_main_context_pop_thread_default(FContext);
    FThread = std::thread([this] {
        g_main_context_push_thread_default(FContext);
        g_main_loop_run(FLoop);
        g_main_context_pop_thread_default(FContext);
    });

    // Owned before the constructor returns, so that a host started later finds it.
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        FBus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", WatcherName, 4u /* do not queue */), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
        CallLimitMs, nullptr, &error);
    if (!reply) throw std::runtime_error(std::string("the watcher name could not be owned: ") + error->message);
}

// The thread must be joined before the loop and the context it uses are released, and so that no
// HandleCall still runs when the members go.
TTestWatcher::~TTestWatcher() {
    // Closing the connection gives the name up.
    g_dbus_connection_close_sync(FBus, nullptr, nullptr);
    g_main_loop_quit(FLoop);
    FThread.join();
    g_object_unref(FBus);
    g_main_loop_unref(FLoop);
    g_main_context_unref(FContext);
}

// Runs on FThread. An item may register by name or by path: "org.example.Item" is stored as it is,
// while "/StatusNotifierItem" from sender ":1.42" is stored as ":1.42". Both methods are answered
// with an empty reply; an item is in the list before its caller gets that reply.
void TTestWatcher::HandleCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                              GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    auto& watcher = *static_cast<TTestWatcher*>(self);
    if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
        const gchar* service = nullptr;
        // "&s" borrows the string from the parameters, so it is copied before it is stored.
        g_variant_get(parameters, "(&s)", &service);
        // An object path names an item of the caller's own connection.
        const std::string name = service[0] == '/' ? std::string(sender) : std::string(service);
        const std::lock_guard lock(watcher.FMutex);
        watcher.FItems.push_back(name);
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

// Returns a copy, so the caller can walk through it while more items register.
std::vector<std::string> TTestWatcher::Items() const {
    const std::lock_guard lock(FMutex);
    return FItems;
}

// Gives the item that registered first. The second reading cannot find the list empty, because
// HandleCall adds items and removes none.
std::optional<std::string> TTestWatcher::WaitForItem(std::chrono::seconds limit) const {
    if (!PollUntil([&] { return !Items().empty(); }, limit)) return std::nullopt;
    return Items().front();
}

// False when nobody owns the name, and also when the call itself fails.
bool TTestWatcher::HasOwner(const std::string& name) const {
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        FBus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, CallLimitMs, nullptr, nullptr);
    // g_variant_get writes a gboolean, which is wider than a bool, so the variable must have this
    // type.
    gboolean owned = FALSE;
    if (reply) g_variant_get(reply, "(b)", &owned);
    return owned;
}

// The unique name of the owner, such as ":1.42". The bus answers with an error for a name without
// an owner; there is no reply then and the result is empty.
std::string TTestWatcher::Owner(const std::string& name) const {
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        FBus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
        g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, CallLimitMs, nullptr, nullptr);
    const gchar* owner = "";
    if (reply) g_variant_get(reply, "(&s)", &owner);
    return owner;
}

// Returns the value taken out of its variant wrapper, or null when the call fails. The caller owns
// the reference and has to release it.
GVariant* TTestWatcher::ItemProperty(const std::string& item, const char* property) const {
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        FBus, item.c_str(), "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.kde.StatusNotifierItem", property), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
        CallLimitMs, nullptr, nullptr);
    if (!reply) return nullptr;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    return value;
}

// A floating parameters value is consumed by the call. Any type of reply is accepted, so true
// means that the item answered without an error.
bool TTestWatcher::CallItem(const std::string& item, const char* method, GVariant* parameters) const {
    g_autoptr(GVariant) reply =
        g_dbus_connection_call_sync(FBus, item.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", method,
                                    parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, CallLimitMs, nullptr, nullptr);
    return reply != nullptr;
}

// Empty when the item has no such property or does not answer; MenuLayout then stops without
// asking further.
std::string TTestWatcher::MenuPath(const std::string& item) const {
    g_autoptr(GVariant) menu = ItemProperty(item, "Menu");
    return menu ? g_variant_get_string(menu, nullptr) : "";
}

GVariant* TTestWatcher::MenuLayout(const std::string& item) const {
    const std::string path = MenuPath(item);
    if (path.empty()) return nullptr;
    // "^as" reads up to a null pointer, so this is an empty list of names, which asks for all
    // properties.
    const gchar* none[] = {nullptr};
    // Parent 0 is the root and depth -1 the whole tree. The reply holds a revision number and then
    // the layout, so child 1 is returned, as a reference that the caller owns.
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        FBus, item.c_str(), path.c_str(), "com.canonical.dbusmenu", "GetLayout", g_variant_new("(ii^as)", 0, -1, none),
        G_VARIANT_TYPE("(u(ia{sv}av))"), G_DBUS_CALL_FLAGS_NONE, CallLimitMs, nullptr, nullptr);
    return reply ? g_variant_get_child_value(reply, 1) : nullptr;
}

// Reads the layout afresh for each click, so the id belongs to the menu as it is now. False when
// there is no menu, no entry with this label, or no reply to the event.
bool TTestWatcher::ClickMenuEntry(const std::string& item, const std::string& label) const {
    g_autoptr(GVariant) layout = MenuLayout(item);
    if (!layout) return false;
    const TMenuEntry entry = FindMenuEntry(layout, label);
    if (!entry.Properties) return false;
    // The properties only served to show that the entry was found, but they came with a reference
    // that has to be given back.
    g_variant_unref(entry.Properties);
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        FBus, item.c_str(), MenuPath(item).c_str(), "com.canonical.dbusmenu", "Event",
        g_variant_new("(isvu)", entry.Id, "clicked", g_variant_new_int32(0), 0u), nullptr, G_DBUS_CALL_FLAGS_NONE,
        CallLimitMs, nullptr, nullptr);
    return reply != nullptr;
}

// Searches depth first, an entry before its children, so the first match in menu order wins.
// Labels are compared exactly: "_Quit" is not found as "Quit". The caller owns the returned
// Properties; null there means that nothing was found.
TMenuEntry FindMenuEntry(GVariant* layout, const std::string& label) {
    gint32 id = 0;
    g_autoptr(GVariant) properties = nullptr;
    g_autoptr(GVariant) children = nullptr;
    g_variant_get(layout, "(i@a{sv}@av)", &id, &properties, &children);
    const gchar* own = nullptr;
    // Stealing the pointer hands the reference to the result; otherwise it would be released on
    // return. An entry without a label, as a root may be, fails the lookup and the search goes on
    // below it.
    if (g_variant_lookup(properties, "label", "&s", &own) && label == own)
        return {id, static_cast<GVariant*>(g_steal_pointer(&properties))};
    for (gsize i = 0; i < g_variant_n_children(children); ++i) {
        g_autoptr(GVariant) boxed = g_variant_get_child_value(children, i);
        // Each child is wrapped in a variant; unwrapped, it has the same shape as the layout
        // itself, which makes the recursion possible.
        g_autoptr(GVariant) child = g_variant_get_variant(boxed);
        const TMenuEntry found = FindMenuEntry(child, label);
        if (found.Properties) return found;
    }
    return {};
}

}  // namespace corvane::e2e
