/*
 * Builds, changes and codes a key's source: its key code, label and symbol flag. Changes from a
 * palette key or another source go through the setters and leave the id alone.
 */
#include "model/document/FromDetail.h"

#include "keycodes/SpokenNames.h"
#include "model/actions/CustomizeKey.h"

namespace kq {

FromDetail::FromDetail(FromKeycode output, std::optional<std::string> display, std::optional<bool> isSFSymbol,
                       KeycodeRegion keycodeRegion)
    : id_(Uuid::random()), output_(output) {
    // With both given, the keytop is not looked up and the region has no effect.
    if (display && isSFSymbol) {
        display_ = std::move(*display);
        isSFSymbol_ = *isSFSymbol;
        return;
    }
    // With one given, only the other comes from the keytop: a label "X" without a flag stays "X"
    // and takes the flag of the region's keytop.
    const DisplayInfo info = output.displayInfo(keycodeRegion);
    display_ = display ? std::move(*display) : std::string(info.display);
    isSFSymbol_ = isSFSymbol ? *isSFSymbol : info.isSFSymbol;
}

void FromDetail::apply(const CustomizeKey_from& customizeKey) {
    setOutput(customizeKey.output);
    setDisplay(customizeKey.display);
    setIsSFSymbol(customizeKey.isUsingSFSymbol);
}

void FromDetail::copy(const FromDetail& other) { copyStored(*this, other); }

Json FromDetail::toJson() const {
    Json out = Json::object();
    writeStored(out, *this, JsonForm::file);
    return out;
}

std::shared_ptr<FromDetail> FromDetail::fromJson(const Json& value, const CodingPath& path) {
    json_read::object(value, path, "FromDetail");
    // The key code that Bare sets is provisional: "output" is required, so reading replaces it.
    auto source = std::make_shared<FromDetail>(Bare{});
    readStored(*source, value, path);
    return source;
}

std::string FromDetail::spokenName() const { return spokenKeyName(display(), isSFSymbol(), output().rawValue()); }

} // namespace kq
