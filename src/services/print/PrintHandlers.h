#pragma once

#include <functional>
#include <string>

// Printing without a dialog: drawn pages to the active printer.
namespace corvane::services {

void RegisterPrintHandlers();   // 87-104

// Names every printed document: the main window's caption. Unset, documents
// are untitled.
void SetPrintTitleSource(std::function<std::string()> caption);

}  // namespace corvane::services
