/*
 * Checks the zip archive that serves web resources: opening, lookup by name, reading and listing.
 * Archives are built in memory, and some are then altered byte by byte to imitate damage. Opening
 * fails with a null pointer, while a bad entry in an archive that opens gives an empty optional
 * and leaves its neighbours readable.
 */
#include "package/WebResourceArchive.h"

#include "support/ZipFixture.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace corvane::package {
namespace {

using test::MakeZip;

std::unique_ptr<TWebResourceArchive> OpenZip(std::string bytes) {
    return TWebResourceArchive::Open(std::make_shared<const std::string>(std::move(bytes)));
}

TEST(WebResourceArchiveOpen, RefusesBytesThatAreNoZip) {
    EXPECT_EQ(TWebResourceArchive::Open(nullptr), nullptr);
    EXPECT_EQ(OpenZip(""), nullptr);
    // The text begins with a zip local-header signature, which is not enough: the archive's
    // directory is missing.
    EXPECT_EQ(OpenZip("PK\x03\x04 but no archive"), nullptr);
}

TEST(WebResourceArchiveOpen, KeepsTheBytesAlive) {
    auto bytes = std::make_shared<const std::string>(MakeZip({{"a.txt", "alpha"}}));
    const auto archive = TWebResourceArchive::Open(bytes);
    ASSERT_NE(archive, nullptr);
    // Drops the test's own reference, so the read below depends on the one the archive holds.
    bytes.reset();
    EXPECT_EQ(archive->Read("a.txt"), "alpha");
}

struct TLookupCase {
    const char* Name;
    // A view carries its own length, which lets a case pass a path with a NUL inside.
    std::string_view Path;
    std::optional<std::string> Expected;

    friend void PrintTo(const TLookupCase& c, std::ostream* os) { *os << c.Name; }
};

class WebResourceArchiveLookup : public testing::TestWithParam<TLookupCase> {
protected:
    // GoogleTest builds the fixture anew for each case, so each one opens its own archive. The
    // literal for U+00DC is split after \x9C because 'b' and 'e' are hex digits and would be taken
    // into the escape.
    const std::unique_ptr<TWebResourceArchive> FArchive = OpenZip(
        MakeZip({{"Index.HTML", "<html>"}, {"js/App.js", "app()"}, {"\xC3\x9C" "ber.txt", "umlaut"}}));
};

TEST_P(WebResourceArchiveLookup, ComparesAsciiLettersWithoutCase) {
    const auto& c = GetParam();
    ASSERT_NE(FArchive, nullptr);
    EXPECT_EQ(FArchive->Read(c.Path), c.Expected);
    EXPECT_EQ(FArchive->Contains(c.Path), c.Expected.has_value());
}

// Paths are compared whole and as given: a leading slash, a backslash or a missing last letter
// makes another name. The embedded NUL case passes 12 bytes, ten for index.html plus the NUL and
// the x, and must not be cut down to the name before the NUL.
INSTANTIATE_TEST_SUITE_P(
    Paths, WebResourceArchiveLookup,
    testing::Values(TLookupCase{"ExactName", "Index.HTML", "<html>"},
                    TLookupCase{"LowerCase", "index.html", "<html>"},
                    TLookupCase{"UpperCaseFolder", "JS/app.JS", "app()"},
                    TLookupCase{"ExactNonAscii", "\xC3\x9C" "ber.txt", "umlaut"},
                    // Only ASCII letters fold: lower-case U+00FC is another name.
                    TLookupCase{"NonAsciiLetterDoesNotFold", "\xC3\xBC" "ber.txt", std::nullopt},
                    TLookupCase{"LeadingSlash", "/index.html", std::nullopt},
                    TLookupCase{"Backslash", "js\\app.js", std::nullopt},
                    TLookupCase{"Prefix", "index.htm", std::nullopt},
                    TLookupCase{"EmbeddedNul", std::string_view("index.html\0x", 12), std::nullopt},
                    TLookupCase{"Empty", "", std::nullopt}),
    [](const testing::TestParamInfo<TLookupCase>& info) { return info.param.Name; });

TEST(WebResourceArchiveRead, InflatesLargeEntries) {
    std::string large;
    for (std::uint64_t i = 0; large.size() < 3 * 1024 * 1024; ++i) {
        // Gives 0;7919;5831; and so on, repeating only after 10007 numbers, so misplaced output
        // would not match.
        large += std::to_string(i * 7919 % 10007) + ";";
    }
    const auto archive = OpenZip(MakeZip({{"big.bin", large}}));
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->Read("big.bin"), large);
}

TEST(WebResourceArchiveRead, DamagedEntryGivesNothing) {
    // Stored uncompressed, so the text can be found and changed in the zip bytes.
    std::string bytes = MakeZip({{"bad.txt", "original content"}, {"good.txt", "intact"}}, false);
    const auto at = bytes.find("original content");
    ASSERT_NE(at, std::string::npos);
    bytes[at] = 'O';  // the stored CRC no longer matches
    const auto archive = OpenZip(bytes);
    ASSERT_NE(archive, nullptr);
    // The name is still listed although the content cannot be read, so a true answer from Contains
    // does not promise that Read succeeds.
    EXPECT_TRUE(archive->Contains("bad.txt"));
    EXPECT_EQ(archive->Read("bad.txt"), std::nullopt);
    EXPECT_EQ(archive->Read("good.txt"), "intact");
}

// The local header and the directory claim 2 GB for an entry of 8 bytes: the
// read fails on the short data instead of making room for the claim first.
TEST(WebResourceArchiveRead, EntryShorterThanItsRecordedSizeGivesNothing) {
    std::string bytes = MakeZip({{"claims.txt", "8 bytes!"}, {"good.txt", "intact"}}, false);
    // Little-endian 0x80000000, or 2,147,483,648. The explicit length is needed because the text
    // starts with NULs.
    const std::string claimed("\x00\x00\x00\x80", 4);
    // The uncompressed size lies 22 bytes into a local header and 24 bytes into a directory
    // record. Each search stops at the first match, which belongs to claims.txt, so good.txt keeps
    // its true size.
    bytes.replace(bytes.find("PK\x03\x04") + 22, 4, claimed);
    bytes.replace(bytes.find("PK\x01\x02") + 24, 4, claimed);
    const auto archive = OpenZip(bytes);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->Read("claims.txt"), std::nullopt);
    EXPECT_EQ(archive->Read("good.txt"), "intact");
}

TEST(WebResourceArchiveEntryNames, ListsEntriesInArchiveOrder) {
    const auto archive = OpenZip(MakeZip({{"b.txt", ""}, {"a/c.txt", "c"}, {"a.txt", "a"}}));
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->EntryNames(), (std::vector<std::string>{"b.txt", "a/c.txt", "a.txt"}));
    // An empty entry reads as an empty string, which is distinct from the empty optional for a
    // missing one.
    EXPECT_EQ(archive->Read("b.txt"), "");
}

}  // namespace
}  // namespace corvane::package
