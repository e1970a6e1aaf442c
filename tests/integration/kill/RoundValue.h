#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane::test {

inline constexpr const char* kIniFileName = "settings.ini";
inline constexpr const char* kRegistryKeyName = "Stress";

// The value written in `round`: its number, then 64 KB of one letter, so a
// write takes long enough to be killed in, and bytes of two rounds differ.
inline std::string RoundValue(unsigned long round) {
    return "r" + std::to_string(round) + "-" + std::string(64 * 1024, static_cast<char>('a' + round % 26));
}

// The whole file as the writer leaves it after `round`, for a file whose
// only section is `section`.
inline std::string RoundFile(std::string_view section, unsigned long round) {
    return "\xEF\xBB\xBF[" + std::string(section) + "]\nRound=" + RoundValue(round) + "\n\n";
}

// The round whose whole file `bytes` is; nothing for any other bytes.
inline std::optional<unsigned long> WholeRound(std::string_view section, const std::string& bytes) {
    const std::string marker = "Round=r";
    const std::size_t at = bytes.find(marker);
    if (at == std::string::npos) return std::nullopt;
    unsigned long round = 0;
    try {
        round = std::stoul(bytes.substr(at + marker.size(), 20));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (bytes != RoundFile(section, round)) return std::nullopt;
    return round;
}

}  // namespace corvane::test
