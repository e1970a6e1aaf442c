#pragma once

#include <algorithm>
#include <string>
#include <string_view>

// Letter case of ASCII only: protocol names, file extensions and headers never
// depend on the user's locale. Pure and safe from any thread.
namespace corvane::base {

constexpr char ToAsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

inline std::string ToAsciiLower(std::string_view text) {
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(), [](char c) { return ToAsciiLower(c); });
    return lower;
}

// Equal when they differ at most in the case of ASCII letters.
inline bool SameText(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, {}, [](char c) { return ToAsciiLower(c); }, [](char c) { return ToAsciiLower(c); });
}

}  // namespace corvane::base
