#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane::base {

// One UTF-8 sequence: its code point (U+FFFD when ill-formed) and its length;
// an ill-formed sequence is its maximal subpart, at least one byte, which is
// how browsers' decoders count the bytes that one U+FFFD replaces.
struct TUtf8Sequence {
    char32_t Code;
    std::size_t Length;
    bool WellFormed;
};

// The sequence at `at` (< text.size()) under the strict rules: no overlong
// forms, surrogates or values beyond U+10FFFF. Inline: JSON writing and text
// serving run it for every non-ASCII character.
inline TUtf8Sequence DecodeUtf8At(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {lead, 1, true};
    std::size_t trailing = 0;
    char32_t code = 0;
    unsigned char lower = 0x80, upper = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trailing = 1;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trailing = 2;
        code = lead & 0x0F;
        if (lead == 0xE0) lower = 0xA0;
        if (lead == 0xED) upper = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trailing = 3;
        code = lead & 0x07;
        if (lead == 0xF0) lower = 0x90;
        if (lead == 0xF4) upper = 0x8F;
    } else {
        return {0xFFFD, 1, false};
    }
    for (std::size_t length = 1; length <= trailing; ++length, lower = 0x80, upper = 0xBF) {
        if (at + length >= text.size()) return {0xFFFD, length, false};
        const auto next = static_cast<unsigned char>(text[at + length]);
        if (next < lower || next > upper) return {0xFFFD, length, false};
        code = (code << 6) | (next & 0x3F);
    }
    return {code, trailing + 1, true};
}

// The number of ASCII bytes from `at` on, taken eight at a time: most text is
// ASCII, and byte-wise scans dominated the cost of serving a script.
std::size_t AsciiRunLength(std::string_view text, std::size_t at);

// A deliberately loose check, as the resource server's encoding detection
// needs it: overlong three- and four-byte forms and surrogate code points pass.
bool IsLooselyValidUtf8(std::string_view bytes);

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

}  // namespace corvane::base
