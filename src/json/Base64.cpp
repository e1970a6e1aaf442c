/*
 * Converts bytes to Base64, on one line or in broken lines, and back. The encoders share
 * EncodeGroups and EncodeTail, which write through a bare pointer and return where the next write
 * goes. Nothing checks bounds on the way, so the output must be sized beforehand with the matching
 * size function.
 */
#include "json/Base64.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace corvane::json {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
    std::array<std::int8_t, 256> table{};
    // Zero is the valid value of 'A', so characters outside the alphabet need a negative mark.
    table.fill(-1);
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr auto kDecodeTable = MakeDecodeTable();

// Whole groups of three bytes; returns the end of the written text.
char* EncodeGroups(const unsigned char* in, std::size_t groups, char* out) {
    for (const unsigned char* end = in + groups * 3; in != end; in += 3) {
        // For "Man" the chunk is 0x4D616E; its top six bits are 19, giving 'T', and the whole
        // group gives "TWFu".
        const std::uint32_t chunk = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
        *out++ = kAlphabet[chunk >> 18];
        *out++ = kAlphabet[(chunk >> 12) & 0x3F];
        *out++ = kAlphabet[(chunk >> 6) & 0x3F];
        *out++ = kAlphabet[chunk & 0x3F];
    }
    return out;
}

// The last one or two bytes, padded; returns the end of the written text.
char* EncodeTail(const unsigned char* in, std::size_t count, char* out) {
    // One byte gives two characters and "==", as "M" gives "TQ=="; two bytes give three and "=".
    if (count == 0) return out;
    const std::uint32_t chunk = (std::uint32_t{in[0]} << 16) | (count == 2 ? std::uint32_t{in[1]} << 8 : 0u);
    *out++ = kAlphabet[chunk >> 18];
    *out++ = kAlphabet[(chunk >> 12) & 0x3F];
    *out++ = count == 2 ? kAlphabet[(chunk >> 6) & 0x3F] : '=';
    *out++ = '=';
    return out;
}

const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

}  // namespace

void TBase64LineWriter::Append(std::string_view bytes) {
    const unsigned char* in = Bytes(bytes);
    std::size_t size = bytes.size();
    // Bytes left by the last call come first: after "M", appending "an" completes the group "Man".
    if (FCarried > 0) {
        while (FCarried < 3 && size > 0) {
            FCarry[FCarried++] = *in++;
            --size;
        }
        // The input ran out before the group was full; going on would overwrite the carried bytes.
        if (FCarried < 3) return;
        FOut = EncodeGroups(FCarry, 1, FOut);
        FCarried = 0;
    }
    FOut = EncodeGroups(in, size / 3, FOut);
    FCarried = size % 3;
    // The zero to two leftover bytes are copied, since the caller's buffer need not outlive this
    // call.
    std::copy_n(in + size - FCarried, FCarried, FCarry);
}

char* TBase64LineWriter::Finish() {
    FOut = EncodeTail(FCarry, FCarried, FOut);
    // Lets a second Finish add nothing.
    FCarried = 0;
    return FOut;
}

std::string EncodeBase64Line(std::string_view bytes) {
    std::string out(TBase64LineWriter::EncodedSize(bytes.size()), '\0');
    TBase64LineWriter writer(out.data());
    writer.Append(bytes);
    writer.Finish();
    return out;
}

// Only full groups count towards a line, so a padded last group never ends
// with a break.
char* EncodeBase64LinesInto(std::string_view bytes, std::string_view lineBreak, char* out) {
    // With a two-character break, 60 bytes give 76 characters, the break and 4 more: 82, as
    // Base64LinesSize computes.
    const std::size_t lines = bytes.size() / Base64LineBytes;
    const unsigned char* in = Bytes(bytes);
    for (std::size_t line = 0; line < lines; ++line, in += Base64LineBytes) {
        out = EncodeGroups(in, Base64LineBytes / 3, out);
        out = std::copy(lineBreak.begin(), lineBreak.end(), out);
    }
    const std::size_t rest = bytes.size() - lines * Base64LineBytes;
    out = EncodeGroups(in, rest / 3, out);
    return EncodeTail(in + rest / 3 * 3, rest % 3, out);
}

std::string EncodeBase64Lines(std::string_view bytes, std::string_view lineBreak, std::string_view prefix,
                              std::string_view suffix) {
    std::string out(prefix.size() + Base64LinesSize(bytes.size(), lineBreak.size()) + suffix.size(), '\0');
    char* at = std::copy(prefix.begin(), prefix.end(), out.data());
    at = EncodeBase64LinesInto(bytes, lineBreak, at);
    std::copy(suffix.begin(), suffix.end(), at);
    return out;
}

std::string DecodeBase64(std::string_view text) {
    // An upper bound, cut to size at the end: 7 characters reserve 6 bytes and yield at most 5.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    char* at = out.data();
    const unsigned char* in = Bytes(text);
    const unsigned char* const end = in + text.size();
    std::uint32_t bits = 0;
    int bitCount = 0;
    while (in != end) {
        // Four characters of the alphabet in a row, the usual case, at once.
        if (bitCount == 0 && end - in >= 4) {
            const int a = kDecodeTable[in[0]], b = kDecodeTable[in[1]];
            const int c = kDecodeTable[in[2]], d = kDecodeTable[in[3]];
            // A single -1 makes the combined value negative, so one test covers all four
            // characters.
            if ((a | b | c | d) >= 0) {
                const std::uint32_t chunk = (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) |
                                            (std::uint32_t(c) << 6) | std::uint32_t(d);
                *at++ = static_cast<char>(chunk >> 16);
                *at++ = static_cast<char>((chunk >> 8) & 0xFF);
                *at++ = static_cast<char>(chunk & 0xFF);
                in += 4;
                continue;
            }
        }
        // One character at a time: in "TWE=" the first three yield "Ma", "=" is skipped and the
        // two bits left over are dropped.
        const int sextet = kDecodeTable[*in++];
        if (sextet < 0)
            continue;
        bits = (bits << 6) | static_cast<std::uint32_t>(sextet);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            *at++ = static_cast<char>((bits >> bitCount) & 0xFF);
        }
        // A whole group leaves no bits: the fast path can take over again.
        if (bitCount == 0)
            bits = 0;
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
    return out;
}

}  // namespace corvane::json
