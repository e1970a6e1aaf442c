/*
 * Turns entries of an IResourceEntries source into start-up settings. ReadManifest fetches the
 * manifest bytes, has ParseManifestText strip a leading mark and parse them, then copies the known
 * keys into a TManifest. ReadWindowSettings is stricter: an entry it cannot turn into a JSON
 * object ends in a TStartupError.
 */
#include "package/Manifest.h"

#include "json/Parser.h"
#include "json/PayloadGetters.h"

namespace corvane::package {

namespace {

constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

TStartupError TStartupError::ResourceNotFound(std::string_view entryName) {
    return TStartupError("Resource " + std::string(entryName) + " not found.");
}

bool TManifest::IsDebugMode() const {
    return DebugMode == "enabled";
}

std::optional<json::Value> ParseManifestText(std::string_view bytes) {
    // At most one mark goes: the bytes EF BB BF 7B 7D become the two-byte text {}, while unmarked
    // text is parsed whole.
    if (bytes.starts_with(Utf8ByteOrderMark)) {
        bytes.remove_prefix(Utf8ByteOrderMark.size());
    }
    return json::Parse(bytes);
}

TManifest ReadManifest(const IResourceEntries& entries) {
    const auto bytes = entries.Read(ManifestEntryName);
    if (!bytes) {
        throw TStartupError::ResourceNotFound(ManifestEntryName);
    }
    // Text that is not JSON leaves the root absent, so every getter finds nothing.
    const auto root = ParseManifestText(*bytes);
    // Points into root, so root must stay alive until the last getter has run.
    const json::Value* searched = root ? &*root : nullptr;

    TManifest manifest;
    json::GetText(searched, "MainForm", manifest.MainForm);
    json::GetText(searched, "DebugMode", manifest.DebugMode);
    json::GetText(searched, "ProjectHTML", manifest.ProjectHTML);
    json::GetText(searched, "AppLanguage", manifest.AppLanguage);
    json::GetBoolean(searched, "IsTypescriptOrJavascript", manifest.IsTypescriptOrJavascript);
    json::GetText(searched, "PackagerVersion", manifest.PackagerVersion);
    json::GetText(searched, "Version", manifest.Version);
    json::GetText(searched, "UpdatePublicKey", manifest.UpdatePublicKey);
    json::GetBoolean(searched, "SafeGraphics", manifest.SafeGraphics);
    return manifest;
}

json::Value ReadWindowSettings(const IResourceEntries& entries, const std::string& entryName) {
    // Settings files are parsed as they are; unlike the manifest, no
    // byte-order mark is skipped.
    const auto bytes = entries.Read(entryName);
    auto settings = bytes ? json::Parse(*bytes) : std::nullopt;
    // A missing entry and one holding, say, [1] both end here, so the message reads "not found" in
    // either case.
    if (!settings || !settings->isObject()) {
        throw TStartupError::ResourceNotFound(entryName);
    }
    return std::move(*settings);
}

}  // namespace corvane::package
