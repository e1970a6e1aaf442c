/*
 * Decides the content type of a file from its extension and prepares text files for sending.
 * ExtensionOf yields the extension with its dot, which ContentTypeFor and IsTextExtension compare
 * with the two tables. TextFileBody relies on DetectTextEncoding: UTF-8 text loses its byte order
 * mark and has malformed sequences replaced, and the other encodings pass through byte for byte.
 * No state beyond the constant tables is shared.
 */
#include "server/ContentTypes.h"

#include "base/AsciiCase.h"
#include "base/Unicode.h"

#include <algorithm>
#include <array>
#include <utility>

namespace corvane::server {
namespace {

using TMapping = std::pair<std::string_view, std::string_view>;

// The size must match the number of entries: a larger one compiles but leaves pairs with an empty
// extension at the end, which could match a name that has none and give it an empty content type.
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

// Each entry needs a row in kContentTypes too, or ContentTypeFor would answer with the binary
// default for a text file. An extension left out, such as .svg, is sent with its bytes unchanged.
constexpr std::array<std::string_view, 17> kTextExtensions{
    ".abw", ".csh", ".css", ".csv", ".htm", ".html", ".ics", ".js", ".json",
    ".jsonld", ".mjs", ".php", ".rtf", ".sh", ".txt", ".xhtml", ".xml"};

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// The first loop only looks for a malformed sequence; text without one is returned without being
// copied. Otherwise the good start is kept and the second loop rebuilds the rest. "ab", a stray
// byte FF and "cd" become "ab", the three replacement bytes and "cd": 5 bytes turn into 7.
std::string DecodeAndEncodeUtf8(std::string text) {
    std::size_t at = base::AsciiRunLength(text, 0);
    while (at < text.size()) {
        const base::TUtf8Sequence sequence = base::DecodeUtf8At(text, at);
        if (!sequence.WellFormed) break;
        at += sequence.Length;
        at += base::AsciiRunLength(text, at);
    }
    if (at == text.size()) return text;

    std::string result(text, 0, at);
    while (at < text.size()) {
        const base::TUtf8Sequence sequence = base::DecodeUtf8At(text, at);
        if (sequence.WellFormed) {
            result.append(text, at, sequence.Length);
        } else {
            result.append(kReplacementCharacter);
        }
        // A malformed sequence must report a length of at least 1, or this loop would not advance.
        at += sequence.Length;
    }
    return result;
}

}  // namespace

std::string_view ExtensionOf(std::string_view path) {
    // Searching for both characters keeps a dot in a folder name out: "v1.2/readme" meets the
    // slash first and gives an empty extension, while "a.tar.gz" gives ".gz".
    const std::size_t dot = path.find_last_of("./");
    if (dot == std::string_view::npos || path[dot] != '.') return {};
    return path.substr(dot);
}

std::string_view ContentTypeFor(std::string_view extension) {
    for (const auto& [known, contentType] : kContentTypes) {
        if (base::SameText(known, extension)) return contentType;
    }
    return "application/octet-stream";
}

bool IsTextExtension(std::string_view extension) {
    return std::ranges::any_of(kTextExtensions, [extension](std::string_view known) {
        return base::SameText(known, extension);
    });
}

TTextEncoding DetectTextEncoding(std::string_view bytes) {
    // Tested before the UTF-8 check below, because the mark is itself valid UTF-8 and the text
    // would otherwise be taken for plain Utf8 and keep it.
    if (bytes.starts_with(kUtf8Bom)) return TTextEncoding::Utf8WithBom;
    if (bytes.starts_with("\xFE\xFF")) return TTextEncoding::Utf16BigEndian;
    if (bytes.starts_with("\xFF\xFE")) return TTextEncoding::Utf16LittleEndian;
    return base::IsLooselyValidUtf8(bytes) ? TTextEncoding::Utf8 : TTextEncoding::SystemCodePage;
}

std::string TextFileBody(std::string bytes) {
    switch (DetectTextEncoding(bytes)) {
        case TTextEncoding::Utf8WithBom:
            bytes.erase(0, kUtf8Bom.size());
            return DecodeAndEncodeUtf8(std::move(bytes));
        case TTextEncoding::Utf8:
            return DecodeAndEncodeUtf8(std::move(bytes));
        default:
            return bytes;
    }
}

}  // namespace corvane::server
