#pragma once

// The file name offered in the save panel for a configuration's rule file or configuration file.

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

} // namespace kq
