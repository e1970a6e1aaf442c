/*
 * Finds the content type for a file extension and prepares the bytes of text files for serving.
 * TextFileBody first has the encoding detected; UTF-8 text then loses its byte order mark and has
 * ill-formed sequences replaced, while text in other encodings passes through unchanged. Detection
 * uses a quick, looser check of UTF-8, and the strict rules are applied afterwards during the
 * replacement. Both scans skip runs of ASCII through the same helper.
 */
#include "shell/ContentTypes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

namespace corvane::shell {
namespace {

using TMapping = std::pair<std::string_view, std::string_view>;

// Keys include the dot, as ExtensionOf returns them. Keep the array size equal to the number of
// entries: a larger size would leave empty pairs at the end, and an empty extension would match
// one and get an empty content type.
constexpr std::array<TMapping, 73> kContentTypes{{
    {".aac", "audio/aac"},
    {".abw", "application/x-abiword"},
    {".arc", "application/x-freearc"},
    {".avi", "video/x-msvideo"},
    {".azw", "application/vnd.amazon.ebook"},
    {".bmp", "image/bmp"},
    {".bz", "application/x-bzip"},
    {".bz2", "application/x-bzip2"},
    {".csh", "application/x-csh"},
    {".css", "text/css"},
    {".csv", "text/csv"},
    {".doc", "application/msword"},
    {".docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {".eot", "application/vnd.ms-fontobject"},
    {".epub", "application/epub+zip"},
    {".gz", "application/gzip"},
    {".gif", "image/gif"},
    {".htm", "text/html"},
    {".html", "text/html"},
    {".ico", "image/vnd.microsoft.icon"},
    {".ics", "text/calendar"},
    {".jar", "application/java-archive"},
    {".jpeg", "image/jpeg"},
    {".jpg", "image/jpeg"},
    {".js", "text/javascript"},
    {".json", "application/json"},
    {".jsonld", "application/ld+json"},
    {".mid", "audio/midi"},
    {".midi", "audio/midi"},
    {".mjs", "text/javascript"},
    {".mp3", "audio/mpeg"},
    {".mpeg", "video/mpeg"},
    {".mpkg", "application/vnd.apple.installer+xml"},
    {".odp", "application/vnd.oasis.opendocument.presentation"},
    {".ods", "application/vnd.oasis.opendocument.spreadsheet"},
    {".odt", "application/vnd.oasis.opendocument.text"},
    {".oga", "audio/ogg"},
    {".ogv", "video/ogg"},
    {".ogx", "application/ogg"},
    {".opus", "audio/opus"},
    {".otf", "font/otf"},
    {".png", "image/png"},
    {".pdf", "application/pdf"},
    {".php", "application/x-httpd-php"},
    {".ppt", "application/vnd.ms-powerpoint"},
    {".pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {".rar", "application/vnd.rar"},
    {".rtf", "application/rtf"},
    {".sh", "application/x-sh"},
    {".svg", "image/svg+xml"},
    {".swf", "application/x-shockwave-flash"},
    {".tar", "application/x-tar"},
    {".tif", "image/tiff"},
    {".tiff", "image/tiff"},
    {".ts", "video/mp2t"},
    {".ttf", "font/ttf"},
    {".txt", "text/plain"},
    {".vsd", "application/vnd.visio"},
    {".wav", "audio/wav"},
    {".weba", "audio/webm"},
    {".webm", "video/webm"},
    {".webp", "image/webp"},
    {".woff", "font/woff"},
    {".woff2", "font/woff2"},
    {".xhtml", "application/xhtml+xml"},
    {".xls", "application/vnd.ms-excel"},
    {".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {".xml", "application/xml"},
    {".xul", "application/vnd.mozilla.xul+xml"},
    {".zip", "application/zip"},
    {".3gp", "video/3gpp"},
    {".3g2", "video/3gpp2"},
    {".7z", "application/x-7z-compressed"},
}};

// The size must match the entries here too, or an empty extension would count as text.
constexpr std::array<std::string_view, 17> kTextExtensions{
    ".abw", ".csh", ".css", ".csv", ".htm", ".html", ".ics", ".js", ".json",
    ".jsonld", ".mjs", ".php", ".rtf", ".sh", ".txt", ".xhtml", ".xml"};

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// U+FFFD in UTF-8.
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// The number of ASCII bytes from `at` on, taken eight at a time: served
// text is mostly ASCII, and byte-wise scans dominated the cost of a script.
std::size_t AsciiRun(std::string_view bytes, std::size_t at) {
    // The top bit of each of the eight bytes. The mask is the same in either byte order, so the
    // test works on any machine.
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    std::size_t end = at;
    for (std::uint64_t word; end + sizeof word <= bytes.size(); end += sizeof word) {
        // Copied with memcpy because the position need not be aligned for a 64-bit read.
        std::memcpy(&word, bytes.data() + end, sizeof word);
        // The byte loop below then counts the ASCII bytes of this word that precede the first
        // other byte.
        if (word & kHighBits) break;
    }
    while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) < 0x80) ++end;
    return end - at;
}

struct TSequence {
    std::size_t length;  // for an ill-formed one: its maximal subpart, at least 1
    bool wellFormed;
};

// One code point at `at` under the strict rules (no overlongs, surrogates or
// values past U+10FFFF), so that ill-formed input is replaced the way
// browsers' decoders replace it.
TSequence NextSequence(std::string_view bytes, std::size_t at) {
    // `at` must lie inside `bytes`; the callers test this first.
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) return {1, true};
    std::size_t trailing = 0;
    // The range allowed for the second byte, narrowed below for four leads: E0 and F0 would
    // otherwise allow overlong forms, ED the surrogates from U+D800 on, and F4 values past
    // U+10FFFF.
    unsigned char lower = 0x80, upper = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trailing = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trailing = 2;
        if (lead == 0xE0) lower = 0xA0;
        if (lead == 0xED) upper = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trailing = 3;
        if (lead == 0xF0) lower = 0x90;
        if (lead == 0xF4) upper = 0x8F;
    } else {
        return {1, false};
    }
    for (std::size_t length = 1; length <= trailing; ++length) {
        if (at + length >= bytes.size()) return {length, false};
        const auto next = static_cast<unsigned char>(bytes[at + length]);
        // The byte that does not fit is left out of the length and is read again as a new lead. C3
        // 41 thus gives one replacement character followed by "A".
        if (next < lower || next > upper) return {length, false};
        // Later trailing bytes have the full range again.
        lower = 0x80;
        upper = 0xBF;
    }
    return {trailing + 1, true};
}

// The first pass only looks for an ill-formed sequence, so well-formed text is returned without
// building a second string. Otherwise the good part is copied and the rest goes sequence by
// sequence: 61 FF 62 becomes 61 EF BF BD 62.
std::string DecodeAndEncodeUtf8(std::string text) {
    std::size_t at = AsciiRun(text, 0);
    while (at < text.size()) {
        const TSequence sequence = NextSequence(text, at);
        if (!sequence.wellFormed) break;
        at += sequence.length;
        at += AsciiRun(text, at);
    }
    if (at == text.size()) return text;

    std::string result(text, 0, at);
    while (at < text.size()) {
        const TSequence sequence = NextSequence(text, at);
        if (sequence.wellFormed) {
            result.append(text, at, sequence.length);
        } else {
            result.append(kReplacementCharacter);
        }
        // The length is at least 1 even for an ill-formed sequence, so the loop always moves on.
        at += sequence.length;
    }
    return result;
}

}  // namespace

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, {}, ToAsciiLower, ToAsciiLower);
}

