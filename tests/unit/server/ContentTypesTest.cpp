/*
 * Checks the rules that turn a path and a file's bytes into an extension, a content type, a text
 * encoding and a body to serve. Each test runs a local table of cases through one function and
 * prints the input or a reason when a case fails. The encoding tests belong together: the
 * byte-order mark is considered first, then the loose UTF-8 check, and the body is decoded or
 * passed on raw accordingly.
 */
#include "server/ContentTypes.h"

#include "base/Unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace corvane::server {
namespace {

using namespace std::string_literals;

// The last dot after the last slash counts, so "app.min.js" gives ".js", a trailing dot gives "."
// and a name that starts with a dot is all extension. Case is kept; ignoring it is left to the
// lookup.
TEST(ContentTypesTest, ExtensionIsTakenFromTheLastSegment) {
    struct Case {
        std::string_view path;
        std::string_view extension;
    };
    for (const Case& c : {
             Case{"/index.html", ".html"},
             Case{"/lib/app.min.js", ".js"},
             Case{"/Index.HTML", ".HTML"},
             Case{"/v1.2/readme", ""},  // the dot belongs to a directory
             Case{"/LICENSE", ""},
             Case{"/", ""},
             Case{"/file.", "."},
             Case{"/.hidden", ".hidden"},
         }) {
        EXPECT_EQ(ExtensionOf(c.path), c.extension) << c.path;
    }
}

// The extension must match as a whole, dot included, with case ignored; anything else gets
// application/octet-stream. The first and last rows are tried because a search through a table
// fails most easily at its ends.
TEST(ContentTypesTest, TableEdgesAndUnknownExtensions) {
    struct Case {
        std::string_view extension;
        std::string_view contentType;
    };
    for (const Case& c : {
             Case{".html", "text/html"},
             Case{".HTM", "text/html"},
             Case{".Js", "text/javascript"},
             Case{".mjs", "text/javascript"},
             Case{".ts", "video/mp2t"},
             Case{".svg", "image/svg+xml"},
             Case{".aac", "audio/aac"},  // first row
             Case{".7z", "application/x-7z-compressed"},  // last row
             Case{".3g2", "video/3gpp2"},
             Case{".woff2", "font/woff2"},
             Case{".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
             Case{".ico", "image/vnd.microsoft.icon"},
             Case{".PNG", "image/png"},
             Case{"", "application/octet-stream"},
             Case{".", "application/octet-stream"},
             Case{"html", "application/octet-stream"},  // no dot, no match
             Case{".md", "application/octet-stream"},
             Case{".jsx", "application/octet-stream"},  // prefix of nothing, not a prefix match
         }) {
        EXPECT_EQ(ContentTypeFor(c.extension), c.contentType) << c.extension;
    }
}

// Text is a list of its own and does not follow from the content type: ".svg" is XML inside but
// not on it, and ".ts" is served as video.
TEST(ContentTypesTest, TextExtensions) {
    for (std::string_view text : {".abw", ".csh", ".css", ".csv", ".htm", ".HTML", ".ics", ".js", ".json",
                                  ".jsonld", ".mjs", ".php", ".rtf", ".sh", ".TXT", ".xhtml", ".xml"}) {
        EXPECT_TRUE(IsTextExtension(text)) << text;
    }
    for (std::string_view binary : {".svg", ".ts", ".png", ".md", "", "js"}) {
        EXPECT_FALSE(IsTextExtension(binary)) << binary;
    }
}

// The loose check looks at the lead byte and counts continuation bytes but does not examine the
// resulting code point. So E0 80 80 (overlong) and ED A0 80 (a surrogate) pass, while the leads
// C0, C1, F5 and FF are refused, as is a sequence that ends too early.
TEST(ContentTypesTest, LooseUtf8Check) {
    struct Case {
        // Owns its bytes, because some cases come from temporary s-literals, needed where a NUL
        // would otherwise end the text; a view of them would dangle.
        std::string bytes;
        bool valid;
        const char* why;
    };
    // Some literals are split in two because a hex escape swallows all hex digits that follow:
    // "\xA9" "abc" joined would read on into the letters.
    for (const Case& c : {
             Case{"", true, "empty"},
             Case{"plain ascii", true, "ascii"},
             Case{"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true, "two, three and four bytes"},
             Case{"\xE0\x80\x80", true, "overlong three-byte form passes"},
             Case{"\xF0\x80\x80\x80", true, "overlong four-byte form passes"},
             Case{"\xED\xA0\x80", true, "surrogate passes"},
             Case{"\xC0\x80", false, "C0 lead"},
             Case{"\xC1\xBF", false, "C1 lead"},
             Case{"\x80", false, "stray continuation"},
             Case{"a\xBF", false, "stray continuation after ascii"},
             Case{"\xF5\x80\x80\x80", false, "F5 lead"},
             Case{"\xFF", false, "FF"},
             Case{"\xC3", false, "truncated at the end"},
             Case{"\xE2\x82", false, "truncated three-byte"},
             Case{"\xC3(", false, "continuation expected"},
             Case{"Gr\xFC\xDF" "e", false, "latin-1"},
             Case{"\0\x7F"s, true, "NUL and DEL"},
             // Runs of ASCII longer than a machine word around the multi-byte forms.
             Case{"0123456789abcdefghij", true, "long ascii"},
             Case{"0123456789\xC3\xA9" "abcdefgh\xE2\x82\xAC", true, "long mixed"},
             Case{"0123456789abcdef\x80", false, "stray continuation after two words"},
             Case{"01234567\xC3", false, "truncated after one word"},
             Case{"01234567\xC3" "89abcdef", false, "ascii where a continuation is expected"},
         }) {
        EXPECT_EQ(base::IsLooselyValidUtf8(c.bytes), c.valid) << c.why;
    }
}

// A mark settles the encoding even if invalid bytes follow. Without one, bytes that pass the loose
// check count as UTF-8, the empty text included, and the rest as the system code page. EF BB alone
// is no mark but a truncated sequence, so it ends up there too.
TEST(ContentTypesTest, ByteOrderMarkDecidesFirst) {
    struct Case {
        std::string bytes;
        TTextEncoding encoding;
    };
    for (const Case& c : {
             Case{"\xEF\xBB\xBFtext", TTextEncoding::Utf8WithBom},
             Case{"\xEF\xBB\xBF\xFF", TTextEncoding::Utf8WithBom},  // the mark wins over invalid bytes
             Case{"\xFE\xFF\0a"s, TTextEncoding::Utf16BigEndian},
             Case{"\xFF\xFE" "a\0"s, TTextEncoding::Utf16LittleEndian},
             Case{"text", TTextEncoding::Utf8},
             Case{"", TTextEncoding::Utf8},
             Case{"\xE9t\xE9", TTextEncoding::SystemCodePage},
             Case{"\xEF\xBB", TTextEncoding::SystemCodePage},  // half a mark
         }) {
        EXPECT_EQ(DetectTextEncoding(c.bytes), c.encoding) << c.bytes;
    }
}

// Bytes taken for UTF-8 are decoded strictly and encoded again. ED A0 80 passes the loose check,
// then each of its three bytes becomes EF BF BD, whereas the truncated E2 82 becomes a single one.
// Latin-1 and UTF-16 are served raw, the latter with its mark. A UTF-8 mark forces decoding even
// of bytes that the check would refuse, so C3 followed by "(" gives one replacement and "(".
TEST(ContentTypesTest, TextBodyIsDecodedAndEncodedAgain) {
    struct Case {
        std::string bytes;
        std::string body;
        const char* why;
    };
    for (const Case& c : {
             Case{"\xEF\xBB\xBF" "body{}", "body{}", "mark dropped"},
             Case{"\xEF\xBB\xBF", "", "mark only"},
             Case{"caf\xC3\xA9", "caf\xC3\xA9", "well-formed unchanged"},
             Case{"Gr\xFC\xDF" "e", "Gr\xFC\xDF" "e", "latin-1 raw"},
             Case{"\xFF\xFEh\0"s, "\xFF\xFEh\0"s, "utf-16 raw, mark kept"},
             Case{"a\xED\xA0\x80z", "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz", "surrogate replaced per byte"},
             Case{"\xE0\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "overlong replaced"},
             Case{"\xEF\xBB\xBF" "a\xE2\x82", "a\xEF\xBF\xBD", "marked text, truncated tail is one replacement"},
             Case{"\xEF\xBB\xBF\xC3(", "\xEF\xBF\xBD(", "marked text, bad continuation"},
             Case{"0123456789abcdef\xED\xA0\x80" "0123456789",
                  "0123456789abcdef\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "0123456789", "replaced between long ascii runs"},
         }) {
        EXPECT_EQ(TextFileBody(c.bytes), c.body) << c.why;
    }
}

}  // namespace
}  // namespace corvane::server
