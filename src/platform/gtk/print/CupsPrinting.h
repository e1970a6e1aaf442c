#pragma once

#include "platform/Printing.h"

#include <functional>
#include <memory>
#include <string>

namespace corvane::platform::gtk {

// The name of the built-in printer, which is always there.
inline constexpr const char* SaveAsPdfPrinter = "Save as PDF";

// The printers: the CUPS destinations, then "Save as PDF", which writes each
// document into the folder `documentsFolder` names when the document ends.
// The active printer at first is CUPS' default, or "Save as PDF" when CUPS
// has none or cannot be reached.
std::unique_ptr<IPrinting> CreateCupsPrinting(std::function<std::string()> documentsFolder);

}  // namespace corvane::platform::gtk