// Searching for either character stops a dot in a folder name from counting: "a.b/c" has no
// extension. "x.tar.gz" gives ".gz". The result is a view into `path` and must not outlive it.
std::string_view ExtensionOf(std::string_view path) {
    const std::size_t dot = path.find_last_of("./");
    if (dot == std::string_view::npos || path[dot] != '.') return {};
    return path.substr(dot);
}

std::string_view ContentTypeFor(std::string_view extension) {
    for (const auto& [known, contentType] : kContentTypes) {
        if (EqualsIgnoringAsciiCase(known, extension)) return contentType;
    }
    return "application/octet-stream";
}

bool IsTextExtension(std::string_view extension) {
    return std::ranges::any_of(kTextExtensions, [extension](std::string_view known) {
        return EqualsIgnoringAsciiCase(known, extension);
    });
}

// Counts trailing bytes but does not narrow the second one as NextSequence does. ED A0 80, a
// surrogate, passes here and later becomes three replacement characters, instead of making the
// whole file count as system code page text.
bool IsValidUtf8(std::string_view bytes) {
    int expected = 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (expected == 0) {
            at += AsciiRun(bytes, at);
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
    // Text that ends inside a sequence is not valid; empty text is.
    return expected == 0;
}

// The marks are tested first: FE and FF never occur in valid UTF-8, so UTF-16 text would otherwise
// be reported as system code page.
TTextEncoding DetectTextEncoding(std::string_view bytes) {
    if (bytes.starts_with(kUtf8Bom)) return TTextEncoding::Utf8WithBom;
    if (bytes.starts_with("\xFE\xFF")) return TTextEncoding::Utf16BigEndian;
    if (bytes.starts_with("\xFF\xFE")) return TTextEncoding::Utf16LittleEndian;
    return IsValidUtf8(bytes) ? TTextEncoding::Utf8 : TTextEncoding::SystemCodePage;
}

std::string TextFileBody(std::string bytes) {
    switch (DetectTextEncoding(bytes)) {
        case TTextEncoding::Utf8WithBom:
            // Only the mark was looked at in this case, so the text after it may hold any bytes
            // and still needs the decoding step.
            bytes.erase(0, kUtf8Bom.size());
            return DecodeAndEncodeUtf8(std::move(bytes));
        case TTextEncoding::Utf8:
            return DecodeAndEncodeUtf8(std::move(bytes));
        default:
            return bytes;
    }
}

}  // namespace corvane::shell
