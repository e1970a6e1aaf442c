/*
 * Checks an archive before packing, so that a broken application is reported in one sentence and
 * not first at its start. CheckPackage goes from the manifest to the entries it names, and each
 * step relies on the one before.
 */
#include "PackageCheck.h"

#include "package/Manifest.h"

#include <stdexcept>

namespace corvane::pack {

namespace {

const std::string Manifest(package::ManifestEntryName);

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The named entry must be there; `key` is the manifest key that names it.
void RequireEntry(const package::TWebResourceArchive& archive, const std::string& dirName,
                  const std::string& key, const std::string& entryName) {
    // An empty name means that the manifest gives no usable value for the key, which deserves
    // another message than a missing entry.
    if (entryName.empty()) {
        throw std::runtime_error(Manifest + " in " + dirName + " has no " + Quoted(key) + ".");
    }
    if (!archive.Contains(entryName)) {
        throw std::runtime_error("Missing " + Quoted(entryName) + " in " + dirName + " (named by " +
                                 Quoted(key) + " in " + Manifest + ").");
    }
}

}  // namespace

void CheckPackage(const package::TWebResourceArchive& archive, const std::string& dirName) {
    const auto text = archive.Read(package::ManifestEntryName);
    if (!text) {
        throw std::runtime_error("Missing " + Quoted(Manifest) + " in " + dirName + ".");
    }
    // Parsed here first to get a message with the folder's name; ReadManifest then runs on a text
    // known to be an object.
    const auto root = package::ParseManifestText(*text);
    if (!root || !root->isObject()) {
        throw std::runtime_error(Manifest + " in " + dirName + " is not a JSON object.");
    }
    const package::TManifest manifest = package::ReadManifest(archive);

    RequireEntry(archive, dirName, "MainForm", manifest.MainForm);
    // The entry is known to exist by now, so a failure is reported as one of its content.
    try {
        package::ReadWindowSettings(archive, manifest.MainForm);
    } catch (const package::TStartupError&) {
        throw std::runtime_error(manifest.MainForm + " in " + dirName +
                                 " (named by \"MainForm\") is not a JSON object without a byte-order mark.");
    }
    RequireEntry(archive, dirName, "ProjectHTML", manifest.ProjectHTML);
}

}  // namespace corvane::pack
