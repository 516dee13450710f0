#pragma once

// The one error of rule generation. It stops the whole export; its message is what the user
// sees. Cases that point at a model object hold a shared reference to it (not a copy), so the
// message shows the object's values at the time it is built.

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "keycodes/MemberEnum.h"
#include "model/document/ConditionSlot.h"

// The cases of ExportError, in order; a case's raw value is its name. Besides the key-code and
// macro cases:
//   invalidDeviceIdentifier  a device identifier that is switched on is not a whole number
//   invalidFingerCount       the finger count of a finger-count slot is not a whole number
//   invalidConditionPattern  a bundle identifier or input-source language does not compile as a
//                            regular expression
//   invalidUserJSON          the user JSON of a target is not a list of JSON objects
//   invalidTimingValue       a timing value has no whole number of milliseconds in 0 … 2147483647
//   internalError            a state the generator never expects; reported instead of crashing
// clang-format off
#define KQ_EXPORT_ERROR_CASES(X) \
    X(invalidKeycodeList_from) X(invalidKeycodeList_tap) X(invalidKeycodeList_hold) \
    X(invalidKeycodeList_multiAction) X(invalidMicroAction) X(invalidMacroInMacroCollection) \
    X(emptyMacroAction) X(invalidIDinKeymap) X(shortageOfSimultaneous) X(emptyPreset) \
    X(invalidDeviceIdentifier) X(invalidFingerCount) X(invalidConditionPattern) X(invalidUserJSON) \
    X(invalidTimingValue) X(internalError)
// clang-format on

namespace kq {

class DeviceDetail;
class FromDetail;
class OutputAndDisplay;
class ToDetail;
class ToDetail_macro;

class ExportError : public std::exception {
public:
    enum class Case : std::uint8_t { KQ_EXPORT_ERROR_CASES(KQ_MEMBER_ENUM_CASE) };

    static ExportError invalidKeycodeList_from(std::shared_ptr<const FromDetail> fromDetail);
    static ExportError invalidKeycodeList_tap(std::shared_ptr<const ToDetail> toDetail);
    static ExportError invalidKeycodeList_hold(std::shared_ptr<const ToDetail> toDetail);
    static ExportError invalidKeycodeList_multiAction(std::shared_ptr<const OutputAndDisplay> oad);
    static ExportError invalidMicroAction(std::shared_ptr<const ToDetail_macro> step);
    static ExportError invalidMacroInMacroCollection();
    static ExportError emptyMacroAction();
    static ExportError invalidIDinKeymap();
    static ExportError shortageOfSimultaneous();
    static ExportError emptyPreset();
    // `field` is the identifier's name: "vendor_id", "product_id" or "location_id".
    static ExportError invalidDeviceIdentifier(std::shared_ptr<const DeviceDetail> device, std::string field);
    static ExportError invalidFingerCount(SpecificCondition condition);
    // `field` is "bundle_identifiers" or "input_sources".
    static ExportError invalidConditionPattern(SpecificCondition condition, std::string field);
    static ExportError invalidUserJSON(std::shared_ptr<const ToDetail> toDetail);
    // `field` is the name of the target's setting that holds the value.
    static ExportError invalidTimingValue(std::shared_ptr<const ToDetail> toDetail, std::string field);
    static ExportError internalError(std::string where);

    Case errorCase() const { return case_; }

    // The English text shown to the user.
    std::string message() const;
    const char* what() const noexcept override;

    // The objects at fault; null where the case carries none.
    const std::shared_ptr<const FromDetail>& fromDetail() const { return fromDetail_; }
    const std::shared_ptr<const ToDetail>& toDetail() const { return toDetail_; }
    const std::shared_ptr<const OutputAndDisplay>& outputAndDisplay() const { return oad_; }
    const std::shared_ptr<const ToDetail_macro>& toDetailMacro() const { return step_; }
    const std::shared_ptr<const DeviceDetail>& deviceDetail() const { return device_; }
    const std::optional<SpecificCondition>& condition() const { return condition_; }
    const std::string& field() const { return field_; }

    // The key whose target failed, added on the way up by the key manipulator where the case's
    // own payload cannot name it (timing values); named in the message.
    void setKey(std::shared_ptr<const FromDetail> key) { key_ = std::move(key); }
    const std::shared_ptr<const FromDetail>& key() const { return key_; }

private:
    explicit ExportError(Case errorCase) : case_(errorCase) {}

    Case case_;
    std::shared_ptr<const FromDetail> fromDetail_;
    std::shared_ptr<const ToDetail> toDetail_;
    std::shared_ptr<const OutputAndDisplay> oad_;
    std::shared_ptr<const ToDetail_macro> step_;
    std::shared_ptr<const DeviceDetail> device_;
    std::shared_ptr<const FromDetail> key_;
    std::optional<SpecificCondition> condition_;
    std::string field_;
    mutable std::string what_;
};

KQ_DEFINE_MEMBER_TRAITS(ExportError::Case, "ExportError.Case", KQ_EXPORT_ERROR_CASES)

} // namespace kq
