#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane::services {

// An in-memory copy of one INI file. Opening reads the file if it exists; the
// copy is written back whole by UpdateFile once something was written to it.
//
// The dialect: lines are stripped of blanks at both ends; empty lines, lines
// beginning with ";" and lines before the first section are skipped; "[name]"
// opens a section, and a second block of a name already seen is skipped; any
// other line is a key, split at its first "=" (a line without one is a key
// without value). Section and key names compare without regard to letter case
// under the user's locale.
class TIniFile {
public:
    enum class TEncoding { Utf8, Utf16LittleEndian, Utf16BigEndian };

    // Throws std::runtime_error when the file exists but cannot be read.
    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return FFileName; }
    TEncoding Encoding() const { return FEncoding; }
    // True once a write, or a deletion that removed something, is not yet on disk.
    bool Modified() const { return FModified; }

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    // The stored text, or `defaultValue` when the key is missing.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    // Replaces the key in place, or appends it (and its section) when missing.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    // Whether the key was there.
    bool DeleteKey(std::string_view section, std::string_view key);
    // Whether the section was there.
    bool EraseSection(std::string_view section);

    // Key names of a section, section names, and "key=value" lines, in file order.
    std::vector<std::string> ReadSection(std::string_view section) const;
    std::vector<std::string> ReadSections() const;
    std::vector<std::string> ReadSectionValues(std::string_view section) const;
    // Names of the sections below `section` ("parent\child"), relative to it:
    // the first level only, or every level when `recurse`. Levels that only
    // appear inside deeper names count too. An empty `section` stands for the
    // top of the tree.
    std::vector<std::string> ReadSubSections(std::string_view section, bool recurse) const;

    // The bytes the file is written back as: the byte-order mark of its
    // encoding, then each section's line, its key lines and an empty line, every
    // line ended by a line feed.
    std::string Serialize() const;

    // Writes the file back if it was modified, replacing it in one step. Throws
    // std::runtime_error when that fails; the file on disk then stays as it was
    // and the copy stays modified.
    void UpdateFile();

private:
    struct TKey {
        std::string Name;
        std::string Value;
    };
    struct TSection {
        std::string Name;
        std::vector<TKey> Keys;
    };

    void Parse(std::string_view text);
    const TSection* FindSection(std::string_view name) const;
    TSection* FindSection(std::string_view name);

    std::string FFileName;
    TEncoding FEncoding = TEncoding::Utf8;
    std::vector<TSection> FSections;
    bool FModified = false;
};

}  // namespace corvane::services
