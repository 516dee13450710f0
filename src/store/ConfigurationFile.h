#pragma once

// Reading a configuration file chosen by the user. The result is a new configuration that belongs
// to no store yet, or a message saying in plain words why the file was refused.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace kq {

class Configuration;

struct ConfigurationFileResult {
    std::shared_ptr<Configuration> configuration; // set on success
    std::string error;                            // set on failure

    explicit operator bool() const { return configuration != nullptr; }
};

// Files larger than this are refused before they are read; the largest real configuration file
// is about 18 MB.
inline constexpr std::uintmax_t maxConfigurationFileSize = 128u * 1024u * 1024u;

// Reads the configuration in the file at `path`: a JSON configuration file, decoded through the
// configuration coding (the configuration gets a fresh identifier). Never throws.
ConfigurationFileResult loadConfigurationFile(const std::filesystem::path& path);

// Decodes a configuration from the bytes of a configuration file. Never throws.
ConfigurationFileResult decodeConfigurationFile(std::string_view bytes);

} // namespace kq
