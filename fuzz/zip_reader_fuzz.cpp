// Bytes that start like a ZIP archive, or are named as one: the JSON entry is found and read from
// memory, or the archive is refused with a message. Nothing may read past the archive or unpack
// more than the size limit.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "store/ConfigurationFileCoding.h"

using namespace kq;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ZipJSONResult entry = extractJSONFromZip(bytes);
    if (!entry.json) {
        fuzz::check(!entry.error.empty(), "a refused archive comes with a message");
        return 0;
    }
    fuzz::check(entry.error.empty(), "a read entry has no error");
    fuzz::check(entry.json->size() <= maxConfigurationFileSize, "an entry stays within the size limit");
    const std::string_view name = entry.entryName;
    fuzz::check(name.ends_with(".json") && !name.starts_with("._") && name.find('/') == std::string_view::npos,
                "the entry read is a top-level JSON file");
    return 0;
}
