#pragma once

// The rule generator: a configuration's keys turned into Karabiner-Elements manipulators and
// rules, written as text from fixed pieces. Every failure is an ExportError.
//
// Pieces, from the top down:
//   keymapAndCombo_allApp         the whole rule document          (RuleDocument.h)
//   comboRule                     one slot's combo rule            (ComboRule.h)
//   comboManipulators             one combo's manipulators, with the multi-tap forms
//                                                                  (ComboManipulators.h)
//   appAndItsLayers_keyboardKey   one slot's keymap rule (this file)
//   keyManipulators               one key's manipulators in one slot and layer (this file)
//   keyMultiTap(Hold)Manipulators the multi-tap forms            (KeyMultiTapManipulators.h)
//   duration, repeat and multi-tap templates shared by keys and combos
//                                                                  (ManipulatorTemplates.h)
//   toString_TapHoldParameters    a target's tap/hold events     (TapHoldEvents.h)
//   multiActionEvents             a multi-tap step's events       (MultiTapStepEvents.h)
//   macroEvents, macroStepEvents  a macro's events                (MacroEvents.h)
//   parametersJSON                timing parameters               (TimingParameters.h)
//   getKeycodeInfo_TapHold, toEventJSON, modifiersJSON            (EventTexts.h)
//   keyConditions, comboConditions and their pieces               (RuleConditions.h)

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "export/EventTexts.h"
#include "export/ExportError.h"
#include "export/JsonText.h"
#include "export/KeyMultiTapManipulators.h"
#include "export/MacroEvents.h"
#include "export/MultiTapStepEvents.h"
#include "export/RuleConditions.h"
#include "export/TapHoldEvents.h"
#include "export/TimingParameters.h"
#include "export/VariableNames.h"
#include "keycodes/KeycodeRegion.h"
#include "keycodes/Layer.h"
#include "model/document/ConditionSlot.h"

namespace kq {

class ConditionDetail;
class Configuration;
class DeviceDetail;
class DeviceSections;
class FromDetail;
class KeyboardKey;
class Keymap;
class MacroCollection;
class Selections;
class ToDetail;

// The walking orders of the generator.
inline constexpr std::array<SpecificCondition, kConditionCount> kExportConditionOrder{
    SpecificCondition::condition1, SpecificCondition::condition2, SpecificCondition::condition3,
    SpecificCondition::condition4, SpecificCondition::condition5, SpecificCondition::condition6,
    SpecificCondition::condition7, SpecificCondition::condition8, SpecificCondition::condition9,
    SpecificCondition::condition0};
inline constexpr std::array<Layer, kLayerCount> kExportLayerOrder{Layer::layer1, Layer::layer2, Layer::layer3,
                                                                  Layer::layer4, Layer::layer5, Layer::layer6,
                                                                  Layer::layer7, Layer::layer8, Layer::layer0};

// The name of an error's case, its textual form in diagnostics and previews.
std::string_view caseName(ExportError::Case errorCase);

// One key's manipulators in one slot and layer: one manipulator object, or several joined by
// commas (repeat and multi-tap forms). None when the target has no effect (neither half set, or
// only the hold half with tap/hold off) or the slot is off. With tap/hold on, a target with only
// its tap half is the plain manipulator of that half, and one with only its hold half taps as the
// key itself (see writesTapHold). With
// `ignoreUserJSON` false an enabled user JSON is returned as stored, after checking that it is a
// list of JSON objects (invalidUserJSON otherwise). `context` names the target's variables. Given
// the key, a base-layer target of a slot stands aside on the layers where the key types Default's
// target (keyStandAsideConditions).
std::optional<std::string> keyManipulators(const FromDetail& fromDetail, ToDetail& toDetail, Layer layer,
                                           SpecificCondition condition, const ConditionDetail& conditionDetail,
                                           const DeviceDetail& deviceDetail, KeycodeRegion keycodeRegion,
                                           const MacroCollection& macroCollection, bool ignoreUserJSON,
                                           const ExportContext& context = ExportContext(),
                                           const KeyboardKey* key = nullptr);

// The keymap rule of one slot: the manipulators of every enabled key of the devices in use,
// layer1 … layer8 then layer0, devices other, main, mouse, except that all manipulators of a
// source key with a delayed action (duration, repeat, multi-tap, or a user JSON that has one) come
// before those of other source keys, each group keeping that order. None for a switched-off slot or
// when no key yields a manipulator. A key that fails is kept in `failures` with its place, and the
// walk goes on; the first failure of the export moves the editor's selection to its key (key, layer,
// slot). No rule comes back once anything failed.
std::optional<std::string> appAndItsLayers_keyboardKey(const ConditionDetail& conditionDetail,
                                                       SpecificCondition condition, const Keymap& keymap,
                                                       const MacroCollection& macroCollection,
                                                       KeycodeRegion keycodeRegion, const DeviceSections& validSections,
                                                       Selections& selections, ExportFailures& failures);
// The same written at the end of `out`, as the rule document writes its rules, naming the targets
// in the document's `context`; false, with `out` as it was, when there is no rule.
bool appendKeymapRule(std::string& out, const ConditionDetail& conditionDetail, SpecificCondition condition,
                      const Keymap& keymap, const MacroCollection& macroCollection, KeycodeRegion keycodeRegion,
                      const DeviceSections& validSections, Selections& selections, ExportFailures& failures,
                      ExportContext& context);
// The same alone: throws the failures of this slot.
std::optional<std::string> appAndItsLayers_keyboardKey(const ConditionDetail& conditionDetail,
                                                       SpecificCondition condition, const Keymap& keymap,
                                                       const MacroCollection& macroCollection,
                                                       KeycodeRegion keycodeRegion, const DeviceSections& validSections,
                                                       Selections& selections);

// Texts the remap inspector stores as a target's user JSON when the user switches it on.
inline constexpr std::string_view kNoValidCustomization = "there is no Valid Customization";
inline constexpr std::string_view kPreviewErrorPrefix =
    "Error: Unable to generate JSON. When Export setting to Karabiner-Elements, please toggle off this section or "
    "Fail to Import settings. Error: ";
// Whether a user JSON text is one of those notes rather than a rule of the user's.
inline bool isUserJSONNote(std::string_view text) {
    return text == kNoValidCustomization || text.starts_with(kPreviewErrorPrefix);
}

// The remap inspector's rendering of `target` (a target of `key`) for a slot and layer, with the
// target's own user JSON ignored: the manipulators, kNoValidCustomization when there are none, or
// kPreviewErrorPrefix and the error's case name. None when no device of the keymap holds the key.
std::optional<std::string> userJSONPreview(const Configuration& configuration, const KeyboardKey& key, ToDetail& target,
                                           Layer layer, SpecificCondition condition);

} // namespace kq
