/*
 * Builds the archive in a memory buffer through libzip and returns its bytes, without touching the
 * disk.
 */
#pragma once
// Bundles for tests: a zip of the given entries in their order, written by the zip library itself.

#include <zip.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace garrison::testing {

using ZipEntries = std::vector<std::pair<std::string, std::string>>;

inline std::vector<uint8_t> MakeZip(const ZipEntries& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
    // Closing the archive gives up its reference to the buffer. This extra one keeps the buffer
    // alive for reading back.
    zip_source_keep(out);
    zip_t* zip = zip_open_from_source(out, ZIP_TRUNCATE, &error);
    for (const auto& [name, bytes] : entries) {
        // The source points at the entry's own bytes without copying them. They are read at
        // zip_close, so `entries` must stay unchanged until then.
        zip_source_t* s = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        zip_file_add(zip, name.c_str(), s, ZIP_FL_OVERWRITE);
    }
    // The archive is written here, so the buffer has its contents and final size only after this
    // call.
    zip_close(zip);
    zip_source_open(out);
    zip_source_seek(out, 0, SEEK_END);
    zip_int64_t size = zip_source_tell(out);
    zip_source_seek(out, 0, SEEK_SET);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    zip_source_read(out, bytes.data(), size);
    zip_source_close(out);
    zip_source_free(out);
    zip_error_fini(&error);
    return bytes;
}

} // namespace garrison::testing
