/*
 * Converts palette items to and from JSON. The members both item types share go through one pair
 * of templates, commonJson and readCommon; each type then adds its optional members, which are
 * left out of the JSON when absent. A member added to one side of a pair needs its counterpart on
 * the other, or it is lost on a round trip.
 */
#include "model/actions/CustomizeKey.h"

#include "model/EnumCoding.h"

namespace kq {

namespace {

// The members both items share, up to and including "isUsingSFSymbol".
template <class Item>
Json commonJson(const Item& item) {
    Json out = Json::object();
    out["id"] = item.id.text();
    out["isCustomized"] = item.isCustomized;
    out["unitSize"] = item.unitSize;
    out["keyShape"] = kq::toJson(item.keyShape);
    out["output"] = item.output.toJson();
    out["display"] = item.display;
    out["isUsingSFSymbol"] = item.isUsingSFSymbol;
    return out;
}

// `Keycode` must be the type of the item's `output`. Every member is read before the item is made,
// so a decoding error leaves no partial item. The constructor gives a random id and default size
// and shape, which the assignments after it replace with the values read.
template <class Item, class Keycode>
std::shared_ptr<Item> readCommon(const Json& value, const CodingPath& path, std::string_view typeName) {
    using namespace json_read;
    object(value, path, typeName);
    const Uuid id = uuidMember(value, "id", path);
    const bool isCustomized = boolMember(value, "isCustomized", path);
    const double unitSize = numberMember(value, "unitSize", path);
    const KeyShape keyShape = keyShapeFromJson(member(value, "keyShape", path), path / "keyShape");
    const Keycode output = Keycode::fromJson(member(value, "output", path), path / "output");
    std::string display = stringMember(value, "display", path);
    const bool isUsingSFSymbol = boolMember(value, "isUsingSFSymbol", path);
    auto item = std::make_shared<Item>(output, std::move(display), isUsingSFSymbol);
    item->id = id;
    item->isCustomized = isCustomized;
    item->unitSize = unitSize;
    item->keyShape = keyShape;
    return item;
}

// A missing member gives nullopt, but one that is found must pass json_read::string, whose errors
// carry the member's own path.
std::optional<std::string> optionalString(const Json& value, std::string_view key, const CodingPath& path) {
    if (const Json* text = json_read::optionalMember(value, key)) return json_read::string(*text, path / key);
    return std::nullopt;
}

} // namespace

Json CustomizeKey_from::toJson() const {
    Json out = commonJson(*this);
    if (helpText) out["helpText"] = *helpText;
    return out;
}

std::shared_ptr<CustomizeKey_from> CustomizeKey_from::fromJson(const Json& value, const CodingPath& path) {
    auto item = readCommon<CustomizeKey_from, FromKeycode>(value, path, "CustomizeKey_from");
    item->helpText = optionalString(value, "helpText", path);
    return item;
}

Json CustomizeKey_to::toJson() const {
    Json out = commonJson(*this);
    if (layerKeyNumber) out["layerKeyNumber"] = rawValueJson(*layerKeyNumber);
    if (helpText) out["helpText"] = *helpText;
    return out;
}

std::shared_ptr<CustomizeKey_to> CustomizeKey_to::fromJson(const Json& value, const CodingPath& path) {
    auto item = readCommon<CustomizeKey_to, ToKeycode>(value, path, "CustomizeKey_to");
    // When the member is missing the field stays empty, and layerKey() then answers layer0.
    if (const Json* layer = json_read::optionalMember(value, "layerKeyNumber"))
        item->layerKeyNumber = rawValueFromJson<Layer>(*layer, path / "layerKeyNumber");
    item->helpText = optionalString(value, "helpText", path);
    return item;
}

} // namespace kq
