#include "package/WebResourceArchive.h"

#include <zip.h>

#include <algorithm>

namespace corvane::package {

namespace {

// The most reserved ahead for one entry; larger ones grow as they inflate.
constexpr zip_uint64_t kReserveLimit = 16 * 1024 * 1024;

struct TZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using TZipFilePtr = std::unique_ptr<zip_file_t, TZipFileCloser>;

struct TZipDiscard {
    void operator()(zip_t* zip) const { zip_discard(zip); }
};

}  // namespace

struct TWebResourceArchive::Impl {
    // The archive reads straight from these bytes, so they live as long as it.
    std::shared_ptr<const std::string> FBytes;
    std::unique_ptr<zip_t, TZipDiscard> FZip;

    std::optional<zip_uint64_t> Locate(std::string_view name) const {
        // libzip takes C strings; a name with a NUL in it cannot be in the archive.
        if (name.find('\0') != std::string_view::npos) {
            return std::nullopt;
        }
        const zip_int64_t index = zip_name_locate(FZip.get(), std::string(name).c_str(), ZIP_FL_NOCASE);
        if (index < 0) {
            return std::nullopt;
        }
        return static_cast<zip_uint64_t>(index);
    }
};

TWebResourceArchive::TWebResourceArchive(std::unique_ptr<Impl> impl) : FImpl(std::move(impl)) {}

TWebResourceArchive::~TWebResourceArchive() = default;

std::unique_ptr<TWebResourceArchive> TWebResourceArchive::Open(std::shared_ptr<const std::string> bytes) {
    // libzip would open zero bytes as a new, empty archive.
    if (!bytes || bytes->empty()) {
        return nullptr;
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes->data(), bytes->size(), 0, &error);
    if (source == nullptr) {
        zip_error_fini(&error);
        return nullptr;
    }
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (zip == nullptr) {
        // Only a successful open takes the source over.
        zip_source_free(source);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->FBytes = std::move(bytes);
    impl->FZip.reset(zip);
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<TWebResourceArchive>(new TWebResourceArchive(std::move(impl)));
}

std::optional<std::string> TWebResourceArchive::Read(std::string_view name) const {
    const auto index = FImpl->Locate(name);
    if (!index) {
        return std::nullopt;
    }
    zip_stat_t stat;
    if (zip_stat_index(FImpl->FZip.get(), *index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
        return std::nullopt;
    }
    TZipFilePtr file(zip_fopen_index(FImpl->FZip.get(), *index, 0));
    if (!file) {
        return std::nullopt;
    }
    // Read in pieces rather than into a buffer of the size the directory
    // records: a damaged directory may claim gigabytes for a few bytes.
    std::string content;
    content.reserve(std::min<zip_uint64_t>(stat.size, kReserveLimit));
    char buffer[65536];
    zip_int64_t count;
    while ((count = zip_fread(file.get(), buffer, sizeof buffer)) > 0) {
        content.append(buffer, static_cast<std::size_t>(count));
        if (content.size() > stat.size) {
            return std::nullopt;
        }
    }
    // libzip checks the CRC and the size only when a read reaches the end of
    // the data, which the last read did.
    if (count < 0 || content.size() != stat.size) {
        return std::nullopt;
    }
    return content;
}

bool TWebResourceArchive::Contains(std::string_view name) const {
    return FImpl->Locate(name).has_value();
}

std::vector<std::string> TWebResourceArchive::EntryNames() const {
    std::vector<std::string> names;
    const zip_int64_t count = zip_get_num_entries(FImpl->FZip.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        if (const char* name = zip_get_name(FImpl->FZip.get(), static_cast<zip_uint64_t>(i), 0)) {
            names.emplace_back(name);
        }
    }
    return names;
}

}  // namespace corvane::package
