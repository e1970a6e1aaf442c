#include "platform/gtk/GtkTrayIcon.h"

#include "platform/gtk/Callbacks.h"
#include "platform/gtk/DbusMenu.h"
#include "platform/gtk/Handles.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace corvane::platform::gtk {

namespace {

constexpr const char* ItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* ItemPath = "/StatusNotifierItem";
// Serves as both the bus name and the interface name in the registration call.
constexpr const char* WatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* WatcherPath = "/StatusNotifierWatcher";

// What GDBus accepts for the item: a method not declared here never reaches HandleItemCall. The
// types must agree with what Property builds, so a new property needs a line here, a branch in
// Property and its name in the GetAll list.
constexpr const char* ItemXml = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// The sizes trays ask for most; each gets its own pixmap, so none is scaled twice.
constexpr std::array<int, 4> PixmapSizes{16, 22, 32, 48};

// Said once per process: the page goes on without a tray.
void SayNoTray(const char* why) {
    // Shared by all callers, so only the first reason is printed, even if a different one follows.
    static bool said = false;
    if (said) return;
    said = true;
    std::fprintf(stderr, "corvane: no tray is available: %s; the tray icon shows once one is there.\n", why);
}

// Null when `data` holds no image the loader knows.
TGObjectPtr<GdkPixbuf> DecodeImage(const std::string& data) {
    // Empty data is a plain "no image"; SetImage relies on this to clear the icon.
    if (data.empty()) return nullptr;
    TGObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
    const bool written =
        gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(data.data()), data.size(), nullptr);
    // Closed in every case: a loader must not be released open.
    const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
    // The image is used only if both steps succeeded: data cut short may be accepted by the write
    // and fail at the close.
    GdkPixbuf* image = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
    // The loader owns the image it returns and is released at the end of this function, so the
    // result needs a reference of its own.
    return TGObjectPtr<GdkPixbuf>(image ? GDK_PIXBUF(g_object_ref(image)) : nullptr);
}

// One square icon; Argb holds Size * Size * 4 bytes, row by row without padding.
struct TPixmap {
    int Size = 0;
    std::vector<std::uint8_t> Argb;  // ARGB32, network byte order
};

// Scales the image to each of PixmapSizes and reorders its bytes for D-Bus. The copies are square
// whatever the shape of the source: a 64x32 image is stretched to 48x48 for the largest. A size
// that cannot be scaled is left out, so the result may be shorter than PixmapSizes.
std::vector<TPixmap> Pixmaps(GdkPixbuf* image) {
    std::vector<TPixmap> pixmaps;
    for (const int size : PixmapSizes) {
        TGObjectPtr<GdkPixbuf> scaled(gdk_pixbuf_scale_simple(image, size, size, GDK_INTERP_BILINEAR));
        if (!scaled) continue;
        // Guarantees four bytes a pixel, which the loop below counts on. An image without alpha
        // becomes fully opaque; FALSE means that no colour is turned transparent.
        TGObjectPtr<GdkPixbuf> rgba(gdk_pixbuf_add_alpha(scaled.get(), FALSE, 0, 0, 0));
        const int stride = gdk_pixbuf_get_rowstride(rgba.get());
        const guchar* pixels = gdk_pixbuf_read_pixels(rgba.get());
        TPixmap& pixmap = pixmaps.emplace_back();
        pixmap.Size = size;
        // For size 22 this is 22 * 22 * 4 = 1936 bytes, reserved in one go.
        pixmap.Argb.reserve(static_cast<std::size_t>(size) * size * 4);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                // Rows are stepped by the stride, not by size * 4, because a pixbuf may pad its
                // rows. With a stride of 88, pixel x = 3, y = 2 starts at 2 * 88 + 3 * 4 = 188.
                const guchar* rgbaPixel = pixels + y * stride + x * 4;
                // GdkPixbuf stores R, G, B, A; the tray wants A first. Opaque red, 255 0 0 255,
                // becomes 255 255 0 0. Writing single bytes gives network order on any machine.
                pixmap.Argb.insert(pixmap.Argb.end(), {rgbaPixel[3], rgbaPixel[0], rgbaPixel[1], rgbaPixel[2]});
            }
        }
    }
    return pixmaps;
}

