#pragma once

#include "bridge/Connector.h"
#include "services/ini/IniFile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::services {

// The access of a handle opened without "Access": it forbids nothing.
inline constexpr std::uint32_t kAccessNotGiven = 0xFFFFFFFF;

// The name of a key: the last level of its backslash-separated path, after one
// trailing backslash is dropped; a level in double quotes may hold backslashes
// and loses its quotes. Nothing for a name that would leave the current
// directory (a slash or backslash in it, or "." or ".."): pages reach key files
// there and nowhere else.
std::optional<std::string> RegistryKeyName(std::string_view keyPath);

// The key's file, relative to the current directory.
std::string RegistryKeyFile(const std::string& keyName);

// One page handle, fields in the order the store defines them.
struct TCorvaneRegistryRec {
    std::string GUID;
    std::unique_ptr<TIniFile> Registry;  // the open key file; none once closed
    std::uint32_t Access = kAccessNotGiven;
    std::string Section;  // the key's name
};

// The handles a page opened, in order of opening. Released with the
// connector, writing back every key file that was written to.
class TCorvaneRegistries : public bridge::TConnectorPart {
public:
    static constexpr bridge::TConnectorPartSlot Slot = bridge::TConnectorPartSlot::Registries;

    explicit TCorvaneRegistries(bridge::TCorvaneConnector&) {}
    ~TCorvaneRegistries() override;

    // The first record whose GUID matches without regard to ASCII case.
    TCorvaneRegistryRec* Find(std::string_view guid);
    void Add(TCorvaneRegistryRec record);
    // Writes the key file back if it was written to and lets it go. Throws
    // when the write fails; the record then keeps its key file and changes.
    void CloseKey(TCorvaneRegistryRec& record);
    // CloseKey, then the record leaves the list.
    void Remove(TCorvaneRegistryRec& record);

private:
    std::vector<TCorvaneRegistryRec> FRegistries;
};

}  // namespace corvane::services
