#pragma once

#include <string>
#include <string_view>

namespace corvane::server {

// Everything here is pure and safe from any thread.

// From the last "." of the last path segment, dot included; empty when the
// segment has no dot.
std::string_view ExtensionOf(std::string_view path);

// By extension with its dot, letter case ignored; "application/octet-stream"
// for an extension not in the table.
std::string_view ContentTypeFor(std::string_view extension);

// Files served with charset "utf-8" (".html", ".js", ".css", ...), letter case ignored.
bool IsTextExtension(std::string_view extension);

enum class TTextEncoding { Utf8WithBom, Utf8, Utf16BigEndian, Utf16LittleEndian, SystemCodePage };

// A leading byte-order mark decides first; otherwise valid UTF-8 (the loose
// check) is UTF-8 and anything else the 8-bit system code page.
TTextEncoding DetectTextEncoding(std::string_view bytes);

// The body of a text file: for the two UTF-8 outcomes, the text decoded and
// encoded again (mark dropped, ill-formed sequences become U+FFFD, so
// well-formed text comes back unchanged); for every other outcome the raw bytes.
std::string TextFileBody(std::string bytes);

}  // namespace corvane::server
