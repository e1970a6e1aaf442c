/*
 * Keeps an INI file in memory as an ordered list of sections with ordered keys and writes it back
 * as a whole. The constructor loads and parses the file, reads and edits work on the list alone,
 * and UpdateFile saves it only after an edit. Comments and blank lines are not kept, so a save
 * drops them. Names are looked up with SameLocaleText and the first match counts. A UTF-16
 * encoding found at load is used again on saving.
 */
#include "services/ini/IniFile.h"

#include "base/AsciiCase.h"
#include "base/AtomicFile.h"
#include "base/FileIo.h"
#include "base/Unicode.h"
#include "services/files/FileText.h"
#include "services/ini/LocaleForms.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace corvane::services {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view StripStart(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    return text;
}

std::string_view StripEnd(std::string_view text) {
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view Strip(std::string_view text) { return StripEnd(StripStart(text)); }

// The next line and what follows its break (line feed, carriage return, or both).
std::string_view TakeLine(std::string_view& text) {
    // The line is a view into the caller's text, so that text must outlive it. On a last line
    // without a break, substr takes all that is left.
    const std::size_t end = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, end);
    if (end == std::string_view::npos) {
        text = {};
    } else {
        // A carriage return with a line feed behind it is one break. In the opposite order they
        // count as two, and the empty line between them is skipped by Parse.
        text.remove_prefix(end + (text.substr(end, 2) == "\r\n" ? 2 : 1));
    }
    return line;
}

// Finds the first item whose name matches, or the end. Items is deduced so that const and mutable
// lists both work, and std::invoke lets nameOf be a member pointer or, for plain strings,
// std::identity.
template <typename Items, typename Name>
auto FindByName(Items& items, std::string_view name, Name nameOf) {
    return std::ranges::find_if(items,
                                [&](const auto& item) { return SameLocaleText(std::invoke(nameOf, item), name); });
}

}  // namespace

TIniFile::TIniFile(std::string fileName) : FFileName(std::move(fileName)) {
    // A missing file is no error: the object simply starts without sections.
    if (!base::IsExistingFile(FFileName)) return;
    const std::string bytes = base::ReadWholeFile(FFileName);
    // The encoding is taken from the raw bytes, as the decoded text no longer has the mark.
    if (bytes.starts_with(kUtf16LittleEndianMark)) FEncoding = TEncoding::Utf16LittleEndian;
    if (bytes.starts_with(kUtf16BigEndianMark)) FEncoding = TEncoding::Utf16BigEndian;
    Parse(DecodeFileText(bytes));
}

void TIniFile::Parse(std::string_view text) {
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    // An index and not a pointer, because adding a section may move the others. While it is kNone,
    // before the first header or inside a repeated section, key lines are dropped.
    std::size_t current = kNone;
    while (!text.empty()) {
        const std::string_view line = Strip(TakeLine(text));
        if (line.empty() || line.front() == ';') continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            // Blanks inside the brackets do not belong to the name: "[ Main ]" is the section
            // "Main".
            const std::string_view name = Strip(line.substr(1, line.size() - 2));
            // A second block of the same section is skipped whole.
            current = kNone;
            if (!FindSection(name)) {
                FSections.push_back({std::string(name), {}});
                current = FSections.size() - 1;
            }
            continue;
        }
        if (current == kNone) continue;
        // Only the first equals sign separates: "url = a=b" gives the key "url" with the value
        // "a=b". A line without one is a key with an empty value. The line's outer blanks are
        // already gone, so only those around the sign are left to strip.
        const std::size_t equals = line.find('=');
        const std::string_view name = equals == std::string_view::npos ? line : StripEnd(line.substr(0, equals));
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : StripStart(line.substr(equals + 1));
        // A key repeated within a section is kept and written back, but lookups stop at the first
        // one.
        FSections[current].Keys.push_back({std::string(name), std::string(value)});
    }
}

// The pointer holds only until a section is added or erased, as either may move the list's items.
const TIniFile::TSection* TIniFile::FindSection(std::string_view name) const {
    const auto found = FindByName(FSections, name, &TSection::Name);
    return found == FSections.end() ? nullptr : &*found;
}

TIniFile::TSection* TIniFile::FindSection(std::string_view name) {
    // Casting const away is valid, as this overload runs only on an object that is not const.
    return const_cast<TSection*>(std::as_const(*this).FindSection(name));
}

bool TIniFile::SectionExists(std::string_view section) const { return FindSection(section) != nullptr; }

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
    const TSection* found = FindSection(section);
    return found && FindByName(found->Keys, key, &TKey::Name) != found->Keys.end();
}

