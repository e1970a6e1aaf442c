/*
 * Text and number rules that keep no state: each function works from its arguments alone and
 * returns a new value. Version texts are cut into components and compared as numbers; paths, URLs
 * and restart parameters are scanned once from left to right or cut at a separator. Malformed
 * versions and unmatched quotes are reported by exceptions, while an unknown or unclosed
 * placeholder is simply left in the text.
 */
#include "services/update/UpdateRules.h"

#include "base/AsciiCase.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>

namespace corvane::services {

namespace {

// One comma anywhere makes the comma the only separator: "1,2.3" gives "1" and "2.3", and the
// second then fails as a number. A separator at the end gives an empty last component, which fails
// too. The parts are views into `text`, which must outlive them.
std::vector<std::string_view> VersionComponents(std::string_view text) {
    std::vector<std::string_view> parts;
    if (text.empty()) return parts;
    const char separator = text.find(',') != std::string_view::npos ? ',' : '.';
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

std::int32_t ComponentValue(std::string_view component) {
    std::int32_t value = 0;
    const char* first = component.data();
    const char* last = first + component.size();
    // std::from_chars takes a minus sign but no plus sign, so a leading "+" is skipped by hand.
    if (first != last && *first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    // The test of `end` refuses trailing characters, as in "3b"; `error` covers a component
    // without digits and a value outside 32 bits.
    if (component.empty() || error != std::errc() || end != last)
        throw TVersionError("'" + std::string(component) + "' is not a valid integer value");
    return value;
}

constexpr std::array<std::uint32_t, 256> Crc32Table() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        // The reflected form of the polynomial, so bits are taken from the low end and shifted
        // right.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

}  // namespace

// Components compare as numbers, so "1.9" is older than "1.10", while "1.0" and "1.0.0" are equal.
// The first difference decides and later components are not converted: "1.2.x" against "1.3.0"
// gives true without an exception.
bool IsVersionOlder(std::string_view current, std::string_view newer) {
    const auto currentParts = VersionComponents(current);
    const auto newerParts = VersionComponents(newer);
    const std::size_t count = std::max(currentParts.size(), newerParts.size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t a = i < currentParts.size() ? ComponentValue(currentParts[i]) : 0;
        const std::int32_t b = i < newerParts.size() ? ComponentValue(newerParts[i]) : 0;
        if (a != b) return a < b;
    }
    return false;
}

std::string VersionForLog(std::string_view version) {
    std::string text(version);
    for (char& c : text)
        if (c == ',') c = '.';
    return text;
}

std::int32_t UpdateChecksum(std::string_view bytes) {
    static constexpr auto table = Crc32Table();
    std::uint32_t value = 0xFFFFFFFFu;
    for (const char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        // The sum wraps modulo 2^32. Because of the addition the result differs from a standard
        // CRC-32, so a library routine cannot take its place without breaking the match with
        // published values.
        value += (value >> 8) ^ table[(b ^ value) & 0xFF];
    }
    // Values with the top bit set come out negative. Empty input gives 0, the complement of the
    // start value.
    return static_cast<std::int32_t>(~value);
}

std::string BackupPath(const std::string& itemPath) {
    const std::size_t slash = itemPath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string path = itemPath;
    // The search starts at the name, so a dot in a folder is passed over: "/opt/my.apps/tool"
    // gives "/opt/my.apps/tool_". With several dots the first counts: "a.tar.gz" gives
    // "a_.tar.gz".
    const std::size_t dot = path.find('.', nameStart);
    if (dot == std::string::npos) {
        path += '_';
    } else {
        path.insert(dot, 1, '_');
    }
    return path;
}

std::string LocalFileNameForUrl(std::string_view url) {
    for (const char separator : {'/', '\\', '?'}) {
        const std::size_t at = url.rfind(separator);
        if (at != std::string_view::npos) url.remove_prefix(at + 1);
    }
    return std::string(url);
}

std::string UrlForLog(std::string_view url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return std::string(url);
    const std::size_t hostStart = scheme + 3;
    const std::size_t hostEnd = std::min(url.find_first_of("/?#", hostStart), url.size());
    // The last "@" before the path ends the login, so a password that itself holds an "@" is
    // removed whole. An "@" in the path or query lies beyond `hostEnd` and stays.
    const std::size_t at = url.substr(0, hostEnd).rfind('@');
    if (at == std::string_view::npos || at < hostStart) return std::string(url);
    return std::string(url.substr(0, hostStart)) + std::string(url.substr(at + 1));
}

std::string ExpandPlaceholders(std::string_view text, const TPlaceholderFolders& folders) {
    std::string result;
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t open = text.find('{', position);
        const std::size_t close = open == std::string_view::npos ? open : text.find('}', open + 1);
        // Without a further complete pair of braces the rest is copied unchanged after the loop.
        if (close == std::string_view::npos) break;
        result.append(text.substr(position, open - position));
        const std::string_view name = text.substr(open + 1, close - open - 1);
        std::string folder;
        if (base::SameText(name, "APP")) folder = folders.App;
        else if (base::SameText(name, "TMP")) folder = folders.Tmp;
        else if (base::SameText(name, "DOC")) folder = folders.Doc;
        else if (base::SameText(name, "HOME")) folder = folders.Home;
        // A folder that is just "/" keeps its slash; cut to nothing, it would count as not set.
        if (folder.size() > 1 && folder.ends_with('/')) folder.pop_back();
        if (folder.empty()) {
            result.append(text.substr(open, close - open + 1));
        } else {
            result += folder;
        }
        // Scanning goes on after the closing brace, so braces inside an inserted folder are not
        // expanded again.
        position = close + 1;
    }
    result.append(text.substr(position));
    return result;
}

std::vector<std::string> SplitRestartParams(std::string_view params) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    for (std::size_t i = 0; i < params.size(); ++i) {
        const char c = params[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
            continue;
        }
        // Set before the quotes are looked at, so '' gives an empty argument. Quoted and plain
        // pieces that touch form one word: a'b c'd gives "ab cd".
        inWord = true;
        if (c == '\\') {
            if (++i < params.size()) word += params[i];
        } else if (c == '\'') {
            const std::size_t end = params.find('\'', i + 1);
            if (end == std::string_view::npos) throw std::invalid_argument("unmatched ' in restart parameters");
            word.append(params.substr(i + 1, end - i - 1));
            i = end;
        } else if (c == '"') {
            for (++i;; ++i) {
                if (i >= params.size()) throw std::invalid_argument("unmatched \" in restart parameters");
                if (params[i] == '"') break;
                // Before any other character the backslash is kept as text: "x\y" in double quotes
                // stays x\y.
                if (params[i] == '\\' && i + 1 < params.size() &&
                    std::string_view("\"\\$`").find(params[i + 1]) != std::string_view::npos) {
                    ++i;
                }
                word += params[i];
            }
        } else {
            word += c;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

// Other 2xx values, such as 206 for partial content, count as failures.
bool IsSuccessStatus(int status) { return status == 200 || status == 201 || status == 202 || status == 204; }

}  // namespace corvane::services
