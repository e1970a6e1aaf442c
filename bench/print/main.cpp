// Pages per second of a typical text-and-shapes page printed to "Save as PDF",
// and the peak memory of one document of that many pages.
//   corvane-bench-print [pages]   (default 500)

#include "platform/gtk/print/CupsPrinting.h"

#include <sys/resource.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

using namespace corvane::platform;

namespace {

// Makes 63 drawing calls a page: the title, the rounded box, the ellipse, and two texts and a line
// for each of 20 rows. Only the title's number differs between pages.
void DrawPage(IPrintCanvas& canvas, int page) {
    TPrintFont title{"Sans", 20, {26, 60, 110}};
    const TPrintFont body;
    const TFill fill{{232, 237, 255}, {255, 255, 255}, TFillKind::Solid, TGradientOrientation::Vertical};
    const TStroke stroke;
    canvas.DrawText({40, 40}, "<b>Invoice</b> " + std::to_string(page), title);
    canvas.DrawRoundRect({40, 90, 515, 24}, 4, fill, stroke);
    for (int row = 0; row < 20; ++row) {
        // Row 0 starts at 124 and row 19 at 504, with its line at 522, which stays above the
        // ellipse at 560.
        const double y = 124 + row * 20;
        canvas.DrawText({48, y}, "Item " + std::to_string(row) + ": consulting, 8 hours", body);
        canvas.DrawText({460, y}, "960.00 EUR", body);
        canvas.DrawPolyline({{40, y + 18}, {555, y + 18}}, stroke);
    }
    canvas.DrawEllipse({40, 560, 80, 40}, fill, stroke);
}

}  // namespace

int main(int argc, char** argv) {
    const int pages = argc > 1 ? std::atoi(argv[1]) : 500;
    // Set before the printing object is created, replacing any inherited value, so that libcups is
    // not pointed at the machine's own print server.
    setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);
    const auto folder = std::filesystem::temp_directory_path() / ("corvane-bench-print-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // The callback holds folder by reference, so folder has to outlive printing.
    const auto printing = corvane::platform::gtk::CreateCupsPrinting([&] { return folder.string(); });

    const auto start = std::chrono::steady_clock::now();
    auto job = printing->BeginJob();
    for (int page = 1; page <= pages; ++page) {
        // The first page is drawn without NewPage, so 3 pages take two calls.
        if (page > 1) job->NewPage();
        DrawPage(job->Canvas(), page);
    }
    job->End("Bench");
    // Taken after End, so finishing the job counts towards the time.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::uintmax_t bytes = 0;
    // The sizes have to be summed before the folder is removed.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) bytes += entry.file_size();
    std::filesystem::remove_all(folder);
    // Linux gives ru_maxrss in kilobytes, hence the 1024; the PDF size uses decimal megabytes.
    std::printf("%d pages in %.3f s: %.0f pages/s; PDF %.1f MB; peak RSS %.1f MB\n", pages, seconds, pages / seconds,
                bytes / 1e6, usage.ru_maxrss / 1024.0);
    return 0;
}
