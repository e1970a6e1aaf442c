/*
 * Presents the CUPS destinations and the save-to-PDF printer behind one printing interface. Both
 * kinds of job are the same TPdfJob, which draws into a TPdfDocument; they differ only in the
 * function that receives the finished bytes, which ends in SubmitCupsPdf or SaveNewFile. The
 * active printer and its sheet are looked up on first use and cached in FActive and FPage, and
 * FPage must be cleared when another printer becomes active.
 */
#include "platform/gtk/print/CupsPrinting.h"

#include "platform/gtk/print/CupsClient.h"
#include "platform/gtk/print/PageGeometry.h"
#include "platform/gtk/print/PdfDocument.h"
#include "platform/gtk/print/SavedPdf.h"

#include <ctime>
#include <optional>
#include <stdexcept>
#include <utility>

namespace corvane::platform::gtk {

namespace {

// A document drawn into a PDF and handed over whole when it ends.
class TPdfJob final : public IPrintJob {
public:
    using TDeliver = std::function<void(const std::string& title, const std::string& pdf)>;

    TPdfJob(const TPageGeometry& page, TPrintResolution resolution, TDeliver deliver)
        : FDocument(page, resolution), FDeliver(std::move(deliver)) {}

    IPrintCanvas& Canvas() override { return FDocument.Canvas(); }
    void NewPage() override { FDocument.NewPage(); }
    // Finish runs before FDeliver, so a drawing error throws and nothing is delivered. Call this
    // once, last: Finish moves the bytes out of the document.
    void End(const std::string& title) override { FDeliver(title, FDocument.Finish(title)); }

private:
    TPdfDocument FDocument;
    TDeliver FDeliver;
};

class TCupsPrinting final : public IPrinting {
public:
    explicit TCupsPrinting(std::function<std::string()> documentsFolder)
        : FDocumentsFolder(std::move(documentsFolder)) {}

    std::vector<std::string> Printers() override {
        TCupsDestinations cups = ListCupsDestinations();
        // Only a printer not yet chosen takes the default, so listing again never overrides a
        // choice.
        if (!FActive) FActive = cups.Default.value_or(SaveAsPdfPrinter);
        cups.Names.push_back(SaveAsPdfPrinter);
        return cups.Names;
    }

    // CUPS is first asked when a page needs it, so that the host starts at
    // once even when the print server does not answer.
    std::string ActivePrinter() override {
        if (!FActive) Printers();
        return *FActive;
    }

    void SetActivePrinter(const std::string& name) override {
        FActive = name;
        FPage.reset();
    }

    void SetResolution(TPrintResolution resolution) override { FResolution = resolution; }
    TPrintResolution Resolution() override { return FResolution; }
    void SetOrientation(TPrintOrientation orientation) override { FOrientation = orientation; }
    TPrintOrientation Orientation() override { return FOrientation; }

    // In dots: 612 points with margins of 18 on both sides leave 576, which at 300 dots per inch
    // is 2400.
    double PageWidth() override { return Page().PrintableWidth() * FResolution.X / 72; }
    double PageHeight() override { return Page().PrintableHeight() * FResolution.Y / 72; }

    std::unique_ptr<IPrintJob> BeginJob() override {
        const std::string printer = ActivePrinter();
        if (printer == SaveAsPdfPrinter) {
            return std::make_unique<TPdfJob>(Page(), FResolution, [folder = FDocumentsFolder](const std::string& title,
                                                                                                const std::string& pdf) {
                SaveNewFile(folder(), SavedPdfName(title, std::time(nullptr)), pdf);
            });
        }
        // Checked before drawing, so that a missing printer is reported at the start. The name is
        // captured by value, which keeps the job on this printer even if another becomes active
        // meanwhile.
        if (!CupsDestinationExists(printer)) throw std::runtime_error("Printer \"" + printer + "\" is not available.");
        return std::make_unique<TPdfJob>(Page(), FResolution, [printer](const std::string& title, const std::string& pdf) {
            SubmitCupsPdf(printer, title, pdf);
        });
    }

private:
    // The active printer's sheet in the current orientation. A printer that
    // names no media prints on the locale's paper.
    TPageGeometry Page() {
        // The fallback paper is cached like a real answer, so CUPS is not asked again until
        // SetActivePrinter clears FPage.
        if (!FPage) {
            const std::string printer = ActivePrinter();
            std::optional<TPageGeometry> media;
            if (printer != SaveAsPdfPrinter) media = CupsDefaultMedia(printer);
            FPage = media.value_or(LocalePaper());
        }
        // The cache stays portrait and is turned on each call, so a change of orientation needs no
        // new query.
        return FPage->Turned(FOrientation);
    }

    std::function<std::string()> FDocumentsFolder;
    std::optional<std::string> FActive;
    std::optional<TPageGeometry> FPage;  // of the active printer, portrait
    TPrintResolution FResolution{72, 72};
    TPrintOrientation FOrientation = TPrintOrientation::Portrait;
};

}  // namespace

std::unique_ptr<IPrinting> CreateCupsPrinting(std::function<std::string()> documentsFolder) {
    return std::make_unique<TCupsPrinting>(std::move(documentsFolder));
}

}  // namespace corvane::platform::gtk
