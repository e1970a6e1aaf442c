/*
 * Builds a ZIP archive in memory from named entries, stored or deflated, and returns its bytes as
 * a string, so that tests need no archive on disk.
 */
#include "ZipFixture.h"

#include <zip.h>

#include <stdexcept>

namespace corvane::shell::test {

std::string MakeZip(const std::vector<TZipEntry>& entries, bool deflate) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (zip == nullptr) {
        throw std::runtime_error("cannot create a ZIP in memory");
    }
    // Closing the archive gives up its reference to the buffer. This extra one keeps the buffer
    // alive for reading back, until zip_source_free drops it.
    zip_source_keep(buffer);
    for (const auto& entry : entries) {
        // The source points into the entry's content without copying it. The data is read in
        // zip_close, so entries must stay unchanged until then.
        zip_source_t* source = zip_source_buffer(zip, entry.Content.data(), entry.Content.size(), 0);
        const zip_int64_t index = zip_file_add(zip, entry.Name.c_str(), source, ZIP_FL_ENC_UTF_8);
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    if (zip_close(zip) != 0) {
        throw std::runtime_error("cannot write a ZIP in memory");
    }
    // The size is known only after zip_close has written the archive.
    zip_stat_t stat;
    zip_source_stat(buffer, &stat);
    std::string bytes(stat.size, '\0');
    zip_source_open(buffer);
    zip_source_read(buffer, bytes.data(), bytes.size());
    zip_source_close(buffer);
    zip_source_free(buffer);
    return bytes;
}

}  // namespace corvane::shell::test
