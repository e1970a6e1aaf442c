/*
 * Turns the raw bytes of a text file into UTF-8, judging the encoding by the first two or three
 * bytes alone.
 */
#include "services/files/FileText.h"

#include "base/Unicode.h"

namespace corvane::services {

std::string DecodeFileText(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE")) return base::Utf16ToUtf8(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF")) return base::Utf16ToUtf8(bytes.substr(2), true);
    return std::string(bytes);
}

}  // namespace corvane::services
