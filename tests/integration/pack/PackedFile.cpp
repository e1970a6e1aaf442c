/*
 * Takes a packed file apart from its raw bytes so that tests can check the packer independently.
 * ReadWholeFile loads the bytes, SplitPackedFile cuts them at the last marker, and Entries unpacks
 * the ZIP part. Malformed input gives nullopt, not an exception.
 */
#include "PackedFile.h"

#include <zip.h>

#include <cstdint>
#include <fstream>
#include <sstream>

namespace corvane::pack::test {

namespace {

// The explicit length is needed because a plain literal would stop at the first NUL: 17 characters
// of two bytes make 34.
const std::string Marker("Z\0Y\0L\0_\0C\0O\0R\0V\0A\0N\0E\0W\0E\0B\0R\0E\0S\0", 34);

}  // namespace

std::optional<TPackedFile> SplitPackedFile(const std::string& bytes) {
    const std::size_t marker = bytes.rfind(Marker);
    if (marker == std::string::npos || bytes.size() < marker + Marker.size() + 8) {
        return std::nullopt;
    }
    std::int64_t length = 0;
    // Starts at the most significant byte: 2C 01 and six zeros give 1, then 1 * 256 + 0x2C = 300.
    // The cast stops bytes from 0x80 up from sign-extending.
    for (int i = 7; i >= 0; --i) {
        length = (length << 8) | static_cast<unsigned char>(bytes[marker + Marker.size() + i]);
    }
    const std::size_t archiveAt = marker + Marker.size() + 8;
    // The size check above keeps this subtraction from wrapping.
    if (length <= 0 || static_cast<std::uint64_t>(length) > bytes.size() - archiveAt) {
        return std::nullopt;
    }
    return TPackedFile{bytes.substr(0, marker), bytes.substr(archiveAt, length), bytes.substr(archiveAt + length)};
}

std::optional<std::vector<TPackedFile::TEntry>> TPackedFile::Entries() const {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(Archive.data(), Archive.size(), 0, &error);
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    zip_error_fini(&error);
    if (zip == nullptr) {
        // A failed open leaves the source with the caller; a successful one hands it to the
        // archive.
        zip_source_free(source);
        return std::nullopt;
    }
    std::vector<TEntry> entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(zip, i, 0, &stat);
        TEntry entry{stat.name, std::string(stat.size, '\0'), stat.comp_method == ZIP_CM_DEFLATE};
        zip_file_t* file = zip_fopen_index(zip, i, 0);
        const zip_int64_t read = file ? zip_fread(file, entry.Content.data(), entry.Content.size()) : -1;
        if (file) {
            zip_fclose(file);
        }
        if (read != static_cast<zip_int64_t>(stat.size)) {
            zip_discard(zip);
            return std::nullopt;
        }
        entries.push_back(std::move(entry));
    }
    zip_discard(zip);
    return entries;
}

std::string ReadWholeFile(const std::string& path) {
    std::ostringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
}

}  // namespace corvane::pack::test
