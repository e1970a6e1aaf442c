#include "json/Writer.h"

#include "base/Unicode.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace corvane::json {

namespace {

void AppendEscape(std::string& out, std::uint32_t unit) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHex[(unit >> shift) & 0xF];
}

void AppendCodePoint(std::string& out, char32_t code) {
    if (code == '"' || code == '\\') {
        out += '\\';
        out += static_cast<char>(code);
    } else if (code < 0x20 || code > 0x7F) {
        if (code > 0xFFFF) {
            const std::uint32_t offset = code - 0x10000;
            AppendEscape(out, 0xD800 + (offset >> 10));
            AppendEscape(out, 0xDC00 + (offset & 0x3FF));
        } else {
            AppendEscape(out, code);
        }
    } else {
        out += static_cast<char>(code);
    }
}

// Decodes UTF-8 as a browser's TextDecoder does: each maximal ill-formed
// subsequence (overlong forms, surrogates, truncated sequences) becomes one U+FFFD.
void AppendString(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t at = 0; at < text.size();) {
        const base::TUtf8Sequence sequence = base::DecodeUtf8At(text, at);
        AppendCodePoint(out, sequence.Code);
        at += sequence.Length;
    }
    out += '"';
}

void AppendValue(std::string& out, const Value& value) {
    switch (value.kind()) {
    case Kind::Null:
        out += "null";
        break;
    case Kind::Boolean:
        out += value.asBoolean() ? "true" : "false";
        break;
    case Kind::Number:
        out += value.text();
        break;
    case Kind::String:
        AppendString(out, value.text());
        break;
    case Kind::Array: {
        out += '[';
        bool first = true;
        for (const Value& item : value.items()) {
            if (!first) out += ',';
            first = false;
            AppendValue(out, item);
        }
        out += ']';
        break;
    }
    case Kind::Object: {
        out += '{';
        bool first = true;
        for (const Value::Member& member : value.members()) {
            if (!first) out += ',';
            first = false;
            AppendString(out, member.name);
            out += ':';
            AppendValue(out, member.value);
        }
        out += '}';
        break;
    }
    }
}

}  // namespace

std::string WriteAscii(const Value& value) {
    std::string out;
    AppendValue(out, value);
    return out;
}

}  // namespace corvane::json
