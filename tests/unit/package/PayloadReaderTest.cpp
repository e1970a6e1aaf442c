/*
 * Checks how an archive appended to an executable is found again. The expected layout is host
 * bytes, a marker in UTF-16, an eight-byte little-endian length, the archive, and possibly more
 * data behind it. The helpers build such images byte by byte, independently of the code under
 * test. ExtractPayload is tried on images in memory, ReadPayloadFromFile on temporary files large
 * enough to need several reads.
 */
#include "package/PayloadReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <unistd.h>

namespace corvane::package {
namespace {

using namespace std::string_literals;

// Holds for ASCII input alone, where the high byte of each UTF-16 unit is zero: "ZY" becomes 5A 00
// 59 00.
std::string Utf16LE(std::string_view ascii) {
    std::string bytes;
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

const std::string Marker = Utf16LE("ZYL_CORVANEWEBRES");

std::string Int64LE(std::int64_t value) {
    std::string bytes;
    for (int shift = 0; shift < 64; shift += 8) {
        // The conversion to unsigned makes the shifts work on the plain bit pattern. 7 becomes 07
        // followed by seven zero bytes, and -1 becomes eight FF bytes.
        bytes += static_cast<char>((static_cast<std::uint64_t>(value) >> shift) & 0xFF);
    }
    return bytes;
}

std::string Payload(const std::string& archive) {
    return Marker + Int64LE(static_cast<std::int64_t>(archive.size())) + archive;
}

TEST(PayloadMarker, IsTheNameInUtf16LittleEndian) {
    // The name has 17 characters of two bytes each.
    EXPECT_EQ(PayloadMarker().size(), 34u);
    EXPECT_EQ(PayloadMarker(), Marker);
}

struct TExtractCase {
    const char* Name;
    std::string Image;
    std::optional<std::string> Expected;

    friend void PrintTo(const TExtractCase& c, std::ostream* os) { *os << c.Name; }
};

class ExtractPayloadTest : public testing::TestWithParam<TExtractCase> {};

TEST_P(ExtractPayloadTest, FindsTheLastPayload) {
    EXPECT_EQ(ExtractPayload(GetParam().Image), GetParam().Expected);
}

// The length must be positive and fit in the bytes that follow: a claim of 8 fails because
// "archive" has 7. A marker at position zero does not count, as there is no host before it. The
// cut-short case supplies three of the eight length bytes, and its s suffix keeps the NULs among
// them.
INSTANTIATE_TEST_SUITE_P(
    Images, ExtractPayloadTest,
    testing::Values(
        TExtractCase{"OnePayload", "HOST" + Payload("archive"), "archive"},
        TExtractCase{"DataAfterTheArchive", "HOST" + Payload("archive") + "SIGNATURE", "archive"},
        TExtractCase{"TwoPayloadsTheLaterWins", "HOST" + Payload("first") + Payload("second"), "second"},
        TExtractCase{"HostsOwnMarkerComesEarlier", "HO" + Marker + "ST" + Payload("archive"), "archive"},
        // The search stops at the last marker even when its length is unusable.
        TExtractCase{"LastMarkerWithBadLengthHidesEarlierPayload",
                     "HOST" + Payload("archive") + Marker + Int64LE(0), std::nullopt},
        TExtractCase{"MarkerAtPositionZero", Payload("archive"), std::nullopt},
        TExtractCase{"LengthRunsPastTheEnd", "HOST" + Marker + Int64LE(8) + "archive", std::nullopt},
        TExtractCase{"ZeroLength", "HOST" + Marker + Int64LE(0) + "archive", std::nullopt},
        TExtractCase{"NegativeLength", "HOST" + Marker + Int64LE(-1) + "archive", std::nullopt},
        TExtractCase{"MostNegativeLength",
                     "HOST" + Marker + Int64LE(std::numeric_limits<std::int64_t>::min()) + "archive",
                     std::nullopt},
        TExtractCase{"LengthFieldCutShort", "HOST" + Marker + "\x07\0\0"s, std::nullopt},
        TExtractCase{"NoMarker", "an executable without payload", std::nullopt},
        TExtractCase{"ShorterThanTheMarker", Marker.substr(0, 33), std::nullopt},
        TExtractCase{"Empty", "", std::nullopt}),
    [](const testing::TestParamInfo<TExtractCase>& info) { return info.param.Name; });

// Owns a file for the length of a scope: written on construction, removed on destruction. The
// process id and a counter keep names apart between parallel runs and within one run.
class TempFile {
public:
    explicit TempFile(const std::string& bytes)
        : FPath(std::filesystem::temp_directory_path() /
                ("corvane-payload-" + std::to_string(getpid()) + "-" + std::to_string(++FCounter))) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a test opens the file.
        std::ofstream(FPath, std::ios::binary) << bytes;
    }
    ~TempFile() { std::filesystem::remove(FPath); }
    std::string Path() const { return FPath.string(); }

private:
    static inline int FCounter = 0;
    std::filesystem::path FPath;
};

TEST(ReadPayloadFromFile, ReadsAcrossChunkBoundaries) {
    // Host, archive and trailer each span more than one 1 MiB chunk.
    std::string host(3 * 1024 * 1024 + 17, 'h');
    std::string archive;
    // Counting numbers make the content differ from place to place, so a chunk that is lost,
    // repeated or swapped changes the result; a uniform filler could hide that.
    for (int i = 0; archive.size() < 1536 * 1024; ++i) {
        archive += std::to_string(i) + ",";
    }
    const TempFile file(host + Payload(archive) + std::string(1024 * 1024 + 5, 's'));
    EXPECT_EQ(ReadPayloadFromFile(file.Path()), archive);
}

TEST(ReadPayloadFromFile, NothingForMissingOrPayloadlessFiles) {
    // A file that cannot be opened gives the same empty result as one without a payload, not an
    // exception.
    EXPECT_EQ(ReadPayloadFromFile("/nonexistent/corvane-host"), std::nullopt);
    const TempFile plain("just a program");
    EXPECT_EQ(ReadPayloadFromFile(plain.Path()), std::nullopt);
}

}  // namespace
}  // namespace corvane::package
