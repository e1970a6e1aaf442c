/*
 * Resolves slash-separated entry names to files under one root folder. Read and Contains share
 * Locate, which walks the name part by part through FindChild, resolves links in the result and
 * accepts only a regular file below FRoot. Nothing is cached, so each call looks at the disk
 * again.
 */
#include "package/ResourceFolder.h"

#include "base/AsciiCase.h"
#include "base/FileIo.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

namespace corvane::package {

namespace fs = std::filesystem;

namespace {

// The entry of `folder` named `part`: that very name when it exists, else the
// first in byte order of the names equal to it but for ASCII case.
std::optional<fs::path> FindChild(const fs::path& folder, const std::string& part) {
    std::error_code error;
    fs::path exact = folder / part;
    if (fs::exists(fs::symlink_status(exact, error))) return exact;
    std::optional<fs::path> found;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path& candidate = it->path();
        // Directory order is unspecified, so keeping the smallest match makes the choice
        // repeatable: for LOGO.PNG, Logo.png beats logo.png.
        if (base::SameText(candidate.filename().native(), part) && (!found || candidate < *found)) found = candidate;
    }
    return found;
}

// Compares whole path components, so /srv/app2 is not inside /srv/app; the root itself does not
// count as inside either.
bool IsInside(const fs::path& path, const fs::path& root) {
    const auto [rootEnd, pathRest] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return rootEnd == root.end() && pathRest != path.end();
}

}  // namespace

TResourceFolder::TResourceFolder(const fs::path& folder) {
    std::error_code error;
    // IsInside compares canonical paths, so the root must be canonical too.
    FRoot = fs::canonical(folder, error);
    if (error || !fs::is_directory(FRoot)) throw std::runtime_error(folder.string() + " is not a folder.");
}

std::optional<fs::path> TResourceFolder::Locate(std::string_view name) const {
    if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
    fs::path current = FRoot;
    // The bound is <= so that a trailing slash yields a last empty part: "a/" gives "a", then ""
    // at start 2, and is refused.
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string part(name.substr(start, end - start));
        if (part.empty() || part == "." || part == "..") return std::nullopt;
        auto child = FindChild(current, part);
        if (!child) return std::nullopt;
        current = std::move(*child);
        start = end + 1;
    }
    // Links are followed only as far as they stay inside the folder.
    std::error_code error;
    fs::path real = fs::canonical(current, error);
    if (error || !IsInside(real, FRoot) || !fs::is_regular_file(real, error)) return std::nullopt;
    return real;
}

std::optional<std::string> TResourceFolder::Read(std::string_view name) const {
    const auto path = Locate(name);
    if (!path) return std::nullopt;
    try {
        return base::ReadWholeFile(path->string());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Does not open the file, so true does not promise that Read succeeds.
bool TResourceFolder::Contains(std::string_view name) const { return Locate(name).has_value(); }

}  // namespace corvane::package
