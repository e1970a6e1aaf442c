/*
 * Runs the registration functions of eight service families one after another, so that start-up
 * needs a single call. A family added later needs both its include here and its call in the
 * function below.
 */
#include "services/Services.h"

#include "services/desktop/DesktopHandlers.h"
#include "services/dialogs/DialogHandlers.h"
#include "services/files/FileHandlers.h"
#include "services/ini/IniHandlers.h"
#include "services/plugins/PluginLibraries.h"
#include "services/print/PrintHandlers.h"
#include "services/registry/RegistryHandlers.h"
#include "services/system/SystemHandlers.h"

namespace corvane::services {

void RegisterAllServices() {
    RegisterDialogHandlers();
    RegisterFileHandlers();
    RegisterIniHandlers();
    RegisterRegistryHandlers();
    RegisterSystemHandlers();
    RegisterDesktopHandlers();
    RegisterPluginHandlers();
    RegisterPrintHandlers();
}

}  // namespace corvane::services
