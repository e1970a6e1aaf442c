#pragma once

#include <string>
#include <string_view>

namespace corvane::services {

// Texts cross the plug-in boundary as NUL-terminated UTF-16.

// `text` is valid UTF-8, as every text of a parsed message is.
std::u16string Utf8ToUtf16(std::string_view text);

// Null gives empty text; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const char16_t* text);

}  // namespace corvane::services
