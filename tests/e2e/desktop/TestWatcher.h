#pragma once

#include <gio/gio.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace corvane::e2e {

// The tray's side of the session bus, played by the test: it owns
// org.kde.StatusNotifierWatcher on a connection of its own, served on a
// thread of its own, and records the items that register; then it reads and
// calls them as a panel would.
class TTestWatcher {
public:
    TTestWatcher();
    ~TTestWatcher();  // gives the name up
    TTestWatcher(const TTestWatcher&) = delete;
    TTestWatcher& operator=(const TTestWatcher&) = delete;

    // The bus names items registered under so far, in order.
    std::vector<std::string> Items() const;
    // Waits until an item has registered; its bus name, or nothing.
    std::optional<std::string> WaitForItem(std::chrono::seconds limit) const;
    // Whether `name` has an owner on the bus now.
    bool HasOwner(const std::string& name) const;
    // The unique name that owns `name`; empty when none does.
    std::string Owner(const std::string& name) const;

    // A property of the item; null when it cannot be read. The caller owns it.
    GVariant* ItemProperty(const std::string& item, const char* property) const;
    // Calls a method of the item (Activate, ...); false when the call failed.
    bool CallItem(const std::string& item, const char* method, GVariant* parameters) const;

    // The menu's layout, (ia{sv}av) as GetLayout gives it; null on failure.
    GVariant* MenuLayout(const std::string& item) const;
    // Sends "clicked" for the menu entry with that label; false when no such entry.
    bool ClickMenuEntry(const std::string& item, const std::string& label) const;

private:
    static void HandleCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
    std::string MenuPath(const std::string& item) const;

    GMainContext* FContext;
    GMainLoop* FLoop;
    GDBusConnection* FBus;
    std::thread FThread;
    mutable std::mutex FMutex;
    std::vector<std::string> FItems;
};

// The entry of a menu layout whose "label" is `label`; its properties
// (a{sv}) and its id, or a null variant when there is none.
struct TMenuEntry {
    int Id = 0;
    GVariant* Properties = nullptr;  // owned by the caller when set
};
TMenuEntry FindMenuEntry(GVariant* layout, const std::string& label);

}  // namespace corvane::e2e
