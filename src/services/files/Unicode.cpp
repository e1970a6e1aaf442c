/*
 * Converts between UTF-8 and UTF-16, replacing ill-formed input with U+FFFD where other converters
 * would fail. NextUtf8Char and AppendUtf8 handle one code point each; the conversions to and from
 * code units are built on them, and those to and from bytes add the byte order on top.
 * NextUtf8Char reports a bad byte as nothing and leaves the choice of a replacement to its caller.
 */
#include "services/files/Unicode.h"

namespace corvane::services {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

}  // namespace

// `at` must be below text.size(), as the lead byte is read without a test. It moves past the lead
// byte at once and past the rest only on success, so that after a failure reading resumes at the
// very next byte.
std::optional<char32_t> NextUtf8Char(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) return lead;
    int length = 0;
    char32_t c = 0;
    // C0 and C1 could begin only overlong forms and F5 upwards only values beyond U+10FFFF, so
    // these are refused along with stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 2;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 3;
        c = lead & 0x07;
    } else {
        return std::nullopt;
    }
    std::size_t next = at;
    for (int i = 0; i < length; ++i, ++next) {
        if (next >= text.size() || (static_cast<unsigned char>(text[next]) & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (static_cast<unsigned char>(text[next]) & 0x3F);
    }
    // Indexed by the number of continuation bytes: the lowest code point that needs so many. E0 80
    // AF decodes to 0x2F, which is below 0x800 and so refused as overlong.
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[length] || c > 0x10FFFF || IsSurrogate(c)) return std::nullopt;
    at = next;
    return c;
}

// Expects a code point up to U+10FFFF that is no surrogate, and does not check it; the callers
// here replace surrogates beforehand. U+20AC takes the three-byte branch and gives E2 82 AC.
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
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The increment takes the
            // low half, so the loop goes on behind the pair.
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
        // Each ill-formed byte gets its own replacement: E2 82 at the end of the text becomes two
        // U+FFFD.
        const char32_t c = NextUtf8Char(text, at).value_or(kReplacement);
        if (c < 0x10000) {
            units += static_cast<char16_t>(c);
        } else {
            units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return units;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::u16string units;
    // Stops before a lone last byte, which is replaced after the loop. The bytes 20 AC are U+20AC
    // in big-endian order and U+AC20 in little-endian order.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        units += static_cast<char16_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
    }
    std::string out = Utf16UnitsToUtf8(units);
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

}  // namespace corvane::services
