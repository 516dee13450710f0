#include "model/actions/ToDetail_macro.h"

#include "model/actions/CustomizeKey.h"

namespace kq {

ToDetail_macro::ToDetail_macro(ToKeycode output, std::optional<std::string> display, std::optional<bool> isSFSymbol,
                               Uuid id)
    : id_(id), withModifier_(std::make_shared<WithModifier>()) {
    std::string text = display ? std::move(*display) : std::string(output.displayInfo(KeycodeRegion::ANSI).display);
    const bool symbol = isSFSymbol ? *isSFSymbol : output.displayInfo(KeycodeRegion::ANSI).isSFSymbol;
    outputAndDisplay_ = std::make_shared<OutputAndDisplay>(output, std::move(text), symbol, Layer::layer0);
}

const std::shared_ptr<ToDetail_macro>& ToDetail_macro::placeholder() {
    // The same id in every run, so that a configuration with no step selected writes the same file
    // in every run.
    static const std::shared_ptr<ToDetail_macro> step = std::make_shared<ToDetail_macro>(
        ToKeycode::LetterKeys::a, std::string("none"), false, Uuid::named("no macro step selected"));
    return step;
}

void ToDetail_macro::apply(const OutputAndDisplay& outputAndDisplay, const WithModifier& withModifier) {
    outputAndDisplay_->copy(outputAndDisplay);
    withModifier_->copy(withModifier);
}

void ToDetail_macro::apply(const CustomizeKey_to& customizeKey) {
    setError(false);
    outputAndDisplay()->setOutput(customizeKey.output);
    outputAndDisplay()->setDisplay(customizeKey.display);
    outputAndDisplay()->setIsSFSymbol(customizeKey.isUsingSFSymbol);
}

Json ToDetail_macro::toJson(JsonForm form) const {
    Json out = Json::object();
    writeStored(out, *this, form);
    // The export's mark and the recording marker are display states: the members stay for readers
    // of the format, but a stored step is never marked.
    for (const auto key : unstoredMarkKeys) out[key] = false;
    return out;
}

std::shared_ptr<ToDetail_macro> ToDetail_macro::fromJson(const Json& value, const CodingPath& path) {
    json_read::object(value, path, "ToDetail_macro");
    auto step = std::make_shared<ToDetail_macro>(Bare{});
    readStored(*step, value, path);
    for (const auto key : unstoredMarkKeys) json_read::boolMember(value, key, path);
    step->error_ = false;
    step->indicator_ = false;
    return step;
}

} // namespace kq
