/*
 * Builds a ZIP archive in memory with libzip and returns its bytes. Entries are added to an
 * archive backed by a buffer source, zip_close writes them there, and the buffer is then read
 * back. Failures surface as std::runtime_error.
 */
#include "support/ZipFixture.h"

#include <zip.h>

#include <stdexcept>

namespace corvane::test {

std::string MakeZip(const std::vector<TZipEntry>& entries, bool deflate) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) throw std::runtime_error("Cannot create a ZIP buffer.");
    zip_source_keep(buffer);  // outlives zip_close, which writes into it
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_source_free(buffer);
        throw std::runtime_error("Cannot open a ZIP archive for writing.");
    }
    for (const auto& [name, bytes] : entries) {
        // The final 0 leaves the bytes with the caller, and libzip reads them only in zip_close,
        // so `entries` must stay unchanged until then.
        zip_source_t* data = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        const zip_int64_t index = data ? zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0 || zip_set_file_compression(archive, index, deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) != 0) {
            // zip_file_add takes over the source only on success; from then on zip_discard frees
            // it, and freeing it here too would be a double free.
            if (data && index < 0) zip_source_free(data);
            zip_discard(archive);
            zip_source_free(buffer);
            throw std::runtime_error("Cannot add the ZIP entry " + name + ".");
        }
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        zip_source_free(buffer);
        throw std::runtime_error("Cannot write the ZIP archive.");
    }
    std::string bytes;
    zip_stat_t stat;
    if (zip_source_stat(buffer, &stat) == 0 && zip_source_open(buffer) == 0) {
        bytes.resize(stat.size);
        const zip_int64_t read = zip_source_read(buffer, bytes.data(), bytes.size());
        zip_source_close(buffer);
        // A failed read gives a negative count, which becomes an empty string and so the exception
        // below.
        bytes.resize(read < 0 ? 0 : static_cast<std::size_t>(read));
    }
    zip_source_free(buffer);
    if (bytes.empty()) throw std::runtime_error("Cannot read the written ZIP archive back.");
    return bytes;
}

}  // namespace corvane::test
