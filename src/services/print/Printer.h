#pragma once

#include "platform/Printing.h"
#include "services/print/Graphics.h"

#include <functional>
#include <memory>
#include <string>

namespace corvane::services {

// The one printer object of the process: the open document, if any, and its
// drawing surface. Every window's page draws on the same document.
class TZylWynPrinter {
public:
    // Starts a document on the active printer. Throws std::runtime_error when
    // one is already open or the printer cannot start a job.
    void BeginDoc();
    // Ends the open document and hands it to the printer, named `title`. The
    // document is closed even when the printer refuses it.
    void EndDoc(const std::string& title);
    void NewPage();
    // The open document's drawing surface; throws std::runtime_error when
    // no document is open.
    TZylWynGraphics& Graphics();

private:
    void RequireDocument() const;

    std::unique_ptr<platform::IPrintJob> FJob;
    std::unique_ptr<TZylWynGraphics> FGraphics;
};

// The process-wide printer, created on first use.
TZylWynPrinter& Printer();

// Drops the printer object, and with it an unfinished document, which prints
// nothing. Called before the platform goes away (and between tests).
void ReleasePrinter();

}  // namespace corvane::services
