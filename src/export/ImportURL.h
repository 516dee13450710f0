#pragma once

// The import address that makes Karabiner-Elements offer the written rules.

#include <string>
#include <string_view>

namespace kq {

// "file://" and the absolute path, every byte except unreserved characters and "/"
// percent-encoded.
std::string fileURL(std::string_view absolutePath);

// "karabiner://karabiner/assets/complex_modifications/import?url=" and the file URL of the path,
// percent-encoded once more as a query value, so that spaces, "#", "&", "%" and "?" in the path
// survive both decodings.
std::string karabinerImportURL(std::string_view absolutePath);

} // namespace kq
