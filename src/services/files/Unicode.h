#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane::services {

// Reads one UTF-8 character at `at` and moves past it. An ill-formed byte
// (stray continuation, overlong form, surrogate, beyond U+10FFFF, cut short)
// gives nothing and `at` moves past that one byte.
std::optional<char32_t> NextUtf8Char(std::string_view text, std::size_t& at);

void AppendUtf8(std::string& out, char32_t c);

// UTF-16 code units to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16UnitsToUtf8(std::u16string_view units);

// UTF-8 to UTF-16 code units; ill-formed bytes become U+FFFD.
std::u16string Utf8ToUtf16Units(std::string_view text);

// UTF-16 bytes (no mark) to UTF-8; unpaired surrogates and a lone last byte
// become U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);

// UTF-8 to UTF-16 bytes (no mark); ill-formed bytes become U+FFFD.
std::string Utf8ToUtf16(std::string_view text, bool bigEndian);

}  // namespace corvane::services