// Packs the pixmaps as (width, height, bytes) entries. The bytes are copied, so the vector may
// change afterwards. The type is given up front, which makes an empty vector a valid empty array.
// The result is a floating reference that the container or reply it is put into takes over.
GVariant* PixmapsVariant(const std::vector<TPixmap>& pixmaps) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
    for (const TPixmap& pixmap : pixmaps) {
        g_variant_builder_add(&builder, "(ii@ay)", pixmap.Size, pixmap.Size,
                              g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pixmap.Argb.data(), pixmap.Argb.size(), 1));
    }
    return g_variant_builder_end(&builder);
}

class TGtkTrayIcon;

// Every item of the process, by its bus name. One object at ItemPath serves
// them all: a tray reads an item at ItemPath of its bus name, and the bus
// names all lead to this process's one connection.
std::map<std::string, TGtkTrayIcon*>& Items() {
    // Holds plain pointers and owns nothing: an item enters itself in its constructor and leaves
    // in its destructor.
    static std::map<std::string, TGtkTrayIcon*> items;
    return items;
}

// One tray item. It can be found in Items() from construction on, but is on the bus only after
// Show. Its address is held by Items() and by the GIO callbacks, so it must stay put for its whole
// life.
class TGtkTrayIcon final : public ITrayIcon {
public:
    explicit TGtkTrayIcon(GDBusConnection* bus) : FBus(bus) {
        // Counts up and is never reused, so a name given up by one item does not return with a
        // later one. In process 4711 the second item gets org.kde.StatusNotifierItem-4711-2 and
        // the menu path /MenuBar/2.
        static unsigned counter = 0;
        const unsigned number = ++counter;
        FName = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-" + std::to_string(number);
        FMenuPath = "/MenuBar/" + std::to_string(number);
        FMenu = std::make_unique<TDbusMenu>(FMenuPath);
        Items()[FName] = this;
    }

    ~TGtkTrayIcon() override {
        // Goes first, so that HandleItemCall can no longer find an item that is being taken apart.
        Items().erase(FName);
        // Unowning the name tells every watcher that the item is gone; no
        // callback runs after these calls.
        if (FWatchId) g_bus_unwatch_name(FWatchId);
        if (FOwnerId) g_bus_unown_name(FOwnerId);
    }

    TGtkTrayIcon(const TGtkTrayIcon&) = delete;
    TGtkTrayIcon& operator=(const TGtkTrayIcon&) = delete;

    // May be called before Show: the signal is then skipped, and the tray reads the stored hint
    // when it asks for ToolTip.
    void SetHint(const std::string& hint) override {
        FHint = hint;
        Emit("NewToolTip");
    }

    // Replaces the icon in any case: data that cannot be decoded clears the old pixmaps and
    // returns false, and the tray is told of that too.
    bool SetImage(const std::string& data) override {
        const TGObjectPtr<GdkPixbuf> image = DecodeImage(data);
        FPixmaps = image ? Pixmaps(image.get()) : std::vector<TPixmap>();
        Emit("NewIcon");
        return !FPixmaps.empty();
    }

    IMenu& Menu() override { return *FMenu; }

    // Starts both asynchronous waits, for our own name and for the watcher. A second call does
    // nothing, since FOwnerId is nonzero once the name has been asked for.
    void Show() override {
        if (FOwnerId) return;
        FOwnerId = g_bus_own_name_on_connection(FBus, FName.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, NameAcquired,
                                                nullptr, this, nullptr);
        // GIO reports the present state first, so a watcher that is already running leads to
        // WatcherAppeared, and a missing one to WatcherVanished.
        FWatchId = g_bus_watch_name_on_connection(FBus, WatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE, WatcherAppeared,
                                                  WatcherVanished, this, nullptr);
    }

