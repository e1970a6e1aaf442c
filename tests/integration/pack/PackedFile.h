#pragma once

#include <optional>
#include <string>
#include <vector>

namespace corvane::pack::test {

// A packaged file taken apart without the host's reader: the last
// "ZYL_CORVANEWEBRES" marker (UTF-16LE), a signed 64-bit little-endian
// length, the ZIP archive.
struct TPackedFile {
    std::string Host;     // everything before the marker
    std::string Archive;  // the archive bytes
    std::string Trailer;  // anything after the archive

    struct TEntry {
        std::string Name;
        std::string Content;
        bool Deflated = false;
    };
    // Every entry in archive order; nothing when the archive cannot be read.
    std::optional<std::vector<TEntry>> Entries() const;
};

std::optional<TPackedFile> SplitPackedFile(const std::string& bytes);

std::string ReadWholeFile(const std::string& path);

}  // namespace corvane::pack::test
