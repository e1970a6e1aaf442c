/*
 * Converts text between UTF-8 and the UTF-16 used towards plug-ins, going through whole code
 * points in both directions. The way out expects well-formed input and checks only that it stays
 * inside the buffer, while the way back also replaces stray surrogates.
 */
#include "services/files/LibraryText.h"

namespace corvane::services {

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string units;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i++]);
        // The lead byte tells how many bytes follow, and the mask keeps its payload bits. For E2
        // 82 AC two bytes follow, the mask is 0x3F >> 2 = 0x0F, and the result is U+20AC.
        const int following = lead < 0xC0 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        char32_t code = following == 0 ? lead : lead & (0x3F >> following);
        for (int n = 0; n < following && i < text.size(); ++n)
            code = (code << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
        // Beyond 16 bits a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, which splits
        // into D83D and DE00.
        if (code > 0xFFFF) {
            units += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(code);
        }
    }
    return units;
}

std::string Utf16ToUtf8(const char16_t* text) {
    std::string bytes;
    if (!text) return bytes;
    for (const char16_t* unit = text; *unit; ++unit) {
        char32_t code = *unit;
        const bool high = code >= 0xD800 && code <= 0xDBFF;
        // Reading unit[1] stays inside the text: after a high surrogate at the very end it is the
        // terminating NUL, which fails the range test.
        if (high && unit[1] >= 0xDC00 && unit[1] <= 0xDFFF) {
            // The increment consumes the low half, so the loop's own step moves past the pair.
            code = 0x10000 + ((code - 0xD800) << 10) + (*++unit - 0xDC00);
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        if (code < 0x80) {
            bytes += static_cast<char>(code);
        } else if (code < 0x800) {
            bytes += static_cast<char>(0xC0 | (code >> 6));
            bytes += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            bytes += static_cast<char>(0xE0 | (code >> 12));
            bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            bytes += static_cast<char>(0xF0 | (code >> 18));
            bytes += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return bytes;
}

}  // namespace corvane::services
