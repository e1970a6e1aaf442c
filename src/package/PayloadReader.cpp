#include "package/PayloadReader.h"

#include <cstdint>
#include <new>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::package {

namespace {

constexpr std::size_t LengthSize = 8;

// "ZYL_CORVANEWEBRES" as UTF-16LE; sizeof - 1 drops the literal's terminator.
constexpr char MarkerBytes[] =
    "Z\0Y\0L\0_\0C\0O\0R\0V\0A\0N\0E\0W\0E\0B\0R\0E\0S\0";

std::int64_t ReadInt64LE(std::string_view bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = LengthSize; i-- > 0;) {
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    }
    return static_cast<std::int64_t>(value);
}

}  // namespace

std::string_view PayloadMarker() {
    return {MarkerBytes, sizeof(MarkerBytes) - 1};
}

std::optional<std::string> ExtractPayload(std::string_view fileImage) {
    // rfind tries the start positions from the end backwards, so the payload
    // appended last wins over earlier ones and over the host's own copy of the
    // marker. A match at position 0 cannot be a payload behind a host.
    const std::size_t marker = fileImage.rfind(PayloadMarker());
    if (marker == std::string_view::npos || marker == 0) {
        return std::nullopt;
    }
    const std::size_t lengthAt = marker + PayloadMarker().size();
    if (fileImage.size() - lengthAt < LengthSize) {
        return std::nullopt;
    }
    const std::int64_t length = ReadInt64LE(fileImage.substr(lengthAt, LengthSize));
    const std::size_t archiveAt = lengthAt + LengthSize;
    if (length <= 0 || static_cast<std::uint64_t>(length) > fileImage.size() - archiveAt) {
        return std::nullopt;
    }
    return std::string(fileImage.substr(archiveAt, static_cast<std::size_t>(length)));
}

std::optional<std::string> ReadPayloadFromFile(const std::string& path) {
    // Mapping the file reads only the pages the search touches; the archive
    // is then copied out, so nothing refers to the file afterwards.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat status {};
    std::optional<std::string> payload;
    if (fstat(fd, &status) == 0 && status.st_size > 0) {
        const auto size = static_cast<std::size_t>(status.st_size);
        void* image = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (image != MAP_FAILED) {
            try {
                payload = ExtractPayload({static_cast<const char*>(image), size});
            } catch (const std::bad_alloc&) {
                payload.reset();
            }
            munmap(image, size);
        }
    }
    close(fd);
    return payload;
}

std::optional<std::string> ReadPayload() {
    return ReadPayloadFromFile("/proc/self/exe");
}

}  // namespace corvane::package
