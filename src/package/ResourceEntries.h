#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane::package {

// Where an application's files come from: the archive of a packed
// application, or its folder while it is being developed. Names use "/"
// between folders and have no leading "/"; ASCII letters compare without
// regard to case.
class IResourceEntries {
public:
    virtual ~IResourceEntries() = default;

    // The bytes of the entry, or nothing when it is missing or unreadable.
    virtual std::optional<std::string> Read(std::string_view name) const = 0;
    virtual bool Contains(std::string_view name) const = 0;
};

}  // namespace corvane::package
