#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane::json {

// Byte buffers are carried in std::string (any byte values).

// One line, no breaks: the transport text of messages.
std::string EncodeBase64Line(std::string_view bytes);

// Byte payloads: CR LF after every 76 output characters, also after the last
// group when the input length is a multiple of 57. Another lineBreak writes
// the break as a JSON string holds it ("\\u000d\\u000a"); prefix and suffix go
// into the same buffer, so a whole JSON text of a large file takes one.
std::string EncodeBase64Lines(std::string_view bytes, std::string_view lineBreak = "\r\n",
                              std::string_view prefix = {}, std::string_view suffix = {});

// The same lines written into memory the caller sized with
// Base64LinesSize, so that a long input can be encoded a piece at a time as
// it is read: every piece but the last must hold whole lines (a multiple of
// Base64LineBytes). Returns the end of the text.
constexpr std::size_t Base64LineBytes = 57;
constexpr std::size_t Base64LinesSize(std::size_t bytes, std::size_t lineBreakSize) {
    return (bytes + 2) / 3 * 4 + bytes / Base64LineBytes * lineBreakSize;
}
char* EncodeBase64LinesInto(std::string_view bytes, std::string_view lineBreak, char* out);

// Lenient: every character outside the alphabet (breaks, spaces, "=") is
// skipped, bits of an incomplete last group are dropped. Never fails.
std::string DecodeBase64(std::string_view text);

// One line of Base64 written as the bytes come, in pieces of any size, into
// memory the caller sized with EncodedSize; large texts need no buffer of
// their own before encoding.
class TBase64LineWriter {
public:
    static constexpr std::size_t EncodedSize(std::size_t bytes) { return (bytes + 2) / 3 * 4; }

    explicit TBase64LineWriter(char* out) : FOut(out) {}
    void Append(std::string_view bytes);
    void Append(char byte) { Append(std::string_view(&byte, 1)); }
    // Writes the last, padded group; returns the end of the text.
    char* Finish();

private:
    char* FOut;
    unsigned char FCarry[3] = {};
    std::size_t FCarried = 0;
};

}  // namespace corvane::json
