#pragma once

// The texts of the hand-over to Karabiner-Elements: the file name offered in the save dialog and
// the import address that makes Karabiner-Elements offer the written rules.

#include <cstddef>
#include <string>
#include <string_view>

namespace kq {

// The longest file name, in bytes, that the usual file systems take (ext4, XFS, Btrfs, APFS).
inline constexpr std::size_t kMaxFileNameBytes = 255;

// The configuration's name followed by ".json", with "/" and control characters replaced by
// "_"; "Untitled.json" for an empty name. A name too long for a file name is cut short, between
// characters, so that it fits in `maxBytes` with its ".json".
std::string exportFileName(std::string_view configurationName, std::size_t maxBytes = kMaxFileNameBytes);

// "file://" and the absolute path, every byte except unreserved characters and "/"
// percent-encoded.
std::string fileURL(std::string_view absolutePath);

// "karabiner://karabiner/assets/complex_modifications/import?url=" and the file URL of the path,
// percent-encoded once more as a query value, so that spaces, "#", "&", "%" and "?" in the path
// survive both decodings.
std::string karabinerImportURL(std::string_view absolutePath);

} // namespace kq
