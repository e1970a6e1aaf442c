#include "server/LocalFileAnswer.h"

#include "json/Base64.h"
#include "json/Value.h"
#include "json/Writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace corvane::server {
namespace {

// The break as the JSON string holds it.
constexpr std::string_view kLineBreak = "\\u000d\\u000a";
constexpr std::string_view kSuffix = "\"}";

// Smaller files, and files that tell no size (as those under /proc), are read
// whole at opening; larger ones in pieces of whole lines this long.
constexpr std::size_t kWholeFileLimit = 1 << 20;
constexpr std::size_t kPieceBytes = json::Base64LineBytes * 4096;

}  // namespace

TLocalFileAnswer::TLocalFileAnswer(const std::string& path, std::string_view guid) : FFile(path) {
    FPending = "{\"GUID\":" + json::WriteAscii(json::Value::String(std::string(guid))) + ",\"Bytes\":\"";
    if (FFile.SizeAtOpening() < kWholeFileLimit) {
        FPending = json::EncodeBase64Lines(FFile.ReadAll(), kLineBreak, FPending, kSuffix);
        FSize = FPending.size();
        return;
    }
    FFileSize = FFile.SizeAtOpening();
    FPiece.resize(kPieceBytes);
    FSize = FPending.size() + json::Base64LinesSize(FFileSize, kLineBreak.size()) + kSuffix.size();
}

std::size_t TLocalFileAnswer::Read(std::uint64_t position, char* out, std::size_t max) {
    if (position != FPosition) throw std::logic_error("The local file answer is read out of order.");
    std::size_t written = 0;
    while (written < max && (FPendingAt < FPending.size() || EncodeNextPiece())) {
        const std::size_t count = std::min(max - written, FPending.size() - FPendingAt);
        std::memcpy(out + written, FPending.data() + FPendingAt, count);
        FPendingAt += count;
        written += count;
    }
    FPosition += written;
    return written;
}

bool TLocalFileAnswer::EncodeNextPiece() {
    if (FFileEncoded == FFileSize) return false;
    const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(kPieceBytes, FFileSize - FFileEncoded));
    // A file cut short meanwhile would leave the promised length unfilled.
    if (FFile.ReadAt(FFileEncoded, FPiece.data(), piece) < piece) {
        throw std::system_error(EIO, std::generic_category(),
                                "Cannot read the file \"" + FFile.Path() + "\", which became shorter while it was sent");
    }
    FPending.resize(json::Base64LinesSize(piece, kLineBreak.size()));
    json::EncodeBase64LinesInto(std::string_view(FPiece.data(), piece), kLineBreak, FPending.data());
    FPendingAt = 0;
    FFileEncoded += piece;
    if (FFileEncoded == FFileSize) FPending += kSuffix;
    return true;
}

}  // namespace corvane::server
