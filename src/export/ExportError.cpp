#include "export/ExportError.h"

#include "model/actions/OutputAndDisplay.h"
#include "model/actions/ToDetail.h"
#include "model/actions/ToDetail_macro.h"
#include "model/document/DeviceDetail.h"
#include "model/document/FromDetail.h"

namespace kq {

namespace {

// "letter_keys(a)": the category, then the key within it.
template <class Keycode>
std::string describe(const Keycode& keycode) {
    std::string text(keycode.categoryKey());
    text += '(';
    text += keycode.rawValue();
    text += ')';
    return text;
}

std::string keyText(const OutputAndDisplay* record) {
    if (!record) return "Output: , Display: ";
    return "Output: " + describe(record->output()) + ", Display: " + record->display();
}

std::string keyText(const FromDetail* detail) {
    if (!detail) return "Output: , Display: ";
    return "Output: " + describe(detail->output()) + ", Display: " + detail->display();
}

std::string conditionName(const std::optional<SpecificCondition>& condition) {
    return condition ? std::string(displayName(*condition)) : std::string();
}

} // namespace

ExportError ExportError::invalidKeycodeList_from(std::shared_ptr<const FromDetail> fromDetail) {
    ExportError error(Case::invalidKeycodeList_from);
    error.fromDetail_ = std::move(fromDetail);
    return error;
}

ExportError ExportError::invalidKeycodeList_tap(std::shared_ptr<const ToDetail> toDetail) {
    ExportError error(Case::invalidKeycodeList_tap);
    error.toDetail_ = std::move(toDetail);
    return error;
}

ExportError ExportError::invalidKeycodeList_hold(std::shared_ptr<const ToDetail> toDetail) {
    ExportError error(Case::invalidKeycodeList_hold);
    error.toDetail_ = std::move(toDetail);
    return error;
}

ExportError ExportError::invalidKeycodeList_multiAction(std::shared_ptr<const OutputAndDisplay> oad) {
    ExportError error(Case::invalidKeycodeList_multiAction);
    error.oad_ = std::move(oad);
    return error;
}

ExportError ExportError::invalidMicroAction(std::shared_ptr<const ToDetail_macro> step) {
    ExportError error(Case::invalidMicroAction);
    error.step_ = std::move(step);
    return error;
}

ExportError ExportError::invalidMacroInMacroCollection() { return ExportError(Case::invalidMacroInMacroCollection); }
ExportError ExportError::emptyMacroAction() { return ExportError(Case::emptyMacroAction); }
ExportError ExportError::invalidIDinKeymap() { return ExportError(Case::invalidIDinKeymap); }
ExportError ExportError::shortageOfSimultaneous() { return ExportError(Case::shortageOfSimultaneous); }
ExportError ExportError::emptyPreset() { return ExportError(Case::emptyPreset); }

ExportError ExportError::invalidDeviceIdentifier(std::shared_ptr<const DeviceDetail> device, std::string field) {
    ExportError error(Case::invalidDeviceIdentifier);
    error.device_ = std::move(device);
    error.field_ = std::move(field);
    return error;
}

ExportError ExportError::invalidFingerCount(SpecificCondition condition) {
    ExportError error(Case::invalidFingerCount);
    error.condition_ = condition;
    return error;
}

ExportError ExportError::invalidConditionPattern(SpecificCondition condition, std::string field) {
    ExportError error(Case::invalidConditionPattern);
    error.condition_ = condition;
    error.field_ = std::move(field);
    return error;
}

ExportError ExportError::invalidUserJSON(std::shared_ptr<const ToDetail> toDetail) {
    ExportError error(Case::invalidUserJSON);
    error.toDetail_ = std::move(toDetail);
    return error;
}

ExportError ExportError::invalidTimingValue(std::shared_ptr<const ToDetail> toDetail, std::string field) {
    ExportError error(Case::invalidTimingValue);
    error.toDetail_ = std::move(toDetail);
    error.field_ = std::move(field);
    return error;
}

ExportError ExportError::internalError(std::string where) {
    ExportError error(Case::internalError);
    error.field_ = std::move(where);
    return error;
}

std::string ExportError::message() const {
    switch (case_) {
    case Case::invalidKeycodeList_from:
        return "The 'from' key does not exist in the key code list. " + keyText(fromDetail_.get());
    case Case::invalidKeycodeList_tap:
        return "A key used in the 'tap' action does not exist in the key code list. " +
               keyText(toDetail_ ? toDetail_->outputAndDisplay_tap().get() : nullptr);
    case Case::invalidKeycodeList_hold:
        return "A key used in the 'hold' action does not exist in the key code list. " +
               keyText(toDetail_ ? toDetail_->outputAndDisplay_hold().get() : nullptr);
    case Case::invalidKeycodeList_multiAction:
        return "A key used in the multi-action does not exist in the key code list. " + keyText(oad_.get());
    case Case::invalidMicroAction:
        return "A key used in the micro action does not exist in the key code list. " +
               keyText(step_ ? step_->outputAndDisplay().get() : nullptr);
    case Case::invalidMacroInMacroCollection:
        return "The assigned macro could not be found. It may have been deleted.";
    case Case::emptyMacroAction:
        return "The assigned macro is empty and contains no actions.";
    case Case::invalidIDinKeymap:
        return "A key assigned to the combo could not be found on the keyboard.";
    case Case::shortageOfSimultaneous:
        return "A combo must include at least two simultaneous key presses.";
    case Case::emptyPreset:
        return "This preset does not contain any customizations.";
    case Case::invalidDeviceIdentifier:
        return "A device identifier must be a whole number. Device: " + (device_ ? device_->device_name() : "") +
               ", Field: " + field_;
    case Case::invalidFingerCount:
        return "The finger count of a condition must be a whole number. Condition: " + conditionName(condition_);
    case Case::invalidConditionPattern:
        return std::string(field_ == "input_sources" ? "The input source language"
                                                     : "The bundle identifier") +
               " of a condition is not a valid regular expression. Condition: " + conditionName(condition_);
    case Case::invalidUserJSON:
        return "The custom JSON of this key or combo is not valid JSON.";
    case Case::invalidTimingValue: {
        std::string text = "A timing value must be a whole number of milliseconds from 0 to 2147483647. ";
        if (key_) text += keyText(key_.get()) + ", ";
        return text + "Field: " + field_;
    }
    case Case::internalError:
        return "The export stopped on an internal error. " + field_;
    }
    return {};
}

const char* ExportError::what() const noexcept {
    try {
        what_ = message();
    } catch (...) {
        return "ExportError";
    }
    return what_.c_str();
}

} // namespace kq
