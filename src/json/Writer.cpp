#include "json/Writer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace corvane::json {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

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
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i++]);
        int needed = 0;
        char32_t code = 0;
        unsigned char lower = 0x80, upper = 0xBF;
        if (lead < 0x80) {
            AppendCodePoint(out, lead);
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            needed = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            needed = 2;
            code = lead & 0x0F;
            if (lead == 0xE0) lower = 0xA0;
            if (lead == 0xED) upper = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            needed = 3;
            code = lead & 0x07;
            if (lead == 0xF0) lower = 0x90;
            if (lead == 0xF4) upper = 0x8F;
        } else {
            AppendCodePoint(out, kReplacement);
            continue;
        }
        for (; needed > 0; --needed, lower = 0x80, upper = 0xBF) {
            if (i == text.size())
                break;
            const auto next = static_cast<unsigned char>(text[i]);
            if (next < lower || next > upper)
                break;
            code = (code << 6) | (next & 0x3F);
            ++i;
        }
        AppendCodePoint(out, needed == 0 ? code : kReplacement);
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
