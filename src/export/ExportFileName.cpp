#include "export/ExportFileName.h"

namespace kq {

std::string exportFileName(std::string_view configurationName, std::size_t maxBytes) {
    constexpr std::string_view extension = ".json";
    if (configurationName.empty()) return "Untitled.json";
    std::string name(configurationName);
    for (char& ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '/' || c < 0x20 || c == 0x7F) ch = '_';
    }
    const std::size_t room = maxBytes > extension.size() ? maxBytes - extension.size() : 0;
    if (name.size() > room) {
        // Back to the start of a character: never half of a multi-byte one.
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    return name + std::string(extension);
}

} // namespace kq
