#pragma once

#include <string>
#include <string_view>

namespace corvane::base {

// Replaces the file's content in one step: the bytes go to a new file beside
// it, reach the disk, and the new file is renamed over the old one, so a crash
// or a full disk never leaves a half-written file. An existing file keeps its
// permission bits. Throws std::runtime_error naming the file when any step
// fails; the old file is then untouched and no temporary file remains.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace corvane::base
