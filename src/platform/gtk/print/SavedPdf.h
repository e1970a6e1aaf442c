#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace corvane::platform::gtk {

// "<caption> YYYY-MM-DD HH.MM.SS.pdf" for the local time `when`; a slash in
// the caption becomes "-", so the name stays in its folder.
std::string SavedPdfName(const std::string& caption, std::time_t when);

// Writes `bytes` into `folder` under `name`, or, when that exists, under the
// first free "<stem> (2).pdf", "<stem> (3).pdf", ... Never replaces a file;
// the file appears whole. Returns its path; throws std::runtime_error naming
// the folder when it cannot be written.
std::string SaveNewFile(const std::string& folder, const std::string& name, std::string_view bytes);

}  // namespace corvane::platform::gtk
