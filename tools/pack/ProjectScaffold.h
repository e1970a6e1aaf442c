#pragma once

#include <filesystem>
#include <string>

namespace corvane::pack {

// The folder that holds the page library (corvane.js, corvane.d.ts): the
// installed one beside the tool, else the source tree's the tool was built from.
std::filesystem::path PageLibraryDir();

// Writes a new script application into `dir` that runs at once: its manifest,
// the main window's settings, a greeting page with its script, the page
// library with its types, an editor configuration that type-checks the page's
// scripts, and a short README. `name` is the application's name; empty takes
// the folder's. Creates `dir` when missing and refuses one that is not empty
// unless `force`, which replaces only the files written here. Throws
// std::runtime_error with one sentence naming what is wrong.
void ScaffoldProject(const std::filesystem::path& dir, std::string name, bool force,
                     const std::filesystem::path& pageLibraryDir);

}  // namespace corvane::pack
