/*
 * Starts the application on GTK, runs it until the main loop ends and takes it down again.
 * Switches are stored in the process state before the main form is built. The platform is
 * installed before the services and the form, and at the end the form goes first, then the
 * printer, then the platform. A failure while the form is built or run is reported and gives exit
 * status 1.
 */
#include "base/AsciiCase.h"
#include "platform/Platform.h"
#include "platform/gtk/GioFileWatcher.h"
#include "platform/gtk/GioFolderWatcher.h"
#include "platform/gtk/GtkApplication.h"
#include "platform/gtk/GtkDesktop.h"
#include "platform/gtk/GtkDialogs.h"
#include "platform/gtk/print/CupsPrinting.h"
#include "services/Services.h"
#include "services/print/PrintHandlers.h"
#include "services/print/Printer.h"
#include "services/system/CommandLine.h"
#include "shell/MainForm.h"
#include "shell/ProcessState.h"
#include "webview/gtk/GtkWebBrowserService.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string_view>

using namespace corvane;

namespace {

// Needs the installed platform for the dialog, so it serves only failures after InstallPlatform.
void ReportStartupError(const char* message) {
    std::fprintf(stderr, "corvane: %s\n", message);
    platform::Application().ShowError("Corvane", message);
}

}  // namespace

int main(int argc, char** argv) {
    services::SetCommandLine({argv, argv + argc});
    shell::TProcessState& state = shell::ProcessState();
    // Unknown arguments are passed over. "--dev" consumes the next argument, so "--dev app
    // --safe-graphics" sets both, while a trailing "--dev" has no effect.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // Only this switch ignores case; the others must match exactly.
        if (base::SameText(argument, "-showDebug")) {
            state.ShowDebugSwitch = true;
        } else if (argument == "--dev" && i + 1 < argc) {
            // Runs the application from its folder, unpacked (corvane-dev).
            state.DevFolder = argv[++i];
        } else if (argument == "--safe-graphics") {
            state.SafeGraphicsSwitch = true;
        }
    }

    auto application = platform::gtk::CreateGtkApplication(argc, argv);
    // No dialog can be shown without a display, so this goes to the error stream only.
    if (!application) {
        std::fprintf(stderr, "corvane: no graphical display could be opened; set DISPLAY to run this application.\n");
        return 1;
    }
    platform::InstallPlatform({
        .Application = std::move(application),
        .Dialogs = platform::gtk::CreateGtkDialogs(),
        .Desktop = platform::gtk::CreateGtkDesktop(),
        .FileWatchers = platform::gtk::CreateGioFileWatcher,
        .FolderWatchers = platform::gtk::CreateGioFolderWatcher,
        .Printing = platform::gtk::CreateCupsPrinting(
            [] { return platform::Desktop().UserDirectory(platform::TUserDirectory::Documents); }),
        .WebBrowsers = std::make_shared<webview::TZylWynGtkWebBrowserService>(),
    });
    services::RegisterAllServices();

    int status = 0;
    try {
        // Scoped to the try block, so the form is destroyed before the error dialog and before the
        // printer and platform are released.
        shell::TForm4 mainForm;
        // Holds a reference to the form, which is why the source is cleared after this block. The
        // caption is read on each call, so later changes count.
        services::SetPrintTitleSource([&mainForm] { return mainForm.Window().Caption(); });
        mainForm.Window().Show();
        platform::Application().Run();
    } catch (const std::exception& error) {
        ReportStartupError(error.what());
        status = 1;
    }

    // An unfinished document goes before the services it draws with.
    services::SetPrintTitleSource({});
    services::ReleasePrinter();
    platform::UninstallPlatform();
    return status;
}
