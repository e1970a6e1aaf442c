/*
 * Gathers the registration of the family's six handler groups into one call, so that start-up
 * needs to know only this function.
 */
#include "services/files/FileServices.h"

#include "services/files/DialogHandlers.h"
#include "services/files/FileHandlers.h"
#include "services/files/IniHandlers.h"
#include "services/files/Library.h"
#include "services/files/RegistryHandlers.h"
#include "services/files/ShellServices.h"

namespace corvane::services {

void RegisterFileServices() {
    RegisterDialogHandlers();
    RegisterFileHandlers();
    RegisterIniHandlers();
    RegisterRegistryHandlers();
    RegisterShellHandlers();
    RegisterLibraryHandlers();
}

}  // namespace corvane::services
