/*
 * Turns a Value tree into compact ASCII JSON, as text, as a count of characters or straight into
 * Base64. One recursive template walks the tree and hands its output to an object with Append for
 * a character and for a run of them, so the three results follow the same rules. A large array can
 * also be written item by item in pieces, which come back as one written value that the same walk
 * later copies through unescaped.
 */
#include "json/Writer.h"

#include "base/Unicode.h"
#include "json/Base64.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace corvane::json {

namespace {

// Characters written as they are: printable ASCII but the quote and backslash.
constexpr std::array<bool, 256> MakePlainTable() {
    std::array<bool, 256> table{};
    // DEL (0x7F) counts as plain, in step with the test in AppendCodePoint.
    for (int c = 0x20; c <= 0x7F; ++c) table[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    return table;
}

constexpr auto kPlain = MakePlainTable();

// The writer runs over any of these outputs: the text itself, its length
// alone, or its Base64.
struct TTextOut {
    std::string& Text;
    void Append(std::string_view part) { Text.append(part); }
    void Append(char c) { Text.push_back(c); }
};

struct TLengthOut {
    std::size_t Length = 0;
    void Append(std::string_view part) { Length += part.size(); }
    void Append(char) { ++Length; }
};

// `unit` must fit 16 bits, as only its low four hex digits are written.
template <class Out>
void AppendEscape(Out& out, std::uint32_t unit) {
    static constexpr char kHex[] = "0123456789abcdef";
    const char escape[] = {'\\', 'u', kHex[(unit >> 12) & 0xF], kHex[(unit >> 8) & 0xF], kHex[(unit >> 4) & 0xF],
                           kHex[unit & 0xF]};
    out.Append(std::string_view(escape, sizeof escape));
}

template <class Out>
void AppendCodePoint(Out& out, char32_t code) {
    if (code == '"' || code == '\\') {
        out.Append('\\');
        out.Append(static_cast<char>(code));
    } else if (code < 0x20 || code > 0x7F) {
        if (code > 0xFFFF) {
            const std::uint32_t offset = code - 0x10000;
            AppendEscape(out, 0xD800 + (offset >> 10));
            AppendEscape(out, 0xDC00 + (offset & 0x3FF));
        } else {
            AppendEscape(out, code);
        }
    } else {
        out.Append(static_cast<char>(code));
    }
}

// Decodes UTF-8 as a browser's TextDecoder does: each maximal ill-formed
// subsequence (overlong forms, surrogates, truncated sequences) becomes one
// U+FFFD. Runs of plain characters, nearly all of a large text, go in one piece.
template <class Out>
void AppendString(Out& out, std::string_view text) {
    out.Append('"');
    for (std::size_t at = 0; at < text.size();) {
        std::size_t plainEnd = at;
        while (plainEnd < text.size() && kPlain[static_cast<unsigned char>(text[plainEnd])]) ++plainEnd;
        out.Append(text.substr(at, plainEnd - at));
        if (plainEnd == text.size()) break;
        const base::TUtf8Sequence sequence = base::DecodeUtf8At(text, plainEnd);
        AppendCodePoint(out, sequence.Code);
        // The decoder's length moves the loop on; with a length of 0 it would not end.
        at = plainEnd + sequence.Length;
    }
    out.Append('"');
}

template <class Out>
void AppendValue(Out& out, const Value& value) {
    switch (value.kind()) {
    case Kind::Null:
        out.Append("null");
        break;
    case Kind::Boolean:
        out.Append(value.asBoolean() ? "true" : "false");
        break;
    case Kind::Number:
        out.Append(value.text());
        break;
    case Kind::Written:
        // No escaping or checking happens here, so the pieces must already be ASCII JSON.
        for (const std::string& piece : value.writtenPieces()) out.Append(piece);
        break;
    case Kind::String:
        AppendString(out, value.text());
        break;
    case Kind::Array: {
        out.Append('[');
        bool first = true;
        for (const Value& item : value.items()) {
            if (!first) out.Append(',');
            first = false;
            AppendValue(out, item);
        }
        out.Append(']');
        break;
    }
    case Kind::Object: {
        out.Append('{');
        bool first = true;
        for (const Value::Member& member : value.members()) {
            if (!first) out.Append(',');
            first = false;
            AppendString(out, member.name);
            out.Append(':');
            AppendValue(out, member.value);
        }
        out.Append('}');
        break;
    }
    }
}

}  // namespace

std::string WriteAscii(const Value& value) {
    std::string text;
    TTextOut out{text};
    AppendValue(out, value);
    return text;
}

void TAsciiArrayWriter::Push(const Value& item) {
    // Pieces of a fixed size, so that a growing text is never copied.
    constexpr std::size_t kPieceSize = std::size_t{1} << 20;
    if (FPieces.empty() || FPieces.back().size() >= kPieceSize) {
        // A piece takes no new items once it reaches 1 MiB, so its last item may run past that;
        // the extra quarter leaves room for one of up to about 256 KiB without a reallocation.
        FPieces.emplace_back().reserve(kPieceSize + kPieceSize / 4);
    }
    std::string& piece = FPieces.back();
    // Only the very first item gets the bracket; the first item of a later piece needs the comma,
    // since the pieces are joined as they stand.
    piece.push_back(FPieces.size() == 1 && piece.empty() ? '[' : ',');
    TTextOut out{piece};
    AppendValue(out, item);
}

Value TAsciiArrayWriter::Finish() && {
    // With no items pushed the result is "[]".
    if (FPieces.empty()) FPieces.emplace_back("[");
    FPieces.back().push_back(']');
    return Value::Written(std::move(FPieces));
}

std::string WriteAsciiBase64(const Value& value, std::string_view prefix, std::string_view suffix) {
    // A first pass measures the text, so that the one buffer is never moved.
    TLengthOut length;
    // Both passes must yield the same length, since the Base64 goes into a gap sized from this
    // one.
    AppendValue(length, value);
    std::string script(prefix.size() + TBase64LineWriter::EncodedSize(length.Length) + suffix.size(), '\0');
    prefix.copy(script.data(), prefix.size());
    TBase64LineWriter out(script.data() + prefix.size());
    AppendValue(out, value);
    // Finish runs before the copy, as it returns where the suffix goes.
    suffix.copy(out.Finish(), suffix.size());
    return script;
}

}  // namespace corvane::json
