/*
 * Checks how a saved PDF gets its name and how its bytes reach a folder, using a real temporary
 * directory and the time zone of the process. The name is built from a caption and a time in
 * seconds, and the file is then stored under the first free variant of that name.
 */
#include "platform/gtk/print/SavedPdf.h"

#include "support/Environment.h"
#include "support/PageFixture.h"

#include <gmock/gmock.h>

#include <ctime>
#include <stdexcept>

namespace corvane::test {
namespace {

using SavedPdfTest = TempDirFixture;

TEST_F(SavedPdfTest, NamesCarryTheCaptionAndTheLocalTime) {
    TEnvironment environment;
    environment.Set("TZ", "UTC");
    // The C library keeps the zone it read last, so tzset() has to follow each change of TZ. 86399
    // is the last second of a day, hence 23.59.59 in UTC.
    tzset();
    EXPECT_EQ(platform::gtk::SavedPdfName("Rechnungen Köln", 86399), "Rechnungen Köln 1970-01-01 23.59.59.pdf");
    EXPECT_EQ(platform::gtk::SavedPdfName("a/../b", 0), "a-..-b 1970-01-01 00.00.00.pdf");
    EXPECT_EQ(platform::gtk::SavedPdfName("", 0), "1970-01-01 00.00.00.pdf");
    environment.Set("TZ", "Asia/Tokyo");
    tzset();
    EXPECT_EQ(platform::gtk::SavedPdfName("x", 0), "x 1970-01-01 09.00.00.pdf");
    environment.Set("TZ", std::nullopt);
    tzset();
}

TEST_F(SavedPdfTest, AnExistingFileIsNeverReplaced) {
    WriteBytes(dir / "Doc.pdf", "old");
    WriteBytes(dir / "Doc (3).pdf", "older");
    EXPECT_EQ(platform::gtk::SaveNewFile(dir.string(), "Doc.pdf", "one"), PathOf("Doc (2).pdf"));
    // The call above took number 2 and number 3 was there before, so the count moves on to 4.
    EXPECT_EQ(platform::gtk::SaveNewFile(dir.string(), "Doc.pdf", "two"), PathOf("Doc (4).pdf"));
    EXPECT_EQ(ReadBytes(dir / "Doc.pdf"), "old");
    EXPECT_EQ(ReadBytes(dir / "Doc (2).pdf"), "one");
    EXPECT_EQ(ReadBytes(dir / "Doc (3).pdf"), "older");
    EXPECT_EQ(ReadBytes(dir / "Doc (4).pdf"), "two");
    // Nothing is left beside them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 4);
}

TEST_F(SavedPdfTest, AFolderThatTakesNoFilesFailsWithItsName) {
    try {
        platform::gtk::SaveNewFile(PathOf("missing"), "Doc.pdf", "x");
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), testing::HasSubstr(PathOf("missing")));
    }
}

}  // namespace
}  // namespace corvane::test
