#pragma once

#include "platform/gtk/print/CupsPrinting.h"
#include "support/CupsServer.h"
#include "support/Environment.h"
#include "support/PageFixture.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace corvane::test {

// The real printing service saving into a Documents folder of the test's
// own; CUPS is out of reach unless a test starts its own scheduler.
class PrintBackendFixture : public TempDirFixture {
protected:
    void SetUp() override {
        TempDirFixture::SetUp();
        environment.Set("CUPS_SERVER", (dir / "no-cups.sock").string());
        environment.Set("PRINTER", std::nullopt);
        environment.Set("LPDEST", std::nullopt);
        environment.Set("LC_ALL", std::nullopt);
        environment.Set("LC_PAPER", std::nullopt);
        environment.Set("LANG", "C.UTF-8");
        documents = dir / "My Dökuments";
        printing = platform::gtk::CreateCupsPrinting([this] {
            std::filesystem::create_directories(documents);
            return documents.string();
        });
    }

    // The files "Save as PDF" wrote, in name order.
    std::vector<std::filesystem::path> Saved() const {
        std::vector<std::filesystem::path> files;
        if (std::filesystem::exists(documents))
            for (const auto& entry : std::filesystem::directory_iterator(documents)) files.push_back(entry.path());
        std::ranges::sort(files);
        return files;
    }

    static std::string PdfText(const std::filesystem::path& pdf, int page) {
        const std::string number = std::to_string(page);
        return RunProgram({"pdftotext", "-f", number, "-l", number, "-enc", "UTF-8", pdf.string(), "-"});
    }

    static std::string PdfInfo(const std::filesystem::path& pdf) { return RunProgram({"pdfinfo", pdf.string()}); }

    TEnvironment environment;
    std::filesystem::path documents;
    std::unique_ptr<platform::IPrinting> printing;
};

}  // namespace corvane::test
