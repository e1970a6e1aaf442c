#pragma once

#include "package/ResourceFolder.h"
#include "server/ContentSource.h"

#include <memory>

namespace corvane::server {

// An application's folder served as its archive would be, read afresh for
// every request so that an edited file is served as it is now.
class TFolderContent final : public IContentSource {
public:
    explicit TFolderContent(std::shared_ptr<const package::TResourceFolder> folder) : FFolder(std::move(folder)) {}

    std::shared_ptr<const TBody> Find(std::string_view name) const override;

private:
    std::shared_ptr<const package::TResourceFolder> FFolder;
};

}  // namespace corvane::server
