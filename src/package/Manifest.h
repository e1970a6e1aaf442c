#pragma once

#include "json/Value.h"
#include "package/ResourceEntries.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace corvane::package {

// The archive entry that holds the manifest.
inline constexpr std::string_view ManifestEntryName = "Zyl.Web.Corvane.Resource.json";

// A start-up failure; what() is the text reported to the user.
class TStartupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;

    // "Resource " + entryName + " not found."
    static TStartupError ResourceNotFound(std::string_view entryName);
};

// The manifest values. Missing or unreadable string keys are empty and the
// flag is false.
struct TManifest {
    std::string MainForm;
    std::string DebugMode;
    std::string ProjectHTML;
    std::string AppLanguage;
    bool IsTypescriptOrJavascript = false;
    std::string PackagerVersion;
    // The application's own version, and the Base64 Ed25519 key its updates
    // are signed with; both optional.
    std::string Version;
    std::string UpdatePublicKey;
    // Draw pages in software, for graphics drivers that leave them blank.
    bool SafeGraphics = false;

    // Only the exact text "enabled" turns debug mode on.
    bool IsDebugMode() const;

    friend bool operator==(const TManifest&, const TManifest&) = default;
};

// Parses a manifest text: UTF-8 with an optional byte-order mark. Nothing when
// the text is not JSON.
std::optional<json::Value> ParseManifestText(std::string_view bytes);

// Reads the manifest entry. Throws TStartupError when the entry is missing or
// damaged; a manifest that is not JSON gives empty values instead.
TManifest ReadManifest(const IResourceEntries& entries);

// Reads a window-settings entry as a JSON object. Throws TStartupError naming
// the entry when it is missing, damaged, not JSON or not an object.
json::Value ReadWindowSettings(const IResourceEntries& entries, const std::string& entryName);

}  // namespace corvane::package
