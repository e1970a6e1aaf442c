/*
 * Turns a folder entry's bytes into a newly built body, or null when the read yields nothing.
 */
#include "server/FolderContent.h"

namespace corvane::server {

std::shared_ptr<const TBody> TFolderContent::Find(std::string_view name) const {
    std::optional<std::string> bytes = FFolder->Read(name);
    if (!bytes) return nullptr;
    return std::make_shared<const TBody>(MakeBody(name, std::move(*bytes)));
}

}  // namespace corvane::server
