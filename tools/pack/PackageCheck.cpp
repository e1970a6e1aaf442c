#include "PackageCheck.h"

#include "shell/Manifest.h"

#include <stdexcept>

namespace corvane::pack {

namespace {

const std::string Manifest(shell::ManifestEntryName);

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The named entry must be there; `key` is the manifest key that names it.
void RequireEntry(const shell::TWebResourceArchive& archive, const std::string& dirName,
                  const std::string& key, const std::string& entryName) {
    if (entryName.empty()) {
        throw std::runtime_error(Manifest + " in " + dirName + " has no " + Quoted(key) + ".");
    }
    if (!archive.Contains(entryName)) {
        throw std::runtime_error("Missing " + Quoted(entryName) + " in " + dirName + " (named by " +
                                 Quoted(key) + " in " + Manifest + ").");
    }
}

}  // namespace

void CheckPackage(const shell::TWebResourceArchive& archive, const std::string& dirName) {
    const auto text = archive.Read(shell::ManifestEntryName);
    if (!text) {
        throw std::runtime_error("Missing " + Quoted(Manifest) + " in " + dirName + ".");
    }
    const auto root = shell::ParseManifestText(*text);
    if (!root || !root->isObject()) {
        throw std::runtime_error(Manifest + " in " + dirName + " is not a JSON object.");
    }
    const shell::TManifest manifest = shell::ReadManifest(archive);

    RequireEntry(archive, dirName, "MainForm", manifest.MainForm);
    try {
        shell::ReadWindowSettings(archive, manifest.MainForm);
    } catch (const shell::TStartupError&) {
        throw std::runtime_error(manifest.MainForm + " in " + dirName +
                                 " (named by \"MainForm\") is not a JSON object without a byte-order mark.");
    }
    RequireEntry(archive, dirName, "ProjectHTML", manifest.ProjectHTML);
}

}  // namespace corvane::pack
