/*
 * Turns a combo into the JSON text of its manipulators. comboManipulators settles first whether
 * anything is to be written, then gathers the parts that are the same for each condition list:
 * options, keys, event texts and parameters. For each list it picks one form, from multi-tap down
 * to plain, and joins the results. The two multi-tap functions build their "from" again out of the
 * keys text and give nothing when no step is usable, so that the caller falls back to a simpler
 * form. The preview runs the same path with user JSON ignored and turns an ExportError into text.
 */
#include "export/ComboManipulators.h"
#include "export/VariableNames.h"

#include "export/ExportError.h"
#include "export/JSONExporter.h"
#include "export/JsonText.h"
#include "export/ManipulatorTemplates.h"
#include "export/MacroEvents.h"
#include "export/RuleConditions.h"
#include "export/TapHoldEvents.h"
#include "export/TimingParameters.h"
#include "model/Diagnostics.h"
#include "model/actions/Combo.h"
#include "model/actions/Macro.h"
#include "model/actions/MultiTapHoldCollection.h"
#include "model/actions/ToDetail.h"
#include "model/document/ConditionDetail.h"
#include "model/document/Configuration.h"
#include "model/document/Keymap.h"

namespace kq {

namespace {

using Steps = MultiTapHoldCollection::Steps;

// The combo's target; a combo always has one, but a damaged document must not crash the export.
ToDetail& targetOf(const Combo& combo) {
    if (!combo.toDetail()) throw ExportError::internalError("A combo has no target.");
    return *combo.toDetail();
}

// The threshold entry when the combo's threshold is on, then the target's own parameters.
std::string comboParameters(const Combo& combo, const ToDetail& target, const std::optional<std::string>& own) {
    // With the threshold off and no parameters of the target's own, the result stays empty and the
    // "parameters" braces are written around nothing.
    std::string out;
    if (combo.isThresholdEnabled()) {
        out = std::string(kSimultaneousThresholdKey) +
              wholeMilliseconds(combo.comboThreshold(), target, "comboThreshold");
        // The comma is added here, between the two, so neither part may bring one of its own.
        if (own) out += ", " + *own;
    } else if (own) {
        out = *own;
    }
    return out;
}

// The multi-tap steps take the threshold as a number, not as the finished entry that
// comboParameters writes; nullopt stands for a threshold that is switched off.
std::optional<double> thresholdOf(const Combo& combo) {
    if (combo.isThresholdEnabled()) return combo.comboThreshold();
    return std::nullopt;
}

// The "from" of a combo: its options and keys.
struct SimultaneousFrom {
    // The entries without their braces; empty when simultaneousOptions gave none, which leaves an
    // empty but valid object.
    std::string options;
    // The key objects already joined by commas, without the brackets of the list.
    std::string keys;

    // From the "simultaneous_options" brace to the end of its modifiers; `afterBrace` is the white
    // space written after the options' opening brace.
    std::string inner(std::string_view afterBrace, std::string_view indent) const {
        // `indent` is that of the members themselves; what stands inside them gets four spaces
        // more. With the 8 spaces of member() the options start at column 12 and their closing
        // brace returns to 8.
        const std::string in(indent);
        return "\"simultaneous_options\": {" + std::string(afterBrace) + "\n" + in + "    " + options + "\n" + in +
               "},\n" + in + "\"simultaneous\": [\n" + in + "    " + keys + "\n" + in + "],\n" + in +
               "\"modifiers\": { \"optional\": [\"any\"] }";
    }

