/*
 * Turns a local path into a percent-encoded file URI and passes it to the opener's own OpenUri.
 */
#include "platform/Opener.h"

#include <filesystem>

namespace corvane::platform {

std::string FileUri(const std::string& path) {
    const std::string absolute = std::filesystem::absolute(std::filesystem::path(path)).string();
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    // Unsigned, so that a byte such as 0xC3 gives the digit indexes 12 and 3, hence "%C3", and not
    // a negative index.
    for (const unsigned char c : absolute) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (unreserved) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += Hex[c >> 4];
            uri += Hex[c & 0x0F];
        }
    }
    return uri;
}

bool IOpener::OpenPath(const std::string& path) { return OpenUri(FileUri(path)); }

}  // namespace corvane::platform
