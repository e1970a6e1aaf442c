#pragma once

#include "server/ContentSource.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace corvane::server {

// The answers of the resource server's archive route, one per entry of the
// payload's archive, each made on the first request for it. Safe from any
// thread.
//
// The payload never changes while the process runs, so an answer made once
// is byte for byte what inflating the entry again would give; keeping it
// spares every later request the archive reader, the inflating and the text
// check, which cost far more than sending the bytes.
class TResourceCache final : public IContentSource {
public:
    // Lists the archive's entries. A null payload, or one that is no readable
    // archive, has none.
    explicit TResourceCache(std::shared_ptr<const std::string> payload);

    TResourceCache(const TResourceCache&) = delete;
    TResourceCache& operator=(const TResourceCache&) = delete;

    // The answer for the entry `name`, or null when there is no such entry or
    // it cannot be inflated. ASCII letters compare without regard to case; of
    // names equal that way the archive's first counts. The handle does not
    // own the body, which lives as long as the cache.
    std::shared_ptr<const TBody> Find(std::string_view name) const override;

private:
    // Entry names hashed and compared by the lookup rule, so that a request's
    // name is looked up as it comes.
    struct TNameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const;
    };
    struct TNameEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };

    // Filled once; concurrent first requests wait for that one fill, later
    // ones only read. An entry that cannot be inflated stays empty for good,
    // since the same bytes would fail the same way again.
    struct TSlot {
        mutable std::once_flag Filled;
        mutable std::optional<TBody> Body;
    };

    std::optional<TBody> Inflate(const std::string& name) const;

    std::shared_ptr<const std::string> FPayload;
    std::unordered_map<std::string, TSlot, TNameHash, TNameEqual> FSlots;
};

}  // namespace corvane::server
