#include "export/JSONExporter.h"
#include "export/VariableNames.h"

#include <array>
#include <functional>
#include <unordered_set>
#include <vector>

#include "export/ExportPlaces.h"
#include "export/ManipulatorTemplates.h"
#include "export/VariableNames.h"
#include "model/Diagnostics.h"
#include "model/actions/Macro.h"
#include "model/actions/ToDetail.h"
#include "model/document/ConditionDetail.h"
#include "model/document/Configuration.h"
#include "model/document/DeviceDetail.h"
#include "model/document/DeviceRows.h"
#include "model/document/Devices.h"
#include "model/document/FromDetail.h"
#include "model/document/KeyboardKey.h"
#include "model/document/Keymap.h"
#include "model/document/Selections.h"

namespace kq {

namespace {

void appendPlainManipulator(std::string& out, const ManipulatorTexts& f) {
    appendAll(out, {"{\n                \"type\": \"basic\",\n                \"from\": ", f.from,
                    "\n                \"conditions\": [\n                    ", f.conditions,
                    "\n                ],\n                \"to\": [", f.tap, "]\n            }"});
}

void appendChordManipulator(std::string& out, const ManipulatorTexts& f) {
    appendAll(out,
              {"{\n    \"description\": \"タップホールド Chord\",\n    \"type\": \"basic\",\n    \"from\": ", f.from,
               "\n    \"conditions\": [\n        ", f.conditions, "\n    ],\n    \"parameters\": {\n        ",
               f.parameters, "\n    },\n    \"to_if_alone\": [\n        ", f.tap, "\n    ],\n    \"to\": [\n        ",
               f.hold, "\n    ]\n}"});
}

// The conditions of the keys of one device in one slot and layer. They are the same for all of those
// keys, so they are built once, when the first key to be written needs them; a slot or device that
// cannot be written still fails at that key.
class KeyConditions {
public:
    KeyConditions(const DeviceDetail& deviceDetail, Layer layer, SpecificCondition condition,
                  const ConditionDetail& conditionDetail)
        : deviceDetail_(deviceDetail), layer_(layer), condition_(condition), conditionDetail_(conditionDetail) {}

    const std::optional<std::string>& text() {
        if (!built_) {
            text_ = keyConditions(deviceDetail_, layer_, condition_, conditionDetail_);
            built_ = true;
        }
        if (!aside_) return text_;
        withAside_ = text_ ? *aside_ + ",\n" + *text_ : *aside_;
        return withAside_;
    }