    // The value of "from" and its comma, in the templates indented by four spaces.
    std::string member(std::string_view afterBrace = "") const {
        // The closing comma belongs to this text: chordManipulator puts "to_if_alone" right after
        // it and adds none. A template that wrote its own comma as well would produce invalid
        // JSON.
        return "{\n        " + inner(afterBrace, "        ") + "\n    },";
    }
};

// Takes the "from" in parts instead of t.from, because its members are indented by 24 spaces and
// not by 8. Of the two halves only t.tap is written, so a target with a single half set must have
// its events there.
std::string plainManipulator(const SimultaneousFrom& from, const ManipulatorTexts& t) {
    const std::string in20(20, ' ');
    const std::string in24(24, ' ');
    return concat({"{   \n",
                   in20,
                   "\"type\": \"basic\",\n",
                   in20,
                   "\"conditions\": [\n",
                   in24,
                   t.conditions,
                   "\n",
                   in20,
                   "],\n",
                   in20,
                   "\"parameters\": {\n",
                   in24,
                   t.parameters,
                   "\n",
                   in20,
                   "},\n",
                   in20,
                   "\"from\": {\n",
                   in24,
                   from.inner("", in24),
                   "\n",
                   in20,
                   "},\n",
                   in20,
                   "\"to\": [\n",
                   in24,
                   t.tap,
                   "\n",
                   in20,
                   "]\n                }"});
}

// The hold goes to "to", sent as soon as the keys are pressed, and the tap to "to_if_alone", sent
// when they are released with no other key in between. The hold is therefore sent on a tap too,
// which suits modifiers but not a hold that types something.
std::string chordManipulator(const ManipulatorTexts& t) {
    return concat(
        {"{\n    \"description\": \"タップホールド Chord\",\n    \"type\": \"basic\",\n    \"conditions\": [\n        ",
         t.conditions, "\n    ],\n    \"parameters\": {\n        ", t.parameters, "\n    },\n    \"from\": ", t.from,
         "\n    \"to_if_alone\": [\n        ", t.tap, "\n    ],\n    \"to\": [\n        ", t.hold, "\n    ]\n}"});
}

} // namespace

// Entries come in a fixed order, whatever is set. With uninterrupted detection and
// key_up_when_all_keys_up on and both orders insensitive, the result is
// "detect_key_down_uninterruptedly": true, "key_up_when": "all".
std::optional<std::string> simultaneousOptions(const Combo& combo) {
    std::vector<std::string> entries;
    if (combo.detect_key_down_uninterruptedly()) entries.emplace_back("\"detect_key_down_uninterruptedly\": true");
    auto order = [&](OrderType type, std::string_view key) {
        // An insensitive order is expressed by leaving its key out, so it adds no entry and a
        // combo with nothing else set ends in nullopt.
        if (type == OrderType::insensitive) {
            printDiagnostic("");
            return;
        }
        std::string entry = "\"";
        entry += key;
        entry += "\": \"";
        entry += rawValue(type);
        entry += "\"";
        entries.push_back(std::move(entry));
    };
    order(combo.key_down_order(), "key_down_order");
    order(combo.key_up_order(), "key_up_order");
    if (combo.key_up_when_all_keys_up()) entries.emplace_back("\"key_up_when\": \"all\"");
    if (entries.empty()) return std::nullopt;
    return joinNonEmpty(entries, ", ");
}

// Checks the count before gathering the keymap's keys, so a combo that is too short fails without
// that work. The gathered keys are a temporary that lives until the call in the return statement
// is done.
std::string simultaneousKeys(const std::vector<CustomUUID>& simultaneouses, const Keymap& keymap,
                             KeycodeRegion keycodeRegion) {
    if (simultaneouses.size() < 2) throw ExportError::shortageOfSimultaneous();
    return simultaneousKeys(simultaneouses, ComboKeys(keymap), keycodeRegion);
}

std::string simultaneousKeys(const std::vector<CustomUUID>& simultaneouses, const ComboKeys& keys,
                             KeycodeRegion keycodeRegion) {
    if (simultaneouses.size() < 2) throw ExportError::shortageOfSimultaneous();
    printDiagnostic(std::to_string(simultaneouses.size()));
    std::vector<std::string> objects;
    objects.reserve(simultaneouses.size());
    // One key that cannot be resolved ends the whole combo: leaving it out would write a combo
    // that fires on fewer keys than the user chose.
    for (const CustomUUID& entry : simultaneouses) {
        const KeyboardKey* found = keys.key(entry.id);
        if (!found) throw ExportError::invalidIDinKeymap();
        if (!found->fromDetail()) throw ExportError::internalError("A key has no source.");
        const KarabinerEvent event = found->fromDetail()->output().karabinerKey(keycodeRegion);
        // An event whose type reads key_code and whose value is a becomes {"key_code": "a"}.
        std::string object = "{\"";
        object += text(event.type);
        object += "\": \"";
        object += event.value;
        object += "\"}";
        objects.push_back(std::move(object));
    }
    // The 28 spaces line up with the first key in plainManipulator, which stands four past its
    // indent of 24. In the templates indented by four the later keys stand further in than the
    // first, which JSON ignores.
    return joinNonEmpty(objects, ",\n                            ");
}

std::optional<std::string> comboManipulators(const Combo& combo, Layer layer, SpecificCondition condition,
                                             const ConditionDetail& conditionDetail,
                                             const ConditionDetailCollection& slots, KeycodeRegion keycodeRegion,
                                             const MacroCollection& macroCollection, const Keymap& keymap,
                                             const DeviceSections& /*validSections*/, bool ignoreUserJSON,
                                             const ComboKeys* keys, const ExportContext& context) {
    // A combo without a target throws here, before any of the checks that could return nullopt.
    ToDetail& target = targetOf(combo);
    // Comes before the checks on effect and slot, so enabled user JSON is returned even when
    // neither half of the target is customized.
    if (!ignoreUserJSON && target.isUserCustomJSONEnabled()) return checkedUserJSON(target);
    // A hold half with tap/hold off is dormant. Multi-tap steps are not: with no tap half for the
    // first press (a combo has no key of its own) they are refused below, by the combo's name.
    if (!target.hasEffect() && !hasMultiTapSteps(target)) return std::nullopt;
    if (!conditionDetail.isEnabled()) return std::nullopt;

    // Declared at function level because `keys` may point into it until the key texts below are
    // built; in a narrower scope the pointer would dangle.
    std::optional<ComboKeys> own;
    if (!keys) keys = &own.emplace(keymap);
    SimultaneousFrom from;
    from.options = simultaneousOptions(combo).value_or("");
    // Stands outside the try below: a failure here may concern a slot or device rather than this
    // combo's keys, and goes on without the target being marked at this point.
    const std::vector<std::string> conditionLists =
        comboConditions(combo.simultaneouses(), keymap, *keys, layer, condition, conditionDetail, slots);
    try {
        from.keys = simultaneousKeys(combo.simultaneouses(), *keys, keycodeRegion);
    } catch (const ExportError&) {
        target.setError(true);
        throw;
    }

    // Built once, ahead of the loop over the condition lists, since the events do not depend on
    // the conditions.
    const TapHoldEventTexts texts =
        toString_TapHoldParameters(target, macroCollection, keycodeRegion, std::nullopt, std::nullopt, context);
    const std::string fromMember = from.member();
    const std::string parameters = comboParameters(combo, target, texts.parameters);

    // The manipulators of one condition list.
    auto write = [&](const std::string& conditions) -> std::string {
        // Filled by position, so the order must follow the fields of ManipulatorTexts. Most of
        // these are texts, and two of them swapped could still compile and end up under the wrong
        // JSON key.
        const ManipulatorTexts fill{fromMember,
                                    conditions,
                                    parameters,
                                    texts.tapEvents,
                                    texts.holdEvents,
                                    sendsHoldWhenHeldDown(target),
                                    texts.tapEventsWhileDown};
        const bool duration = target.tapHoldType() == TapHoldType::duration;
        // The richest form is tried first. When no step is usable the code does not fail but goes
        // on to the tap/hold forms below, and from there to the plain one if needed.
        if (target.isTapHoldEnabled() && duration && target.isMultiTapHoldEnabled()) {
            if (auto text = comboMultiTapHoldManipulators(from.keys, combo, conditions, keycodeRegion, macroCollection,
                                                          context))
                return *text;
            printDiagnostic("multi Action is enabled but there is no valid Modification");
        }
        // A combo has no key of its own to tap: with only its hold half set it sends that half for both.
        if (writesTapHold(target, false)) {
            // The order decides where several conditions hold: duration wins over repeat, and
            // repeat over the check for a hold that must wait.
            if (duration) return durationManipulator(fill);
            if (target.repeatInEffect()) return repeatManipulators(fill, context.variableName(target), true);
            // A hold that types a macro waits until the keys are held down, as a duration's does.
            return sendsHoldWhenHeldDown(target) ? durationManipulator(fill) : chordManipulator(fill);
        }
        // Tap/hold on with nothing else to write: the one half that is set, alone.
        if (target.isTapHoldEnabled()) return plainManipulator(from, fill);
        // Reached only with tap/hold off, since the line above returns otherwise. A target with
        // tap/hold on and a style other than duration therefore never gets its multi-tap steps
        // written here.
        if (target.isMultiTapHoldEnabled()) {
            if (auto text =
                    comboMultiTapManipulators(from.keys, combo, conditions, keycodeRegion, macroCollection, context))
                return *text;
            printDiagnostic("multi Action is enabled but there is no valid Modification");
        }
        return plainManipulator(from, fill);
    };
    std::vector<std::string> written;
    // One text for each condition list: a combo with two lists gets its manipulators written
    // twice, differing in their conditions.
    written.reserve(conditionLists.size());
    for (const std::string& conditions : conditionLists) written.push_back(write(conditions));
    return joinNonEmpty(written, ",\n");
}

std::optional<std::string> comboMultiTapManipulators(const std::string& keys, const Combo& combo,
                                                     const std::string& conditions, KeycodeRegion keycodeRegion,
                                                     const MacroCollection& macroCollection,
                                                     const ExportContext& context) {
    // The options come first: their diagnostic lines are written even when no step is usable.
    const SimultaneousFrom from{simultaneousOptions(combo).value_or(""), keys};
    ToDetail& target = targetOf(combo);
    // With false, a step needs a customized tap half to count; one that has only a hold half is
    // left out.
    const Steps steps = usableSteps(target, false);
    if (steps.empty()) return std::nullopt;

    // The steps go ahead of the first press, and Karabiner-Elements tries manipulators in the
    // order of the list, so changing this order can change which one answers a press. The two
    // "from" texts differ in white space alone.
    std::vector<std::string> manipulators =
        multiTapStepManipulators({from.member(" "), from.member()}, conditions, target, steps, macroCollection,
                                 keycodeRegion, thresholdOf(combo), false, context);
    // The first press: the target's own tap, conditioned on the first variable.
    const TapHoldEventTexts first =
        toString_TapHoldParameters(target, macroCollection, keycodeRegion, 1, std::nullopt, context);
    // The 1 is the same index given for the event texts above; both belong to the first press and
    // have to change together.
    manipulators.push_back(multiTapFirstPress(from.member("   "), conditions,
                                              comboParameters(combo, target, first.parameters), first.tapEvents,
                                              auxiliaryVariableName(context.variableName(target), 1)));
    return joinNonEmpty(manipulators, ",\n");
}

std::optional<std::string> comboMultiTapHoldManipulators(const std::string& keys, const Combo& combo,
                                                         const std::string& conditions, KeycodeRegion keycodeRegion,
                                                         const MacroCollection& macroCollection,
                                                         const ExportContext& context) {
    // Built before the steps are looked at, as in comboMultiTapManipulators, so that the options'
    // diagnostic lines come out here too.
    const SimultaneousFrom from{simultaneousOptions(combo).value_or(""), keys};
    ToDetail& target = targetOf(combo);
    // With true, a step counts when either of its halves is customized, so a step with only a hold
    // is kept.
    const Steps steps = usableSteps(target, true);
    if (steps.empty()) return std::nullopt;

    std::vector<std::string> manipulators =
        multiTapStepManipulators({from.member(" "), from.member("   ")}, conditions, target, steps, macroCollection,
                                 keycodeRegion, thresholdOf(combo), true, context);
    const TapHoldEventTexts first = tapHoldEventTexts(target, macroCollection, keycodeRegion, 1, std::nullopt, context);
    // Unlike the first press of the tap-only form, this one carries hold events as well, since the
    // duration style sends both halves.
    manipulators.push_back(multiTapHoldFirstPress(
        from.member("   "), MemberOrder::conditionsFirst, conditions, comboParameters(combo, target, first.parameters),
        first.tapEvents, first.holdEvents, auxiliaryVariableName(context.variableName(target), 1)));
    return joinNonEmpty(manipulators, ",\n");
}

std::string comboUserJSONPreview(const Configuration& configuration, const Combo& combo, Layer layer,
                                 SpecificCondition condition) {
    try {
        const auto& keymap = configuration.keymap();
        const auto& conditions = configuration.conditionDetailCollection();
        // Tested from left to right, so validSections is asked only of a keymap that exists. The
        // failure is thrown inside the try and so reaches the caller as preview text.
        if (!keymap || !keymap->validSections() || !conditions || !configuration.macroCollection())
            throw ExportError::internalError("The configuration is incomplete.");
        ExportContext context;
        std::optional<NamedTarget> named;
        // Declared outside the if so that it lasts through the call below, where variable names
        // are asked of the context. Being declared after the context, it is also destroyed before
        // it.
        if (combo.toDetail()) named.emplace(context, *combo.toDetail(), targetName(combo.id(), condition, layer));
        // True leaves user JSON out, and nullptr has the keymap's keys gathered for this combo
        // alone.
        auto text = comboManipulators(combo, layer, condition, *conditions->conditionDetail(condition), *conditions,
                                      keymap->keycodeRegion(), *configuration.macroCollection(), *keymap,
                                      *keymap->validSections(), true, nullptr, context);
        if (!text) return std::string(kNoValidCustomization);
        return *text;
    } catch (const ExportError& error) {
        // Only an ExportError is turned into text; other exceptions leave the function.
        const std::string name(caseName(error.errorCase()));
        printDiagnostic("error: " + name);
        return std::string(kPreviewErrorPrefix) + name;
    }
}

} // namespace kq
