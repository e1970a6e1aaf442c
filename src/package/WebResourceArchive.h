#pragma once

#include "package/ResourceEntries.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::package {

// A read-only ZIP archive over bytes in memory. Entry names compare exactly
// except for the case of ASCII letters. One reader is never shared between
// threads; several readers may share the same immutable bytes.
class TWebResourceArchive final : public IResourceEntries {
public:
    // Nothing when the bytes are not a readable ZIP archive.
    static std::unique_ptr<TWebResourceArchive> Open(std::shared_ptr<const std::string> bytes);
    ~TWebResourceArchive() override;

    TWebResourceArchive(const TWebResourceArchive&) = delete;
    TWebResourceArchive& operator=(const TWebResourceArchive&) = delete;

    // The inflated bytes of the entry, or nothing when missing or damaged.
    std::optional<std::string> Read(std::string_view name) const override;
    bool Contains(std::string_view name) const override;
    std::vector<std::string> EntryNames() const;

private:
    struct Impl;
    explicit TWebResourceArchive(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> FImpl;
};

}  // namespace corvane::package