    // Builds the current value of one property as a floating reference, or null for an unknown
    // name. Nothing is cached, so a tray that asks after a change signal gets the new state.
    GVariant* Property(const std::string& name) const {
        if (name == "Category") return g_variant_new_string("ApplicationStatus");
        if (name == "Id") return g_variant_new_string(g_get_prgname() ? g_get_prgname() : "corvane");
        if (name == "Title") return g_variant_new_string(g_get_application_name() ? g_get_application_name() : "");
        if (name == "Status") return g_variant_new_string("Active");
        if (name == "WindowId") return g_variant_new_int32(0);
        if (name == "IconPixmap") return PixmapsVariant(FPixmaps);
        if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") return PixmapsVariant({});
        if (name == "IconName" || name == "OverlayIconName" || name == "AttentionIconName" ||
            name == "AttentionMovieName") {
            return g_variant_new_string("");
        }
        // The fields are icon name, icon pixmaps, title and text; the hint goes in as the title.
        // The @ inserts a ready-made variant.
        if (name == "ToolTip") return g_variant_new("(s@a(iiay)ss)", "", PixmapsVariant({}), FHint.c_str(), "");
        if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
        if (name == "Menu") return g_variant_new_object_path(FMenuPath.c_str());
        return nullptr;
    }

    void Activated() {
        CallGuarded("tray icon click", [this] { OnClick(); });
    }

private:
    static void NameAcquired(GDBusConnection*, const gchar*, gpointer self) {
        auto* icon = static_cast<TGtkTrayIcon*>(self);
        icon->FNameOwned = true;
        icon->Register();
    }

    static void WatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer self) {
        auto* icon = static_cast<TGtkTrayIcon*>(self);
        icon->FWatcherThere = true;
        icon->Register();
    }

    static void WatcherVanished(GDBusConnection*, const gchar*, gpointer self) {
        static_cast<TGtkTrayIcon*>(self)->FWatcherThere = false;
        SayNoTray("the desktop has no StatusNotifierWatcher");
    }

    // Again on every (re)start of the watcher; the answer is not awaited.
    void Register() {
        // Both callbacks end here, and the one that comes second gets through. Registering before
        // the name is owned would announce a name that leads nowhere.
        if (!FNameOwned || !FWatcherThere) return;
        g_dbus_connection_call(FBus, WatcherName, WatcherPath, WatcherName, "RegisterStatusNotifierItem",
                               g_variant_new("(s)", FName.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                               nullptr, nullptr);
    }

    // Broadcasts a change signal without arguments; it says what changed, not the new value.
    // Before the name is owned there is nobody to tell.
    void Emit(const char* signal) const {
        if (!FNameOwned) return;
        g_dbus_connection_emit_signal(FBus, nullptr, ItemPath, ItemInterface, signal, nullptr, nullptr);
    }

    GDBusConnection* FBus;  // the process's session bus, kept by GIO
    std::string FName;
    std::string FMenuPath;
    std::unique_ptr<TDbusMenu> FMenu;
    std::string FHint;
    // Empty means no image.
    std::vector<TPixmap> FPixmaps;
    // Zero until Show; the destructor releases only what is nonzero.
    guint FOwnerId = 0;
    guint FWatchId = 0;
    bool FNameOwned = false;
    bool FWatcherThere = false;
};

