/*
 * Turns registry key paths into INI file names and holds the key handles of one connector. Records
 * are added by an open and found by GUID; their files are written back on close, on removal or in
 * the destructor. Find returns a pointer into the vector, which Add and Remove can invalidate.
 */
#include "services/registry/RegistryStore.h"

#include "base/AsciiCase.h"
#include "base/Paths.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace corvane::services {

std::optional<std::string> RegistryKeyName(std::string_view keyPath) {
    if (keyPath.ends_with('\\')) keyPath.remove_suffix(1);
    std::string name;
    bool quoted = false;
    for (std::size_t i = 0; i < keyPath.size(); ++i) {
        const char c = keyPath[i];
        // Inside quotes a doubled quote stands for one: "a""b" gives a"b.
        if (c == '"' && quoted && i + 1 < keyPath.size() && keyPath[i + 1] == '"') {
            name += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == '\\' && !quoted) {
            name.clear();
        } else {
            name += c;
        }
    }
    if (base::NormalizePath(name).find('/') != std::string::npos || name == "." || name == "..") return std::nullopt;
    return name;
}

std::string RegistryKeyFile(const std::string& keyName) { return keyName + ".ini"; }

TCorvaneRegistries::~TCorvaneRegistries() {
    for (TCorvaneRegistryRec& record : FRegistries) {
        if (!record.Registry) continue;
        // The window is going away and no page is left to hear of it; the file
        // on disk stays as it was.
        try {
            // An exception leaving a destructor would end the process, and catching it per record
            // lets the remaining keys still be saved.
            record.Registry->UpdateFile();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "corvane: registry key \"%s\" not saved: %s\n", record.Section.c_str(), error.what());
        }
    }
}

TCorvaneRegistryRec* TCorvaneRegistries::Find(std::string_view guid) {
    const auto found = std::ranges::find_if(
        FRegistries, [&](const TCorvaneRegistryRec& record) { return base::SameText(record.GUID, guid); });
    return found == FRegistries.end() ? nullptr : &*found;
}

void TCorvaneRegistries::Add(TCorvaneRegistryRec record) { FRegistries.push_back(std::move(record)); }

void TCorvaneRegistries::CloseKey(TCorvaneRegistryRec& record) {
    if (!record.Registry) return;
    record.Registry->UpdateFile();
    record.Registry.reset();
}

void TCorvaneRegistries::Remove(TCorvaneRegistryRec& record) {
    CloseKey(record);
    // Compared by address, so the argument must be a reference into this list, as Find gives. It
    // dangles afterwards.
    std::erase_if(FRegistries, [&](const TCorvaneRegistryRec& item) { return &item == &record; });
}

}  // namespace corvane::services
