#include "store/ConfigurationFile.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "model/ChangeHub.h"
#include "model/Coding.h"
#include "model/document/Configuration.h"

namespace kq {

ConfigurationFileResult decodeConfigurationFile(std::string_view bytes) {
    Json json = Json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) return {nullptr, "The file is not a JSON document."};
    try {
        // Reading a file is no edit of the configuration on show, and no listener knows its
        // objects yet.
        BuildScope building;
        return {Configuration::fromJson(json), {}};
    } catch (const DecodingError& e) {
        return {nullptr, std::string("The file is not a Keyquilt configuration: ") + e.what()};
    } catch (const std::exception& e) {
        return {nullptr, std::string("The file is not a Keyquilt configuration: ") + e.what()};
    }
}

ConfigurationFileResult loadConfigurationFile(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) return {nullptr, "The file does not exist."};
    if (!std::filesystem::is_regular_file(status)) return {nullptr, "The chosen item is not a file."};
    // ZIP archives are a format of their own; their reader is not part of this function yet.
    if (path.extension() == ".zip") return {nullptr, "Configuration archives (.zip) cannot be read yet."};

    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return {nullptr, "The file could not be read: " + ec.message()};
    if (size > maxConfigurationFileSize) return {nullptr, "The file is too large to be a configuration."};

    std::ifstream in(path, std::ios::binary);
    if (!in) return {nullptr, "The file could not be read."};
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(size));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad() || static_cast<std::uintmax_t>(in.gcount()) != size)
        return {nullptr, "The file could not be read."};
    return decodeConfigurationFile(bytes);
}

} // namespace kq
