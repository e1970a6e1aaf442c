// Time to build a page's menu bar from message 38 into real GTK menus: a wide
// bar (10,000 entries in one menu), a square one (100 menus of 100) and the
// deepest chain the message parser lets through. Each tree is built ROUNDS
// times into the same bar, replacing the previous one, and the median and
// the slowest round are printed in milliseconds.
//
// Usage: corvane-bench-menus [ROUNDS]   (needs a display)

#include "bridge/Connector.h"
#include "bridge/Protocol.h"
#include "json/Base64.h"
#include "json/Writer.h"
#include "platform/Application.h"
#include "platform/Platform.h"
#include "platform/gtk/GtkApplication.h"
#include "services/desktop/DesktopHandlers.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace corvane;
using TClock = std::chrono::steady_clock;

namespace {

json::Value Item(const std::string& caption, json::Value items = json::Value()) {
    json::Value item = json::Value::MakeObject();
    item.add("Caption", json::Value::String(caption));
    item.add("AutoCheck", json::Value::Boolean(true));
    if (items.isArray()) item.add("Items", std::move(items));
    return item;
}

json::Value Wide(int count) {
    json::Value entries = json::Value::MakeArray();
    for (int i = 0; i < count; ++i) entries.push(Item("Entry " + std::to_string(i)));
    json::Value bar = json::Value::MakeArray();
    bar.push(Item("Wide", std::move(entries)));
    return bar;
}

json::Value Square(int menus, int entries) {
    json::Value bar = json::Value::MakeArray();
    for (int m = 0; m < menus; ++m) {
        json::Value items = json::Value::MakeArray();
        for (int e = 0; e < entries; ++e) items.push(Item(std::to_string(m) + "." + std::to_string(e)));
        bar.push(Item("Menu " + std::to_string(m), std::move(items)));
    }
    return bar;
}

// Each level is an object inside an array: two parser levels per menu level.
json::Value Deep(int levels) {
    json::Value items = json::Value::MakeArray();
    items.push(Item("Leaf"));
    for (int level = levels; level > 0; --level) {
        json::Value outer = json::Value::MakeArray();
        outer.push(Item("Level " + std::to_string(level), std::move(items)));
        items = std::move(outer);
    }
    return items;
}

std::string Transport(json::Value items) {
    json::Value data = json::Value::MakeObject();
    data.add("GUID", json::Value::String("bench"));
    data.add("Items", std::move(items));
    json::Value message = json::Value::MakeObject();
    message.add("MessageID", json::Value::Number(bridge::NM_MAINMENU_UPDATE));
    message.add("MessageData", std::move(data));
    return json::EncodeBase64Line(json::WriteAscii(message));
}

void Measure(const char* name, const std::string& transport, int rounds) {
    auto window = platform::Application().CreateWindow();
    window->Show();
    bridge::TCorvaneConnector connector;
    connector.SetOwnerWindow(window.get());
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        const auto start = TClock::now();
        connector.BridgeObject().SetObjectMessage(transport);
        platform::Application().ProcessMessages();  // lay out and draw the new bar
        times.push_back(std::chrono::duration<double, std::milli>(TClock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("%-28s median %8.1f ms   slowest %8.1f ms\n", name, times[times.size() / 2], times.back());
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    auto application = platform::gtk::CreateGtkApplication(argc, argv);
    if (!application) {
        std::fprintf(stderr, "corvane-bench-menus: no display\n");
        return 1;
    }
    platform::InstallPlatform({.Application = std::move(application)});
    services::RegisterDesktopHandlers();

    Measure("wide (1 menu of 10,000)", Transport(Wide(10000)), rounds);
    Measure("square (100 menus of 100)", Transport(Square(100, 100)), rounds);
    Measure("deep (250 levels)", Transport(Deep(250)), rounds);

    platform::UninstallPlatform();
    return 0;
}
