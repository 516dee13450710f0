#pragma once

// The one error of rule generation. It stops the whole export; its message is what the user
// sees. Cases that point at a model object hold a shared reference to it (not a copy), so the
// message shows the object's values at the time it is built. The rule walkers add where it
// happened (the key or combo, its condition slot and layer) in the words the editor shows, and go
// on walking: the error that leaves the export carries every further failure as well, so all of
// them are named at once.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keycodes/MemberEnum.h"
#include "model/document/ConditionSlot.h"

// The cases of ExportError, in order; a case's raw value is its name. Besides the key-code and
// macro cases:
//   invalidDeviceIdentifier  a device identifier that is switched on is not a whole number
//   invalidFingerCount       the finger count of a finger-count slot is not a whole number
//   invalidConditionPattern  a bundle identifier or input-source language does not compile as a
//                            regular expression
//   invalidUserJSON          the user JSON of a target is not a list of JSON objects
//   userJSONPlaceholder      the user JSON of a target is one of the texts the editor stores when it
//                            has no rule to offer (kNoValidCustomization, kPreviewErrorPrefix …)
//   invalidTimingValue       a timing value has no whole number of milliseconds in 0 … 2147483647
//   internalError            a state the generator never expects; reported instead of crashing
// clang-format off
#define KQ_EXPORT_ERROR_CASES(X) \
    X(invalidKeycodeList_from) X(invalidKeycodeList_tap) X(invalidKeycodeList_hold) \
    X(invalidKeycodeList_multiAction) X(invalidMicroAction) X(invalidMacroInMacroCollection) \
    X(emptyMacroAction) X(invalidIDinKeymap) X(shortageOfSimultaneous) X(emptyPreset) \
    X(invalidDeviceIdentifier) X(invalidFingerCount) X(invalidConditionPattern) X(invalidUserJSON) \
    X(userJSONPlaceholder) X(invalidTimingValue) X(internalError)
// clang-format on

namespace kq {

class DeviceDetail;
class FromDetail;
class OutputAndDisplay;
class ToDetail;
class ToDetail_macro;

// A keycap's label as a message names it: its text, or for a label drawn as a symbol (or an empty
// one) the key's name in words ("left command" for left_command).
std::string labelInWords(std::string_view display, bool isSymbol, std::string_view keyName);

// How a message shows the names in it (legends, device and slot names, up to a thousand
// characters each): shortened in the middle to kNameInMessage characters, or whole (for details).
enum class NameLength : std::uint8_t { shortened, whole };
inline constexpr std::size_t kNameInMessage = 60;

// Where an error happened, in the words the editor shows: a key (its legend and the name of the
// device that holds it) or a combo (its keys' legends), with the condition slot's name and the
// layer; or a device or a condition slot alone, for an error that every key of it meets.
struct ExportPlace {
    enum class Kind : std::uint8_t { key, combo, device, condition };
    Kind kind = Kind::key;
    std::string name;   // a key's legend, a combo's keys ("“J” + “K”"), a device's or a slot's name
    std::string device; // a key's device
    std::string slot;   // a key's or a combo's condition slot
    std::string layer;  // a key's or a combo's layer: "Base", "Layer 1" …

    // "Key “R” on mainKeyboard (condition “Default”, Base)", "Combo “J” + “K” (…)",
    // "Device “mainKeyboard”", "Condition “Safari”".
    std::string text(NameLength names = NameLength::shortened) const;
    friend bool operator==(const ExportPlace&, const ExportPlace&) = default;
};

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
    // `field` is the identifier's key: "vendor_id", "product_id" or "location_id" (the message
    // names it so too, as the device form labels it).
    static ExportError invalidDeviceIdentifier(std::shared_ptr<const DeviceDetail> device, std::string field);
    static ExportError invalidFingerCount(SpecificCondition condition);
    // `field` is "bundle_identifiers" or "input_sources".
    static ExportError invalidConditionPattern(SpecificCondition condition, std::string field);
    static ExportError invalidUserJSON(std::shared_ptr<const ToDetail> toDetail);
    static ExportError userJSONPlaceholder(std::shared_ptr<const ToDetail> toDetail);
    // `field` is the name of the target's setting that holds the value.
    static ExportError invalidTimingValue(std::shared_ptr<const ToDetail> toDetail, std::string field);
    static ExportError internalError(std::string where);

    Case errorCase() const { return case_; }
    // The failure belongs to a device or a condition slot (an identifier, the finger count, a
    // pattern), not to the key or combo that met it: it marks and selects none of them.
    bool isOfDeviceOrSlot() const;

    // The English text shown to the user: each failure as its place, then what is wrong. No
    // internal names (key code cases, setting names) appear in it; long names are shortened.
    std::string message() const;
    const char* what() const noexcept override;
    // What is wrong, without the place.
    std::string problem(NameLength names = NameLength::shortened) const;
    // The failures in walking order, this one first: each as its place and its problem.
    std::vector<std::string> failureLines(NameLength names = NameLength::shortened) const;

    // The objects at fault; null where the case carries none.
    const std::shared_ptr<const FromDetail>& fromDetail() const { return fromDetail_; }
    const std::shared_ptr<const ToDetail>& toDetail() const { return toDetail_; }
    const std::shared_ptr<const OutputAndDisplay>& outputAndDisplay() const { return oad_; }
    const std::shared_ptr<const ToDetail_macro>& toDetailMacro() const { return step_; }
    const std::shared_ptr<const DeviceDetail>& deviceDetail() const { return device_; }
    const std::optional<SpecificCondition>& condition() const { return condition_; }
    const std::string& field() const { return field_; }

    // Where it happened; none until a rule walker sets it.
    void setPlace(ExportPlace place) { place_ = std::move(place); }
    const std::optional<ExportPlace>& place() const { return place_; }
    // The failures met after this one in the same export, in walking order.
    const std::vector<ExportError>& others() const { return others_; }
    void addOther(ExportError other) { others_.push_back(std::move(other)); }

private:
    explicit ExportError(Case errorCase) : case_(errorCase) {}

    Case case_;
    std::shared_ptr<const FromDetail> fromDetail_;
    std::shared_ptr<const ToDetail> toDetail_;
    std::shared_ptr<const OutputAndDisplay> oad_;
    std::shared_ptr<const ToDetail_macro> step_;
    std::shared_ptr<const DeviceDetail> device_;
    std::optional<SpecificCondition> condition_;
    std::optional<ExportPlace> place_;
    std::vector<ExportError> others_;
    std::string field_;
    mutable std::string what_;
};

KQ_DEFINE_MEMBER_TRAITS(ExportError::Case, "ExportError.Case", KQ_EXPORT_ERROR_CASES)

// The failures of one export, collected as the rule walkers meet them. A failure of a device or a
// condition slot (identifiers, finger count, patterns) is kept once, however many keys meet it.
class ExportFailures {
public:
    // Keeps `error` at `place` (the key or combo being written); true when it is the first.
    bool add(ExportError error, ExportPlace place);
    bool empty() const { return failures_.empty(); }
    // Throws the first failure, carrying the others; nothing when there is none.
    void throwIfAny();

private:
    std::vector<ExportError> failures_;
};

} // namespace kq
