#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The updater's pure rules: version texts, the file checksum, backup and
// download names, path placeholders and restart parameters.
namespace corvane::services {

// A version component that is not a decimal number.
class TVersionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether `current` is older than `newer`. Texts split at "," when they hold
// one, else at "."; a missing component counts as 0 and an empty text has no
// components. Throws TVersionError naming the component that is not a number.
bool IsVersionOlder(std::string_view current, std::string_view newer);

// A version text as the log shows it: every "," becomes ".".
std::string VersionForLog(std::string_view version);

// The updater's checksum: the CRC-32 table, but each step is added to the
// running value instead of replacing it. Control files publish this value.
std::int32_t UpdateChecksum(std::string_view bytes);

// The item's name with "_" before its first ".", or appended when it has none,
// in the item's own folder: X.app gives X_.app, data.bin gives data_.bin.
std::string BackupPath(const std::string& itemPath);

// The text after the URL's last "/", then after its last backslash, then after
// its last "?".
std::string LocalFileNameForUrl(std::string_view url);

// The URL with any "user:password@" of its authority left out, for the log.
std::string UrlForLog(std::string_view url);

// The folders that {APP}, {TMP}, {DOC} and {HOME} stand for.
struct TPlaceholderFolders {
    std::string App;
    std::string Tmp;
    std::string Doc;
    std::string Home;
};

// Replaces every {NAME} that names a folder (letter case ignored; the folder
// without a trailing "/"). Other names, and names whose folder is empty, stay.
std::string ExpandPlaceholders(std::string_view text, const TPlaceholderFolders& folders);

// Splits restart parameters into arguments as a POSIX shell splits words:
// blanks separate, single quotes keep everything, double quotes keep all but
// a backslash before " \ $ `, and a backslash outside quotes keeps the next
// character. Nothing is expanded. Throws std::invalid_argument for an
// unmatched quote.
std::vector<std::string> SplitRestartParams(std::string_view params);

// The status values the updater treats as a successful transfer.
bool IsSuccessStatus(int status);

}  // namespace corvane::services
