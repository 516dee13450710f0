#include "model/actions/WithModifier.h"

namespace kq {

void WithModifier::copy(const WithModifier& from) {
    setIsWithModifier(from.isWithModifier());
    setIsWithShift(from.isWithShift());
    setIsWithControl(from.isWithControl());
    setIsWithCommand(from.isWithCommand());
    setIsWithOption(from.isWithOption());
    setIsWithFunction(from.isWithFunction());
}

Json WithModifier::toJson(JsonForm form) const {
    const bool all = form == JsonForm::lossless;
    Json out = Json::object();
    if (all || isWithModifier_) out["isWithModifier"] = isWithModifier_;
    if (all || isWithShift_) out["isWithShift"] = isWithShift_;
    if (all || isWithControl_) out["isWithControl"] = isWithControl_;
    if (all || isWithCommand_) out["isWithCommand"] = isWithCommand_;
    if (all || isWithOption_) out["isWithOption"] = isWithOption_;
    if (all || isWithFunction_) out["isWithFunction"] = isWithFunction_;
    return out;
}

std::shared_ptr<WithModifier> WithModifier::fromJson(const Json& value, const CodingPath& path) {
    json_read::object(value, path, "WithModifier");
    auto flags = std::make_shared<WithModifier>();
    RecordingPause pause;
    flags->setIsWithModifier(json_read::boolMemberOr(value, "isWithModifier", path, false));
    flags->setIsWithShift(json_read::boolMemberOr(value, "isWithShift", path, false));
    flags->setIsWithControl(json_read::boolMemberOr(value, "isWithControl", path, false));
    flags->setIsWithCommand(json_read::boolMemberOr(value, "isWithCommand", path, false));
    flags->setIsWithOption(json_read::boolMemberOr(value, "isWithOption", path, false));
    flags->setIsWithFunction(json_read::boolMemberOr(value, "isWithFunction", path, false));
    return flags;
}

std::shared_ptr<WithModifier> WithModifier::fromMemberOrNew(const Json& object, std::string_view key,
                                                        const CodingPath& path) {
    const Json* member = json_read::optionalMember(object, key);
    return member ? fromJson(*member, path / key) : std::make_shared<WithModifier>();
}

} // namespace kq
