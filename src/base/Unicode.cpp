/*
 * Converts text between UTF-8 and UTF-16 and scans bytes for ASCII runs and plausible UTF-8. The
 * two byte-order converters go through the code-unit ones, so surrogate pairs are joined and split
 * only there. Decoding rests on the header's DecodeUtf8At, encoding on AppendUtf8. In the
 * converters, ill-formed input becomes U+FFFD rather than an error.
 */
#include "base/Unicode.h"

#include <cstdint>
#include <cstring>

namespace corvane::base {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

}  // namespace

std::optional<char32_t> NextUtf8Char(std::string_view text, std::size_t& at) {
    const TUtf8Sequence sequence = DecodeUtf8At(text, at);
    if (!sequence.WellFormed) {
        // One byte, not sequence.Length: a cut-short E2 82 fails twice, so Utf8ToUtf16Units gives
        // two U+FFFD for it.
        ++at;
        return std::nullopt;
    }
    at += sequence.Length;
    return sequence.Code;
}

std::size_t AsciiRunLength(std::string_view text, std::size_t at) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    std::size_t end = at;
    for (std::uint64_t word; end + sizeof word <= text.size(); end += sizeof word) {
        // Copied because the position may be unaligned; the mask tests every byte's top bit, so
        // byte order does not matter.
        std::memcpy(&word, text.data() + end, sizeof word);
        // The loop below finds the exact byte within this word.
        if (word & kHighBits) break;
    }
    while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80) ++end;
    return end - at;
}

bool IsLooselyValidUtf8(std::string_view bytes) {
    int expected = 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (expected == 0) {
            // Skipped only between characters: inside a sequence an ASCII byte must reach the
            // range check and fail.
            at += AsciiRunLength(bytes, at);
            if (at == bytes.size()) break;
        }
        const auto b = static_cast<unsigned char>(bytes[at++]);
        if (expected > 0) {
            if (b < 0x80 || b > 0xBF) return false;
            --expected;
        } else if (b <= 0xC1) {
            return false;  // a stray continuation byte, or the overlong leads C0 and C1
        } else if (b <= 0xDF) {
            expected = 1;
        } else if (b <= 0xEF) {
            expected = 2;
        } else if (b <= 0xF4) {
            expected = 3;
        } else {
            return false;
        }
    }
    // Text that ends inside a sequence fails; empty text passes.
    return expected == 0;
}

// Checks nothing: callers must pass no surrogate and nothing above U+10FFFF. U+20AC becomes E2 82
// AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string Utf16UnitsToUtf8(std::u16string_view units) {
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600; the increment consumes the low
            // half, which would otherwise be replaced as unpaired.
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[++i] - 0xDC00));
            continue;
        }
        AppendUtf8(out, IsSurrogate(unit) ? kReplacement : unit);
    }
    return out;
}

std::u16string Utf8ToUtf16Units(std::string_view text) {
    std::u16string units;
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = NextUtf8Char(text, at).value_or(kReplacement);
        if (c < 0x10000) {
            units += static_cast<char16_t>(c);
        } else {
            // Less 0x10000, twenty bits remain, ten for each half.
            units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return units;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::u16string units;
    // Stops before a lone last byte, which is handled after the conversion.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        units += static_cast<char16_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
    }
    std::string out = Utf16UnitsToUtf8(units);
    // Big-endian D8 3D DE thus ends as two U+FFFD, one for the unpaired surrogate and one for the
    // odd byte.
    if (bytes.size() % 2 != 0) AppendUtf8(out, kReplacement);
    return out;
}

std::string Utf8ToUtf16(std::string_view text, bool bigEndian) {
    std::string out;
    for (const char16_t unit : Utf8ToUtf16Units(text)) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

}  // namespace corvane::base
