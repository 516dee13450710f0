#include "model/actions/Combo.h"

#include "model/EnumCoding.h"

namespace kq {

const std::shared_ptr<Combo>& Combo::placeholder() {
    static const std::shared_ptr<Combo> combo = std::make_shared<Combo>(std::make_shared<ToDetail>());
    return combo;
}

Json Combo::toJson(JsonForm form) const {
    Json out = Json::object();
    writeStored(out, *this, form);
    return out;
}

// The id of a combo that a file gives none: drawn from its place in the document ("comboCollection.
// condition3.layer2._collection[4]"), so that every reading of the file gives it the same one, and
// another place another. Two FNV-1a hashes of the place, marked as a version 8 identifier.
Uuid Combo::idOfPlace(const CodingPath& path) {
    const std::string place = path.text();
    Uuid::Bytes bytes{};
    for (std::size_t half = 0; half < 2; ++half) {
        std::uint64_t hash = half == 0 ? 0xcbf29ce484222325ULL : 0x84222325cbf29ce4ULL;
        for (unsigned char c : place) hash = (hash ^ c) * 0x100000001b3ULL;
        for (std::size_t i = 0; i < 8; ++i) bytes[half * 8 + i] = static_cast<std::uint8_t>(hash >> (8 * i));
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x80);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
    return Uuid(bytes);
}

std::shared_ptr<Combo> Combo::fromJson(const Json& value, const CodingPath& path) {
    json_read::object(value, path, "Combo");
    auto combo = std::make_shared<Combo>(nullptr);
    readStored(*combo, value, path);
    return combo;
}

} // namespace kq
