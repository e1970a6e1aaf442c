#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace corvane::base {

// Creates a new, empty file beside `target` under a hidden name no other file
// has, with the usual permission bits (0666 less the umask), and names it in
// `siblingName`; the descriptor is open for writing, or -1 with errno set.
int CreateSiblingFile(const std::filesystem::path& target, std::string& siblingName);

// Replaces the file's content in one step: the bytes go to a new file beside
// it, reach the disk, and the new file is renamed over the old one, so a crash
// or a full disk never leaves a half-written file. An existing file keeps its
// permission bits. Throws std::runtime_error naming the file when any step
// fails; the old file is then untouched and no temporary file remains. Files
// that writers of this name, killed before they finished, left beside it go
// once a write succeeds.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace corvane::base
