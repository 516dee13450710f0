/*
 * Copies the six modifier flags from one object to another and codes them as JSON members. Writer
 * and reader rely on the same default, a missing flag being off: with only the master switch and
 * shift on, two members are written, and reading them gives the same six values back.
 */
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

// A flag that is off is the value of a new object, so the file form is the lossless form too.
Json WithModifier::toJson(JsonForm) const {
    // The master switch does not filter the others: shift on with the master off still writes
    // isWithShift, so the choice survives a save.
    Json out = Json::object();
    if (isWithModifier_) out["isWithModifier"] = true;
    if (isWithShift_) out["isWithShift"] = true;
    if (isWithControl_) out["isWithControl"] = true;
    if (isWithCommand_) out["isWithCommand"] = true;
    if (isWithOption_) out["isWithOption"] = true;
    if (isWithFunction_) out["isWithFunction"] = true;
    return out;
}

std::shared_ptr<WithModifier> WithModifier::fromJson(const Json& value, const CodingPath& path) {
    json_read::object(value, path, "WithModifier");
    auto flags = std::make_shared<WithModifier>();
    // Must stand before the first setter; it stays in force until the return and keeps these
    // writes out of the undo record.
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
    // Either way the caller gets an object and needs no null check. The path grows by the key, so
    // errors point inside the member.
    return member ? fromJson(*member, path / key) : std::make_shared<WithModifier>();
}

} // namespace kq
