#pragma once

// Configuration files: the JSON coding of one configuration in a file of its own, written for
// sharing and read back from a JSON file or from the first JSON file inside a ZIP archive.
// Reading gives a new configuration that belongs to no store yet, or a message saying in plain
// words why the file was refused. Nothing here throws, unpacks to disk or runs a program.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "coding/Coding.h"
#include "model/Limits.h"

namespace kq {

class Configuration;

struct ConfigurationFileResult {
    std::shared_ptr<Configuration> configuration; // set on success
    std::string error;                            // set on failure

    explicit operator bool() const { return configuration != nullptr; }
};

// The message when an archive holds no JSON file at its top level.
inline constexpr std::string_view kNoJSONFileInZip = "No JSON file found in ZIP";

// Why `name` cannot be given to a configuration (it is longer than maxShownTextLength), or
// nothing. Renaming asks this before it writes.
std::optional<std::string> nameProblem(std::string_view name);

// Reads the configuration in the file at `path`. A ZIP archive is recognised by its first bytes
// (whatever its name); its first top-level JSON entry is read. A file named ".zip" that is no
// archive is refused as such. The configuration gets a fresh identifier.
ConfigurationFileResult loadConfigurationFile(const std::filesystem::path& path);

// The same for bytes already in memory; `namedAsZip` says the file's name ends in ".zip".
ConfigurationFileResult readConfigurationFileBytes(std::string_view bytes, bool namedAsZip = false);

// A configuration file read from disk and unpacked, its configuration not built yet. Reading and
// building may run on any thread; what is built belongs to that thread until it is handed over.
struct CheckedConfigurationFile {
    std::optional<std::string> json; // the JSON text, set when the file could be read and unpacked
    std::string error;               // set on failure
};

// The reading of loadConfigurationFile, and its building step. A file that was read can still
// fail to build (not JSON, over a limit, a member of the wrong kind).
CheckedConfigurationFile checkConfigurationFile(const std::filesystem::path& path);
ConfigurationFileResult buildConfigurationFile(CheckedConfigurationFile checked);

// Decodes a configuration from the bytes of a JSON configuration file. Before anything is built
// the file must parse, nest at most maxConfigurationDepth deep, hold at most maxConfigurationKeys
// keys, maxConfigurationCombos combos and maxConfigurationMacroSteps steps and no shown text
// longer than maxShownTextLength. A refusal gives its reason and where it is (byte offset, line
// and column). Running out of memory is reported as a file too large.
ConfigurationFileResult decodeConfigurationFile(std::string_view bytes);

// Whether the bytes start like a ZIP archive (a local file header, or the end record of an empty
// archive).
bool looksLikeZip(std::string_view bytes);

struct ZipJSONResult {
    std::optional<std::string> json; // the entry's bytes on success
    std::string entryName;           // the entry read
    std::string error;               // set on failure
};

// The bytes of the first entry, in archive order, that is a regular file at the archive's top
// level whose name ends in ".json" and does not start with "._" (a resource fork). Read from
// memory with libzip; size claims are checked before anything is unpacked.
ZipJSONResult extractJSONFromZip(std::string_view archive);

struct EncodedConfigurationFile {
    std::string bytes; // compact JSON, on success
    std::string error; // set when the configuration cannot be written as a file that reads back

    explicit operator bool() const { return error.empty(); }
};

// The file form of a configuration. Refused (with the member's path) when it holds a number
// that JSON cannot carry (NaN, infinity) or text that is not UTF-8, and refused when it holds
// what the reader refuses in a file (a row written before the limits may hold it): more combos or
// macro steps than a file may hold, a custom JSON text longer than maxUserJSONLength, or more
// than maxConfigurationFileSize bytes in all (the writing stops there).
EncodedConfigurationFile encodeConfigurationFile(const Configuration& configuration);

// The path ("keymap.main.unitSize", "rows[2]") of the first number in the document that is not
// finite, or nothing.
std::optional<std::string> findNonFiniteNumber(const Json& document);

} // namespace kq
