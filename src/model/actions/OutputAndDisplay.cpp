#include "model/actions/OutputAndDisplay.h"

#include "keycodes/SpokenNames.h"
#include "model/EnumCoding.h"
#include "model/actions/CustomizeKey.h"

namespace kq {

void OutputAndDisplay::copy(const OutputAndDisplay& from) {
    setOutput(from.output());
    setDisplay(from.display());
    setIsSFSymbol(from.isSFSymbol());
    setLayerKey(from.layerKey());
}

std::string OutputAndDisplay::spokenName() const {
    return spokenKeyName(display(), isSFSymbol(),
                         output().isNotCustomized() ? std::string_view() : output().rawValue());
}

bool OutputAndDisplay::isAtDefaults() const {
    return output_ == ToKeycode::notCustomized() && display_ == "none" && !isSFSymbol_ && layerKey_ == Layer::layer0;
}

// The file form already leaves out exactly the values of a new record (but the required label), so
// it is the lossless form too.
Json OutputAndDisplay::toJson(JsonForm) const {
    Json out = Json::object();
    if (!output_.isNotCustomized()) out["output"] = output_.toJson();
    out["display"] = display_;
    if (isSFSymbol_) out["isSFSymbol"] = true;
    if (layerKey_ != Layer::layer0) out["layerKey"] = rawValueJson(layerKey_);
    return out;
}

std::shared_ptr<OutputAndDisplay> OutputAndDisplay::fromJson(const Json& value, const CodingPath& path) {
    json_read::object(value, path, "OutputAndDisplay");
    auto record = std::make_shared<OutputAndDisplay>();
    if (const Json* output = json_read::optionalMember(value, "output"))
        record->output_ = ToKeycode::fromJson(*output, path / "output");
    record->display_ = json_read::stringMember(value, "display", path);
    record->isSFSymbol_ = json_read::boolMemberOr(value, "isSFSymbol", path, false);
    if (const Json* layer = json_read::optionalMember(value, "layerKey"))
        record->layerKey_ = rawValueFromJson<Layer>(*layer, path / "layerKey");
    return record;
}

std::shared_ptr<OutputAndDisplay> OutputAndDisplay::fromMemberOrNew(const Json& object, std::string_view key,
                                                                    const CodingPath& path) {
    const Json* member = json_read::optionalMember(object, key);
    return member ? fromJson(*member, path / key) : std::make_shared<OutputAndDisplay>();
}

void writeItem(OutputAndDisplay& record, const CustomizeKey_to& item) {
    record.setOutput(item.output);
    record.setDisplay(item.display);
    record.setIsSFSymbol(item.isUsingSFSymbol);
    record.setLayerKey(item.layerKey());
}

} // namespace kq
