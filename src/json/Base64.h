#pragma once

#include <string>
#include <string_view>

namespace corvane::json {

// Byte buffers are carried in std::string (any byte values).

// One line, no breaks: the transport text of messages.
std::string EncodeBase64Line(std::string_view bytes);

// Byte payloads: CR LF after every 76 output characters, also after the last
// group when the input length is a multiple of 57.
std::string EncodeBase64Lines(std::string_view bytes);

// Lenient: every character outside the alphabet (breaks, spaces, "=") is
// skipped, bits of an incomplete last group are dropped. Never fails.
std::string DecodeBase64(std::string_view text);

}  // namespace corvane::json
