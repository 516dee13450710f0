#include "model/document/FromDetail.h"

#include "keycodes/SpokenNames.h"
#include "model/actions/CustomizeKey.h"

namespace kq {

FromDetail::FromDetail(FromKeycode output, std::optional<std::string> display, std::optional<bool> isSFSymbol,
                       KeycodeRegion keycodeRegion)
    : id_(Uuid::random()), output_(output) {
    if (display && isSFSymbol) {
        display_ = std::move(*display);
        isSFSymbol_ = *isSFSymbol;
        return;
    }
    const DisplayInfo info = output.displayInfo(keycodeRegion);
    display_ = display ? std::move(*display) : std::string(info.display);
    isSFSymbol_ = isSFSymbol ? *isSFSymbol : info.isSFSymbol;
}

void FromDetail::apply(const CustomizeKey_from& customizeKey) {
    setOutput(customizeKey.output);
    setDisplay(customizeKey.display);
    setIsSFSymbol(customizeKey.isUsingSFSymbol);
}

void FromDetail::copy(const FromDetail& other) {
    setOutput(other.output());
    setDisplay(other.display());
    setIsSFSymbol(other.isSFSymbol());
}

Json FromDetail::toJson() const {
    Json out = Json::object();
    out["output"] = output_.toJson();
    out["display"] = display_;
    if (isSFSymbol_) out["isSFSymbol"] = true;
    return out;
}

std::shared_ptr<FromDetail> FromDetail::fromJson(const Json& value, const CodingPath& path) {
    json_read::object(value, path, "FromDetail");
    const FromKeycode output = FromKeycode::fromJson(json_read::member(value, "output", path), path / "output");
    std::string display = json_read::stringMember(value, "display", path);
    const bool isSFSymbol = json_read::boolMemberOr(value, "isSFSymbol", path, false);
    return std::make_shared<FromDetail>(output, std::move(display), isSFSymbol, KeycodeRegion::ANSI);
}

std::string FromDetail::spokenName() const { return spokenKeyName(display(), isSFSymbol(), output().rawValue()); }

} // namespace kq