    // The stand-aside conditions of the next key, before the shared ones (keyStandAsideConditions).
    void setAside(std::optional<std::string> aside) { aside_ = std::move(aside); }

private:
    const DeviceDetail& deviceDetail_;
    Layer layer_;
    SpecificCondition condition_;
    const ConditionDetail& conditionDetail_;
    bool built_ = false;
    std::optional<std::string> text_;
    std::optional<std::string> aside_;
    std::optional<std::string> withAside_;
};

// Appends one key's manipulators to `out` and returns whether any of them carries a
// "to_delayed_action".
bool renderKey(std::string& out, const FromDetail& fromDetail, ToDetail& toDetail, KeyConditions& keyConditions,
               KeycodeRegion region, const MacroCollection& macros, const ExportContext& context) {
    const std::optional<std::string>& conditions = keyConditions.text();
    const KarabinerEvent from = fromDetail.output().karabinerKey(region);
    const std::optional<KeycodeInfo> ownKey = ownKeyEvent(from.type, from.value);
    const std::string fromMember = concat({"{", fromKeyText(from.type, from.value), "},"});
    // The halves' events, checked only where they are written: multi-tap steps alone have none.
    std::optional<TapHoldEventTexts> texts;
    auto fill = [&] {
        if (!texts) texts = toString_TapHoldParameters(toDetail, macros, region, std::nullopt, ownKey, context);
        return ManipulatorTexts{fromMember,
                                conditions ? std::string_view(*conditions) : std::string_view(),
                                texts->parameters ? std::string_view(*texts->parameters) : std::string_view(),
                                texts->tapEvents,
                                texts->holdEvents,
                                sendsHoldWhenHeldDown(toDetail),
                                texts->tapEventsWhileDown};
    };
    if (toDetail.hasEffect()) fill();

    // Every multi-tap, duration and repeat manipulator set has a delayed action; plain and chord
    // manipulators have none.
    const bool tapHold = toDetail.isTapHoldEnabled();
    const bool duration = toDetail.tapHoldType() == TapHoldType::duration;
    if (tapHold && duration && toDetail.isMultiTapHoldEnabled()) {
        if (auto text =
                keyMultiTapHoldManipulators(from.type, from.value, toDetail, conditions, region, macros, context)) {
            out += *text;
            return true;
        }
        printDiagnostic("multi Action is enabled but there is no valid Modification");
    }
    if (writesTapHold(toDetail, ownKey.has_value())) {
        if (duration) {
            appendDurationManipulator(out, fill());
            return true;
        }
        if (toDetail.repeatInEffect()) {
            out += repeatManipulators(fill(), context.variableName(toDetail), false);
            return true;
        }
        // A chord's hold that types a macro waits until the key is held down, as a duration's does.
        if (sendsHoldWhenHeldDown(toDetail)) {
            appendDurationManipulator(out, fill());
            return true;
        }
        appendChordManipulator(out, fill());
        return false;
    }
    // Tap/hold on with nothing else to write: the one half that is set, alone.
    if (tapHold && toDetail.hasEffect()) {
        appendPlainManipulator(out, fill());
        return false;
    }
    if (toDetail.isMultiTapHoldEnabled()) {
        if (auto text =
                keyMultiTapManipulators(from.type, from.value, toDetail, conditions, region, macros, context, ownKey)) {
            out += *text;
            return true;
        }
        printDiagnostic("multi Action is enabled but there is no valid Modification");
    }
    appendPlainManipulator(out, fill());
    return false;
}

} // namespace

std::string_view caseName(ExportError::Case errorCase) {
    using C = ExportError::Case;
    switch (errorCase) {
    case C::invalidKeycodeList_from: return "invalidKeycodeList_from";
    case C::invalidKeycodeList_tap: return "invalidKeycodeList_tap";
    case C::invalidKeycodeList_hold: return "invalidKeycodeList_hold";
    case C::invalidKeycodeList_multiAction: return "invalidKeycodeList_multiAction";
    case C::invalidMicroAction: return "invalidMicroAction";
    case C::invalidMacroInMacroCollection: return "invalidMacroInMacroCollection";
    case C::emptyMacroAction: return "emptyMacroAction";
    case C::invalidIDinKeymap: return "invalidIDinKeymap";
    case C::shortageOfSimultaneous: return "shortageOfSimultaneous";
    case C::emptyPreset: return "emptyPreset";
    case C::invalidDeviceIdentifier: return "invalidDeviceIdentifier";
    case C::invalidFingerCount: return "invalidFingerCount";
    case C::invalidConditionPattern: return "invalidConditionPattern";
    case C::invalidUserJSON: return "invalidUserJSON";
    case C::userJSONPlaceholder: return "userJSONPlaceholder";
    case C::invalidTimingValue: return "invalidTimingValue";
    case C::internalError: return "internalError";
    }
    return "internalError";
}

namespace {

// Appends one key's manipulators to `out` and returns whether any of them carries a
// "to_delayed_action"; none, with nothing written, when the target writes no manipulator.
std::optional<bool> keyManipulators(std::string& out, const FromDetail& fromDetail, ToDetail& toDetail,
                                    KeyConditions& keyConditions, const ConditionDetail& conditionDetail,
                                    KeycodeRegion keycodeRegion, const MacroCollection& macroCollection,
                                    bool ignoreUserJSON, const ExportContext& context) {
    if (!ignoreUserJSON && toDetail.isUserCustomJSONEnabled()) {
        const std::string text = checkedUserJSON(toDetail);
        out += text;
        return anyListedObjectHas(text, "to_delayed_action");
    }
    // A hold half with tap/hold off is dormant: the key types as it always did. Multi-tap steps are
    // written even without a tap half: the first press then types the key itself.
    if (!toDetail.hasEffect() && !hasMultiTapSteps(toDetail)) {
        printDiagnostic("Neither half of the target is customized");
        return std::nullopt;
    }
    if (!conditionDetail.isEnabled()) {
        printDiagnostic("The condition slot is switched off");
        return std::nullopt;
    }
    return renderKey(out, fromDetail, toDetail, keyConditions, keycodeRegion, macroCollection, context);
}

// The "from" key of a key's manipulators: its event type and name.
struct SourceKey {
    KarabinerEventType type;
    std::string_view name;
    friend bool operator==(const SourceKey&, const SourceKey&) = default;
};

struct SourceKeyHash {
    std::size_t operator()(const SourceKey& key) const noexcept {
        return std::hash<std::string_view>{}(key.name) * 31 + static_cast<std::size_t>(key.type);
    }
};

// While a key with a delayed action is down and the next key goes down, Karabiner-Elements sends
// the pending tap only after the output of the next key if that key's manipulator stands earlier
// in the rule: a fast roll comes out transposed. So the manipulators of every source key that has
// a delayed action anywhere in the rule come first. The partition is stable and moves all of a
// source key's manipulators together, so each key's layer and device order stays as it was.
void putDelayedKeysFirst(WrittenTexts& manipulators, const std::vector<SourceKey>& sources,
                         const std::vector<bool>& delayed) {
    std::unordered_set<SourceKey, SourceKeyHash> delayedSources;
    for (std::size_t i = 0; i < sources.size(); ++i)
        if (delayed[i]) delayedSources.insert(sources[i]);
    std::vector<bool> first(sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) first[i] = delayedSources.contains(sources[i]);
    manipulators.putFirst(first);
}

} // namespace

std::optional<std::string> keyManipulators(const FromDetail& fromDetail, ToDetail& toDetail, Layer layer,
                                           SpecificCondition condition, const ConditionDetail& conditionDetail,
                                           const DeviceDetail& deviceDetail, KeycodeRegion keycodeRegion,
                                           const MacroCollection& macroCollection, bool ignoreUserJSON,
                                           const ExportContext& context, const KeyboardKey* key) {
    KeyConditions conditions(deviceDetail, layer, condition, conditionDetail);
    if (key && layer == Layer::layer0) conditions.setAside(keyStandAsideConditions(*key, condition));
    std::string text;
    if (!keyManipulators(text, fromDetail, toDetail, conditions, conditionDetail, keycodeRegion, macroCollection,
                         ignoreUserJSON, context))
        return std::nullopt;
    return text;
}

bool appendKeymapRule(std::string& out, const ConditionDetail& conditionDetail, SpecificCondition condition,
                      const Keymap& keymap, const MacroCollection& macroCollection, KeycodeRegion keycodeRegion,
                      const DeviceSections& validSections, Selections& selections, ExportFailures& failures,
                      ExportContext& context) {
    if (!conditionDetail.isEnabled()) return false;
    printDiagnostic("now starting appAndItsLayers_keyboardKey");
    const std::size_t start = out.size();
    std::string description = "Keymap Layer1...8 and Default";
    if (condition != SpecificCondition::condition0) description += " in " + jsonEscaped(conditionDetail.name());
    appendAll(out,
              {"    {\n        \"description\": \"", description, "\",\n        \"manipulators\": [\n            "});
    WrittenTexts manipulators(out, ",\n                ");
    // The source key of each manipulator and whether it has a delayed action.
    std::vector<SourceKey> sources;
    std::vector<bool> delayed;
    // Read in place of the slots that share the default target, so that exporting does not give
    // every such slot a target of its own. A default target sends nothing and is never marked.
    std::shared_ptr<ToDetail> defaultTarget;
    // Each device's keys with their own targets in this slot, gathered once for all nine layers: the
    // keymap is walked once for each layer, and a large one is far too large to stay in the caches.
    struct KeyTargets {
        std::shared_ptr<KeyboardKey> key;
        bool hasTargets = false;
        std::array<std::shared_ptr<ToDetail>, kLayerCount> own;
    };
    std::array<std::optional<std::vector<KeyTargets>>, kAllDevices.size()> deviceKeys;
    for (Layer layer : kExportLayerOrder) {
        printDiagnostic("now " + std::string(rawValue(layer)) + " in Layer.allCases...");
        for (Devices device : kAllDevices) {
            if (!validSections.contains(device)) continue;
            const auto& rows = keymap.deviceRows(device);
            if (!rows) throw ExportError::internalError("A device of the keymap is missing.");
            const auto& section = rows->sectionDetail();
            if (!section || !section->deviceDetail())
                throw ExportError::internalError("A device of the keymap has no identifiers.");
            KeyConditions conditions(*section->deviceDetail(), layer, condition, conditionDetail);
            auto& keys = deviceKeys[static_cast<std::size_t>(device)];
            if (!keys) {
                keys.emplace();
                for (auto& key : rows->enabledKeysWithoutSpacers()) {
                    KeyTargets entry{std::move(key), false, {}};
                    const auto& collection = entry.key ? entry.key->toDetailCollection() : nullptr;
                    if (const auto& row = collection ? collection->condition(condition) : nullptr) {
                        entry.hasTargets = true;
                        for (Layer each : allLayers()) entry.own[static_cast<std::size_t>(each)] = row->ownLayer(each);
                    }
                    keys->push_back(std::move(entry));
                }
            }
            for (const KeyTargets& entry : *keys) {
                const auto& key = entry.key;
                if (!key) continue;
                // The first failure of the export selects its key; every one is named. A failure of the
                // device or the slot is the key's no more than any other's: it selects the slot alone.
                // The key's own target here, once known: a failure of the key marks it.
                std::shared_ptr<ToDetail> failing;
                auto fail = [&](ExportError error) {
                    const ExportPlace place =
                        key->fromDetail() ? keyPlace(*key->fromDetail(), *section, conditionDetail, condition, layer)
                                          : ExportPlace{ExportPlace::Kind::key, "?", {}, {}, layerName(layer)};
                    if (error.isOfDeviceOrSlot()) {
                        if (failures.empty() && error.condition()) selections.setCondition(condition);
                    } else {
                        if (failing) failing->setError(true);
                        if (failures.empty()) {
                            selections.setKeyboardKey(key);
                            selections.setLayer(layer);
                            selections.setCondition(condition);
                        }
                    }
                    failures.add(std::move(error), place);
                };
                try {
                    if (!entry.hasTargets) throw ExportError::internalError("A key has no source or target.");
                    const auto& own = entry.own[static_cast<std::size_t>(layer)];
                    if (!own && !defaultTarget) defaultTarget = std::make_shared<ToDetail>();
                    const auto& target = own ? own : defaultTarget;
                    failing = own;
                    if (!key->fromDetail() || !target)
                        throw ExportError::internalError("A key has no source or target.");
                    const NamedTarget named(context, *target, targetName(key->id(), condition, layer));
                    conditions.setAside(layer == Layer::layer0 && own && takesEffect(*own)
                                            ? keyStandAsideConditions(*key, condition)
                                            : std::nullopt);
                    std::optional<bool> delayedKey;
                    if (manipulators.addWith([&](std::string& text) {
                            delayedKey = keyManipulators(text, *key->fromDetail(), *target, conditions, conditionDetail,
                                                         keycodeRegion, macroCollection, false, context);
                            return delayedKey.has_value();
                        })) {
                        const KarabinerEvent from = key->fromDetail()->output().karabinerKey(keycodeRegion);
                        sources.push_back({from.type, from.value});
                        delayed.push_back(*delayedKey);
                    }
                } catch (ExportError& error) {
                    fail(std::move(error));
                } catch (const std::exception& unexpected) {
                    fail(ExportError::internalError(unexpected.what()));
                }
            }
        }
    }
    if (manipulators.count() == 0 || !failures.empty()) {
        if (manipulators.count() == 0) printDiagnostic("return nil");
        out.resize(start);
        return false;
    }
    putDelayedKeysFirst(manipulators, sources, delayed);
    out += "\n        ]\n    }";
    return true;
}

std::optional<std::string> appAndItsLayers_keyboardKey(const ConditionDetail& conditionDetail,
                                                       SpecificCondition condition, const Keymap& keymap,
                                                       const MacroCollection& macroCollection,
                                                       KeycodeRegion keycodeRegion, const DeviceSections& validSections,
                                                       Selections& selections, ExportFailures& failures) {
    std::string rule;
    ExportContext context;
    if (!appendKeymapRule(rule, conditionDetail, condition, keymap, macroCollection, keycodeRegion, validSections,
                          selections, failures, context))
        return std::nullopt;
    return rule;
}

std::optional<std::string> appAndItsLayers_keyboardKey(const ConditionDetail& conditionDetail,
                                                       SpecificCondition condition, const Keymap& keymap,
                                                       const MacroCollection& macroCollection,
                                                       KeycodeRegion keycodeRegion, const DeviceSections& validSections,
                                                       Selections& selections) {
    ExportFailures failures;
    auto rule = appAndItsLayers_keyboardKey(conditionDetail, condition, keymap, macroCollection, keycodeRegion,
                                            validSections, selections, failures);
    failures.throwIfAny();
    return rule;
}

std::optional<std::string> userJSONPreview(const Configuration& configuration, const KeyboardKey& key, ToDetail& target,
                                           Layer layer, SpecificCondition condition) {
    const auto& keymap = configuration.keymap();
    if (!keymap) return std::nullopt;
    auto section = keymap->sectionDetail(key.id());
    if (!section || !section->deviceDetail()) return std::nullopt;
    try {
        const auto& conditions = configuration.conditionDetailCollection();
        if (!conditions || !key.fromDetail() || !configuration.macroCollection())
            throw ExportError::internalError("The configuration is incomplete.");
        ExportContext context;
        const NamedTarget named(context, target, targetName(key.id(), condition, layer));
        auto text = keyManipulators(*key.fromDetail(), target, layer, condition,
                                    *conditions->conditionDetail(condition), *section->deviceDetail(),
                                    keymap->keycodeRegion(), *configuration.macroCollection(), true, context, &key);
        if (!text) return std::string(kNoValidCustomization);
        return text;
    } catch (const ExportError& error) {
        const std::string name(caseName(error.errorCase()));
        printDiagnostic("error: " + name);
        return std::string(kPreviewErrorPrefix) + name;
    }
}

} // namespace kq