// The default stands in for a missing section or key only; a key stored with an empty value gives
// empty text.
std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const {
    if (const TSection* found = FindSection(section)) {
        const auto value = FindByName(found->Keys, key, &TKey::Name);
        if (value != found->Keys.end()) return value->Value;
    }
    return std::string(defaultValue);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    TSection* found = FindSection(section);
    // A new section goes to the end of the list, and so to the end of the saved file.
    if (!found) found = &FSections.emplace_back(TSection{std::string(section), {}});
    const auto existing = FindByName(found->Keys, key, &TKey::Name);
    if (existing != found->Keys.end()) {
        existing->Value = value;
    } else {
        found->Keys.push_back({std::string(key), std::string(value)});
    }
    // Set even when the value is the same as before, so that too leads to a save.
    FModified = true;
}

bool TIniFile::DeleteKey(std::string_view section, std::string_view key) {
    TSection* found = FindSection(section);
    if (!found) return false;
    const auto existing = FindByName(found->Keys, key, &TKey::Name);
    if (existing == found->Keys.end()) return false;
    found->Keys.erase(existing);
    FModified = true;
    return true;
}

bool TIniFile::EraseSection(std::string_view section) {
    // Searches the list directly, as erase needs an iterator and FindSection gives a pointer.
    const auto found = FindByName(FSections, section, &TSection::Name);
    if (found == FSections.end()) return false;
    FSections.erase(found);
    FModified = true;
    return true;
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
    std::vector<std::string> names;
    if (const TSection* found = FindSection(section)) {
        for (const TKey& key : found->Keys) names.push_back(key.Name);
    }
    return names;
}

std::vector<std::string> TIniFile::ReadSections() const {
    std::vector<std::string> names;
    for (const TSection& section : FSections) names.push_back(section.Name);
    return names;
}

// Lines have no blanks around the sign, whatever the file had; a key that was read without a sign
// comes out as "name=".
std::vector<std::string> TIniFile::ReadSectionValues(std::string_view section) const {
    std::vector<std::string> lines;
    if (const TSection* found = FindSection(section)) {
        for (const TKey& key : found->Keys) lines.push_back(key.Name + "=" + key.Value);
    }
    return lines;
}

// Lists names relative to `section`, each once; an empty `section` starts from the top. With
// sections "App\View" and "App\View\Colors", asking for "App" gives "View", and with `recurse`
// also "View\Colors". "View" would be listed even if only the deeper section existed.
std::vector<std::string> TIniFile::ReadSubSections(std::string_view section, bool recurse) const {
    std::vector<std::string> names;
    for (const TSection& candidate : FSections) {
        std::string_view rest = candidate.Name;
        // The length test must come first: it makes the index behind it valid and rules out a name
        // with nothing after the backslash.
        if (!section.empty()) {
            // "ab" is no child of "a": the parent's name must end at a backslash.
            if (rest.size() <= section.size() + 1 || rest[section.size()] != '\\' ||
                !base::SameText(rest.substr(0, section.size()), section))
                continue;
            rest.remove_prefix(section.size() + 1);
        }
        // "b\c" below the parent holds the levels "b" and "b\c".
        for (std::size_t end = rest.find('\\');; end = rest.find('\\', end + 1)) {
            // At the last level `end` is npos and substr takes the whole rest. The tests below
            // pass over the empty level before a leading backslash and, where backslashes are
            // doubled, the level that would end in one.
            const std::string_view level = rest.substr(0, end);
            if (!level.empty() && level.back() != '\\' && FindByName(names, level, std::identity()) == names.end())
                names.emplace_back(level);
            // Leaving here at npos also keeps the loop's step from searching on from npos + 1.
            if (end == std::string_view::npos || !recurse) break;
        }
    }
    return names;
}

// Builds the whole text as UTF-8 and converts it once at the end. Breaks are written as single
// line feeds, whatever the loaded file used, and a blank line closes each section.
std::string TIniFile::Serialize() const {
    std::string text;
    for (const TSection& section : FSections) {
        text += "[" + section.Name + "]\n";
        for (const TKey& key : section.Keys) text += key.Name + "=" + key.Value + "\n";
        text += "\n";
    }
    switch (FEncoding) {
        case TEncoding::Utf16LittleEndian: return std::string(kUtf16LittleEndianMark) + base::Utf8ToUtf16(text, false);
        case TEncoding::Utf16BigEndian: return std::string(kUtf16BigEndianMark) + base::Utf8ToUtf16(text, true);
        case TEncoding::Utf8: break;
    }
    // UTF-8 output begins with the mark whether or not the loaded text had one.
    return std::string(kUtf8Mark) + text;
}

void TIniFile::UpdateFile() {
    if (!FModified) return;
    base::WriteFileAtomically(FFileName, Serialize());
    // Cleared only after the write, so that if it throws, the edits still count as unsaved and the
    // next call tries again.
    FModified = false;
}

}  // namespace corvane::services
