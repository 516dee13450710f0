#include "model/actions/Combo.h"

#include "model/EnumCoding.h"

namespace kq {

const std::shared_ptr<Combo>& Combo::placeholder() {
    static const std::shared_ptr<Combo> combo = std::make_shared<Combo>(std::make_shared<ToDetail>());
    return combo;
}

Json Combo::toJson(JsonForm form) const {
    Json out = Json::object();
    out["id"] = id_.text();
    if (!simultaneouses_.empty()) {
        Json keys = Json::array();
        for (const auto& entry : simultaneouses_) keys.push_back(entry.toJson());
        out["simultaneouses"] = std::move(keys);
    }
    if (isThresholdEnabled_) out["isThresholdEnabled"] = true;
    if (comboThreshold_ != 50.0) out["comboThreshold"] = comboThreshold_;
    out["toDetail"] = toDetail_->toJson(form);
    if (detect_key_down_uninterruptedly_) out["detect_key_down_uninterruptedly"] = true;
    if (key_down_order_ != OrderType::insensitive) out["key_down_order"] = rawValueJson(key_down_order_);
    if (key_up_order_ != OrderType::insensitive) out["key_up_order"] = rawValueJson(key_up_order_);
    if (key_up_when_all_keys_up_) out["key_up_when_all_keys_up"] = true;
    return out;
}

namespace {

// The id of a combo that a file gives none: drawn from its place in the document ("comboCollection.
// condition3.layer2._collection[4]"), so that every reading of the file gives it the same one, and
// another place another. Two FNV-1a hashes of the place, marked as a version 8 identifier.
Uuid idOfPlace(const CodingPath& path) {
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

} // namespace

std::shared_ptr<Combo> Combo::fromJson(const Json& value, const CodingPath& path) {
    using namespace json_read;
    object(value, path, "Combo");
    auto combo = std::make_shared<Combo>(nullptr);
    if (const Json* id = optionalMember(value, "id"))
        combo->id_ = uuid(*id, path / "id");
    else
        combo->id_ = idOfPlace(path);
    if (const Json* keys = optionalMember(value, "simultaneouses")) {
        const CodingPath at = path / "simultaneouses";
        json_read::array(*keys, at);
        combo->simultaneouses_.reserve(keys->size());
        for (std::size_t i = 0; i < keys->size(); ++i)
            combo->simultaneouses_.push_back(CustomUUID::fromJson((*keys)[i], at / i));
    }
    combo->isThresholdEnabled_ = boolMemberOr(value, "isThresholdEnabled", path, false);
    combo->comboThreshold_ = numberMemberOr(value, "comboThreshold", path, 50.0);
    combo->toDetail_ = ToDetail::fromJson(member(value, "toDetail", path), path / "toDetail");
    combo->detect_key_down_uninterruptedly_ = boolMemberOr(value, "detect_key_down_uninterruptedly", path, false);
    if (const Json* order = optionalMember(value, "key_down_order"))
        combo->key_down_order_ = rawValueFromJson<OrderType>(*order, path / "key_down_order");
    if (const Json* order = optionalMember(value, "key_up_order"))
        combo->key_up_order_ = rawValueFromJson<OrderType>(*order, path / "key_up_order");
    combo->key_up_when_all_keys_up_ = boolMemberOr(value, "key_up_when_all_keys_up", path, false);
    return combo;
}

} // namespace kq
