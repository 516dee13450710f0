#pragma once

// The manipulator templates that keys and combos share. A key and a combo differ only in the value
// of their "from" member (one key, or the simultaneous keys with their options); around it the
// duration, repeat and multi-tap manipulators are written alike. The plain and chord templates
// order their members differently for keys and combos and stay with each of them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keycodes/KeycodeRegion.h"
#include "model/actions/MultiTapHoldCollection.h"
#include "model/document/EffectiveTarget.h"

namespace kq {

class ExportContext;
class MacroCollection;
class ToDetail;

// What a template is filled with, held by the caller. `from` is the value of the "from" member
// followed by its comma; an empty conditions or parameters text leaves only white space inside its
// brackets.
struct ManipulatorTexts {
    std::string_view from;
    std::string_view conditions;
    std::string_view parameters;
    std::string_view tap;
    std::string_view hold;
    // The repeat style with a hold sent once held down (sendsHoldWhenHeldDown): the tap's events
    // while the key is down (TapHoldEventTexts::tapEventsWhileDown).
    bool holdWhenHeldDown = false;
    std::string_view tapWhileDown;
};

// A user JSON that is switched on, returned as stored. It is pasted into the file as it is, so it
// has to be a list of JSON objects or the whole file is lost: invalidUserJSON otherwise, and
// userJSONPlaceholder for one of the notes the inspector stores when it has no rule to offer.
std::string checkedUserJSON(const ToDetail& target);

// The duration-style manipulator.
std::string durationManipulator(const ManipulatorTexts& texts);
// The same, appended to `out`.
void appendDurationManipulator(std::string& out, const ManipulatorTexts& texts);

// The three manipulators of the repeat style, chained through the variables "repeat1_" and
// "repeat2_" + `id`. The two conditioned ones carry the parameters when
// `conditionedCarryParameters` is set (combos), and none otherwise (keys). With a hold sent once
// held down, the first press sends it by "to_if_held_down", and a key going down while it is still
// down (a roll) makes it type its tap.
std::string repeatManipulators(const ManipulatorTexts& texts, const std::string& id, bool conditionedCarryParameters);

// --- multi-tap -------------------------------------------------------------------------------------

// The steps that take part: with `eitherHalf` those with either half customized, otherwise those
// with a customized tap half. Numbered 1 … N in their order.
MultiTapHoldCollection::Steps usableSteps(const ToDetail& target, bool eitherHalf);
// hasMultiTapSteps, and takesEffect: whether the keymap rule writes a key with this target (in a
// slot that is switched on), are the model's (model/document/EffectiveTarget.h).

// The "from" values of the last step's and the other steps' templates, which may differ in their
// white space.
struct MultiTapFrom {
    std::string lastStep;
    std::string otherStep;
};

// The manipulators of the usable `steps` (not empty), from the last to the first: tap/hold off
// (`holdStyle` false) or on in the duration style (`holdStyle` true). `comboThreshold` goes to the
// steps' parameters; `context` names the target's variables. A failing step ends the operation.
std::vector<std::string> multiTapStepManipulators(const MultiTapFrom& from, const std::string& conditions,
                                                  const ToDetail& target, const MultiTapHoldCollection::Steps& steps,
                                                  const MacroCollection& macroCollection, KeycodeRegion keycodeRegion,
                                                  std::optional<double> comboThreshold, bool holdStyle,
                                                  const ExportContext& context);

// The first press with tap/hold off: sets <id>_1, then sends `events` and resets it after the delay.
std::string multiTapFirstPress(const std::string& from, const std::string& conditions, const std::string& parameters,
                               const std::string& events, const std::string& variable);

// The first press in the duration style, which also resets <id>_1 before the hold events.
enum class MemberOrder { conditionsFirst, parametersFirst };
std::string multiTapHoldFirstPress(const std::string& from, MemberOrder order, const std::string& conditions,
                                   const std::string& parameters, const std::string& tap, const std::string& hold,
                                   const std::string& variable);

} // namespace kq
