/*
 * Keeps at most one print document open on a printer object made at first use. BeginDoc starts a
 * job and wraps its canvas; NewPage, Graphics and EndDoc throw without that job, and EndDoc clears
 * it so BeginDoc can run again.
 */
#include "services/print/Printer.h"

#include <stdexcept>
#include <utility>

namespace corvane::services {

namespace {

std::unique_ptr<TZylWynPrinter>& Instance() {
    static std::unique_ptr<TZylWynPrinter> printer;
    return printer;
}

}  // namespace

void TZylWynPrinter::BeginDoc() {
    if (FJob) throw std::runtime_error("Printing is already in progress.");
    // Held locally until the graphics exist: if creating them throws, FJob is still null and
    // BeginDoc can be tried again.
    std::unique_ptr<platform::IPrintJob> job = platform::Printing().BeginJob();
    FGraphics = std::make_unique<TZylWynGraphics>(job->Canvas());
    FJob = std::move(job);
}

void TZylWynPrinter::EndDoc(const std::string& title) {
    RequireDocument();
    // The graphics were built on the job's canvas, so they go before the job does.
    FGraphics.reset();
    const std::unique_ptr<platform::IPrintJob> job = std::move(FJob);
    job->End(title);
}

void TZylWynPrinter::NewPage() {
    RequireDocument();
    FJob->NewPage();
}

TZylWynGraphics& TZylWynPrinter::Graphics() {
    RequireDocument();
    return *FGraphics;
}

void TZylWynPrinter::RequireDocument() const {
    if (!FJob) throw std::runtime_error("Printing is not in progress.");
}

TZylWynPrinter& Printer() {
    std::unique_ptr<TZylWynPrinter>& printer = Instance();
    if (!printer) printer = std::make_unique<TZylWynPrinter>();
    return *printer;
}

void ReleasePrinter() { Instance().reset(); }

}  // namespace corvane::services
