#pragma once

#include "base/FileIo.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::server {

// The local file read route's answer, {"GUID":...,"Bytes":"<Base64 lines>"},
// made as it is sent: a large file is read and encoded a piece at a time, so
// it needs no copy of its own in memory and its first bytes leave at once.
// Used by one thread at a time.
class TLocalFileAnswer {
public:
    // Opens the file; throws std::system_error naming it.
    TLocalFileAnswer(const std::string& path, std::string_view guid);

    // The whole answer's length, fixed at opening.
    std::uint64_t Size() const { return FSize; }

    // Up to `max` characters of the answer from `position` on, which must be
    // where the last read ended; 0 at the end. Throws std::system_error when
    // the file has become shorter than it was at opening.
    std::size_t Read(std::uint64_t position, char* out, std::size_t max);

private:
    bool EncodeNextPiece();

    base::TReadableFile FFile;
    std::uint64_t FFileSize = 0;  // of the part encoded piece by piece
    std::uint64_t FFileEncoded = 0;
    std::string FPiece;
    std::string FPending;
    std::size_t FPendingAt = 0;
    std::uint64_t FSize = 0;
    std::uint64_t FPosition = 0;
};

}  // namespace corvane::server
