#include "json/Base64.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace corvane::json {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kGroupsPerLine = 19;  // 76 characters

constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
    std::array<std::int8_t, 256> table{};
    table.fill(-1);
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr auto kDecodeTable = MakeDecodeTable();

std::string Encode(std::string_view bytes, bool lineBreaks) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4 + (lineBreaks ? bytes.size() / 57 * 2 + 2 : 0));
    std::size_t groups = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t chunk = 0;
        for (std::size_t k = 0; k < 3; ++k)
            chunk = (chunk << 8) | (k < count ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k)
            out += k <= count ? kAlphabet[(chunk >> (18 - 6 * k)) & 0x3F] : '=';
        // Only full groups count towards a line, so a padded last group never
        // ends with a break.
        if (lineBreaks && count == 3 && ++groups % kGroupsPerLine == 0)
            out += "\r\n";
    }
    return out;
}

}  // namespace

std::string EncodeBase64Line(std::string_view bytes) {
    return Encode(bytes, false);
}

std::string EncodeBase64Lines(std::string_view bytes) {
    return Encode(bytes, true);
}

std::string DecodeBase64(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    std::uint32_t bits = 0;
    int bitCount = 0;
    for (char c : text) {
        const int sextet = kDecodeTable[static_cast<unsigned char>(c)];
        if (sextet < 0)
            continue;
        bits = (bits << 6) | static_cast<std::uint32_t>(sextet);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            out += static_cast<char>((bits >> bitCount) & 0xFF);
        }
    }
    return out;
}

}  // namespace corvane::json