// Property calls come here too (no get_property in the table), so that the
// bus name the caller addressed picks the item.
void HandleItemCall(GDBusConnection*, const gchar*, const gchar*, const gchar* interfaceName, const gchar* methodName,
                    GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
    // The destination is the bus name the caller wrote. It can be null, which must not be turned
    // into a std::string, hence the empty key below.
    const char* destination = g_dbus_message_get_destination(g_dbus_method_invocation_get_message(invocation));
    auto found = Items().find(destination ? destination : "");
    // Trays built on GDBus proxies address the name's owner, our unique name:
    // that is only clear while the process has one item.
    if (found == Items().end() && Items().size() == 1) found = Items().begin();
    if (found == Items().end()) {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT,
                                              "No tray item is known under this bus name.");
        return;
    }
    const TGtkTrayIcon& item = *found->second;
    // A copy, because the invocation is given up with the answer while the name is still compared
    // after it.
    const std::string method = methodName;

    if (g_strcmp0(interfaceName, "org.freedesktop.DBus.Properties") == 0) {
        if (method == "Get") {
            const gchar* property = nullptr;
            // The & borrows the string from `parameters` instead of copying it, and the null skips
            // the interface name.
            g_variant_get(parameters, "(&s&s)", nullptr, &property);
            if (GVariant* value = item.Property(property)) {
                // Wrapping takes over the floating reference, so `value` needs no release.
                g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
            } else {
                g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY,
                                                      "No such property: %s", property);
            }
        } else if (method == "GetAll") {
            GVariantBuilder all;
            g_variant_builder_init(&all, G_VARIANT_TYPE("a{sv}"));
            // Each name must be one that Property knows: a null value cannot be packed into the
            // dictionary.
            for (const char* name : {"Category", "Id", "Title", "Status", "WindowId", "IconName", "IconPixmap",
                                     "OverlayIconName", "OverlayIconPixmap", "AttentionIconName",
                                     "AttentionIconPixmap", "AttentionMovieName", "ToolTip", "ItemIsMenu", "Menu"}) {
                g_variant_builder_add(&all, "{sv}", name, item.Property(name));
            }
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(a{sv})", &all));
        } else {
            g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_PROPERTY_READ_ONLY,
                                                  "The tray item's properties are read-only.");
        }
        return;
    }
    // The click is reported after the answer, so that the tray never waits on the page.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (method == "Activate") found->second->Activated();
}

// The bus and the shared item object, set up on the first use; null without a session bus.
GDBusConnection* ItemBus() {
    // Runs once; a failure is remembered as well, so a bus that comes up later is not picked up by
    // this process.
    static GDBusConnection* bus = [] () -> GDBusConnection* {
        g_autoptr(GError) error = nullptr;
        GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (!connection) {
            SayNoTray("there is no D-Bus session bus");
            return nullptr;
        }
        g_autoptr(GDBusNodeInfo) node = g_dbus_node_info_new_for_xml(ItemXml, nullptr);
        static const GDBusInterfaceVTable table{HandleItemCall, nullptr, nullptr, {}};
        g_dbus_connection_register_object(connection, ItemPath, node->interfaces[0], &table, nullptr, nullptr, nullptr);
        return connection;
    }();
    return bus;
}

// Without a bus the icon keeps what it is given and shows nowhere.
class TUnseenTrayIcon final : public ITrayIcon {
public:
    void SetHint(const std::string&) override {}
    // Decodes only to tell the caller whether the data is an image; the result is dropped.
    bool SetImage(const std::string& data) override { return DecodeImage(data) != nullptr; }
    IMenu& Menu() override { return FMenu; }
    void Show() override {}

private:
    // Menu() returns a reference, so there has to be a menu object even here; it ignores what it
    // is given.
    class TNoMenu final : public IMenu {
    public:
        void SetItems(const std::vector<TMenuItem>&) override {}
        void SetChecked(TMenuPath, bool) override {}
    } FMenu;
};

}  // namespace

// Never returns null: callers get a working object with or without a bus.
std::unique_ptr<ITrayIcon> CreateGtkTrayIcon() {
    if (GDBusConnection* bus = ItemBus()) return std::make_unique<TGtkTrayIcon>(bus);
    return std::make_unique<TUnseenTrayIcon>();
}

}  // namespace corvane::platform::gtk
