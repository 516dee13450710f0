#pragma once

// ZIP archives built in memory with libzip, for the configuration file tests.

#include <zip.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kq::test {

struct ZipEntry {
    std::string name;
    std::string content;
    bool directory = false;
    std::optional<std::uint32_t> unixMode = std::nullopt; // e.g. 0120777 for a symbolic link
};

// The bytes of an archive holding the entries in the given order (deflated).
inline std::string makeZip(const std::vector<ZipEntry>& entries) {
    // libzip writes nothing for an archive without entries: the end record alone.
    if (entries.empty()) return std::string("PK\x05\x06", 4) + std::string(18, '\0');
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) throw std::runtime_error("zip buffer");
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("zip open");
    zip_source_keep(buffer); // outlives the archive, so its bytes can be read
    for (const ZipEntry& entry : entries) {
        zip_int64_t index;
        if (entry.directory) {
            index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t* data = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
            index = zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8);
        }
        if (index < 0) throw std::runtime_error("zip add");
        if (entry.unixMode)
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             *entry.unixMode << 16);
    }
    if (zip_close(archive) != 0) throw std::runtime_error("zip close");

    std::string bytes;
    if (zip_source_open(buffer) != 0) throw std::runtime_error("zip reopen");
    char chunk[4096];
    zip_int64_t got;
    while ((got = zip_source_read(buffer, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<std::size_t>(got));
    zip_source_close(buffer);
    zip_source_free(buffer);
    return bytes;
}

// Rewrites the uncompressed size that the archive claims for every entry whose size field holds
// `actual`, in both the local header and the central directory.
inline std::string claimSize(std::string bytes, std::uint32_t actual, std::uint32_t claimed) {
    auto le32 = [&](std::size_t at) {
        return std::uint32_t(static_cast<unsigned char>(bytes[at])) |
               std::uint32_t(static_cast<unsigned char>(bytes[at + 1])) << 8 |
               std::uint32_t(static_cast<unsigned char>(bytes[at + 2])) << 16 |
               std::uint32_t(static_cast<unsigned char>(bytes[at + 3])) << 24;
    };
    auto patch = [&](const std::string& signature, std::size_t offset) {
        for (std::size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 4)) {
            if (at + offset + 4 > bytes.size() || le32(at + offset) != actual) continue;
            for (int i = 0; i < 4; ++i) bytes[at + offset + std::size_t(i)] = char((claimed >> (8 * i)) & 0xFF);
        }
    };
    patch(std::string("PK\x03\x04", 4), 22); // local file header
    patch(std::string("PK\x01\x02", 4), 24); // central directory header
    return bytes;
}

} // namespace kq::test
