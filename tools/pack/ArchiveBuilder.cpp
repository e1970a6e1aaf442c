/*
 * Builds a ZIP archive of a folder in memory with libzip and returns its bytes. BuildArchive sorts
 * the file names, opens an archive over a memory buffer, adds the files, closes the archive and
 * reads the buffer back. AddFile only registers a file; its contents are read during zip_close, so
 * the folder must stay unchanged until then.
 */
#include "ArchiveBuilder.h"

#include <zip.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

namespace corvane::pack {

namespace fs = std::filesystem;

namespace {

struct TSourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using TSourcePtr = std::unique_ptr<zip_source_t, TSourceFree>;

struct TZipDiscard {
    void operator()(zip_t* zip) const { zip_discard(zip); }
};
using TZipPtr = std::unique_ptr<zip_t, TZipDiscard>;

// Entry names sorted by their bytes so that equal folders give equal archives.
std::vector<std::string> ListEntryNames(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file()) {
            // For the folder "app", app/js/main.js becomes "js/main.js". Folders get no entry of
            // their own, so an empty one leaves no trace.
            names.push_back(entry.path().lexically_relative(dir).generic_string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

void AddFile(zip_t* zip, const fs::path& file, const std::string& name) {
    // Offset 0 and length -1 take the whole file.
    zip_source_t* source = zip_source_file(zip, file.c_str(), 0, -1);
    if (source == nullptr) {
        throw std::runtime_error("Cannot read " + file.string() + ": " + zip_strerror(zip));
    }
    const zip_int64_t index = zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // Only a successful zip_file_add hands the source to the archive, so here it is still ours
        // to free.
        zip_source_free(source);
        throw std::runtime_error("Cannot add " + name + " to the archive: " + zip_strerror(zip));
    }
    if (zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0) != 0) {
        throw std::runtime_error("Cannot deflate " + name + ": " + zip_strerror(zip));
    }
}

std::string ReadAll(zip_source_t* source) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The string is allocated once at its full length, so a source that cannot tell its size is
    // refused.
    if (zip_source_stat(source, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0 ||
        zip_source_open(source) != 0) {
        throw std::runtime_error("Cannot read the built archive back.");
    }
    std::string bytes(stat.size, '\0');
    const zip_int64_t count = zip_source_read(source, bytes.data(), bytes.size());
    zip_source_close(source);
    if (count < 0 || static_cast<zip_uint64_t>(count) != bytes.size()) {
        throw std::runtime_error("Cannot read the built archive back.");
    }
    return bytes;
}

}  // namespace

std::string BuildArchive(const fs::path& dir) {
    const auto names = ListEntryNames(dir);
    // libzip writes nothing at all for an archive without entries.
    if (names.empty()) {
        throw std::runtime_error(dir.string() + " holds no files.");
    }
    zip_error_t error;
    zip_error_init(&error);
    TSourcePtr buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    // Declared after buffer, so an exception discards the archive before the buffer's own
    // reference goes. A null buffer skips the opening and leaves its error in place for the
    // message.
    TZipPtr zip(buffer ? zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error) : nullptr);
    // Copied, because zip_error_fini releases the text held by error.
    const std::string reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    if (!zip) {
        throw std::runtime_error("Cannot create the archive: " + reason);
    }
    // The archive now owns the buffer; keep a reference to read the result after closing.
    zip_source_keep(buffer.get());

    for (const auto& name : names) {
        AddFile(zip.get(), dir / name, name);
    }
    // Closing compresses and writes every entry into the buffer.
    if (zip_close(zip.get()) != 0) {
        throw std::runtime_error(std::string("Cannot write the archive: ") + zip_strerror(zip.get()));
    }
    // A successful zip_close has already freed the archive; without the release the deleter would
    // free it twice.
    zip.release();
    return ReadAll(buffer.get());
}

}  // namespace corvane::pack
