#include "server/ResourceCache.h"

#include "base/AsciiCase.h"
#include "package/WebResourceArchive.h"

#include <utility>

namespace corvane::server {

TResourceCache::TResourceCache(std::shared_ptr<const std::string> payload) : FPayload(std::move(payload)) {
    // This reader only lists the names and is gone before the first request.
    if (const auto archive = package::TWebResourceArchive::Open(FPayload)) {
        for (std::string& name : archive->EntryNames()) FSlots.try_emplace(std::move(name));
    }
}

std::shared_ptr<const TBody> TResourceCache::Find(std::string_view name) const {
    const auto found = FSlots.find(name);
    if (found == FSlots.end()) return nullptr;
    // Named, not bound: clang 14 cannot capture structured bindings in a lambda.
    const std::string& entryName = found->first;
    auto& slot = found->second;
    std::call_once(slot.Filled, [&] { slot.Body = Inflate(entryName); });
    // Aliasing an empty owner: no count to keep on the hot path.
    return slot.Body ? std::shared_ptr<const TBody>(std::shared_ptr<const TBody>(), &*slot.Body) : nullptr;
}

std::optional<TBody> TResourceCache::Inflate(const std::string& name) const {
    // A reader of this fill's own: readers are never shared between threads.
    const auto archive = package::TWebResourceArchive::Open(FPayload);
    std::optional<std::string> bytes = archive ? archive->Read(name) : std::nullopt;
    if (!bytes) return std::nullopt;
    return MakeBody(name, std::move(*bytes));
}

std::size_t TResourceCache::TNameHash::operator()(std::string_view name) const {
    // FNV-1a over the lower-cased bytes.
    std::size_t hash = 14695981039346656037u;
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(base::ToAsciiLower(c))) * 1099511628211u;
    return hash;
}

bool TResourceCache::TNameEqual::operator()(std::string_view a, std::string_view b) const {
    return base::SameText(a, b);
}

}  // namespace corvane::server
