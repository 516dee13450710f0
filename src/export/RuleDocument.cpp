#include "export/RuleDocument.h"

#include <algorithm>
#include <ctime>
#include <unordered_set>
#include <vector>

#include "export/ComboRule.h"
#include "export/ExportError.h"
#include "export/JSONExporter.h"
#include "export/JsonText.h"
#include "export/VariableNames.h"
#include "model/Diagnostics.h"
#include "model/actions/ComboCollection.h"
#include "model/actions/ExportMark.h"
#include "model/actions/Macro.h"
#include "model/actions/ToDetail.h"
#include "model/actions/ToDetail_macro.h"
#include "model/actions/ToDetail_macroCollection.h"
#include "model/document/DeviceRows.h"
#include "model/document/Devices.h"
#include "model/document/ConditionDetail.h"
#include "model/document/Configuration.h"
#include "model/document/KeyboardKey.h"
#include "model/document/Keymap.h"
#include "model/document/ToDetailForEachCondition.h"

namespace kq {

std::string exportTimestamp(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return "0000-00-00 00:00:00";
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text, length);
}

namespace {

// Room for the rule document, reserved before it is written so that it is not copied as it grows:
// a kilobyte for each target or combo of a switched-on slot that has an effect (a key's duration
// manipulator is some 730 bytes). Pages reserved and never written take no memory; a document that
// needs more grows as any text does.
std::size_t expectedSize(const Keymap& keymap, const ComboForEachCondition& combos,
                         const ConditionDetailCollection& conditions) {
    constexpr std::size_t kBytesPerManipulator = 1024;
    const Keymap::Keys keys = keymap.enabledKeysWithoutSpacers();
    std::size_t manipulators = 0;
    for (SpecificCondition condition : kExportConditionOrder) {
        const auto& detail = conditions.conditionDetail(condition);
        if (!detail || !detail->isEnabled()) continue;
        for (const auto& key : keys) {
            const auto& targets = key ? key->toDetailCollection() : nullptr;
            const auto& row = targets ? targets->condition(condition) : nullptr;
            if (!row) continue;
            for (Layer layer : allLayers())
                if (const auto& target = row->ownLayer(layer); target && target->hasEffect()) ++manipulators;
        }
        for (Layer layer : allLayers())
            if (const auto& list = combos.comboArray(condition, layer)) manipulators += list->_array().size();
    }
    return manipulators * kBytesPerManipulator;
}

// Whether every key of the devices in use and every combo has an id no other one has: then no two
// targets the walk names can be given one name (see ExportContext).
bool eachHasItsOwnId(const Keymap& keymap, const ComboForEachCondition& combos) {
    std::unordered_set<Uuid> ids;
    for (const auto& key : keymap.enabledKeysWithoutSpacers())
        if (key && !ids.insert(key->id()).second) return false;
    for (SpecificCondition condition : allConditions())
        for (Layer layer : allLayers())
            if (const auto& list = combos.comboArray(condition, layer))
                for (const auto& combo : list->_array())
                    if (combo && !ids.insert(combo->id()).second) return false;
    return true;
}

} // namespace

namespace {

// Calls `visit` with every object an export can mark: key and combo targets in every block, slot and
// layer, and macro steps. Stops when `visit` returns true.
template <class Visit>
bool anyMarkable(const Configuration& configuration, Visit&& visit) {
    if (const auto& keymap = configuration.keymap())
        for (Devices device : kAllDevices) {
            const auto& rows = keymap->deviceRows(device);
            if (!rows) continue;
            for (const auto& block : {rows->mainRows(), rows->subRows(), rows->tenkeyRows()}) {
                if (!block) continue;
                for (const auto& key : block->orderedRows()) {
                    const auto& targets = key ? key->toDetailCollection() : nullptr;
                    if (!targets) continue;
                    for (SpecificCondition condition : allConditions())
                        if (const auto& row = targets->condition(condition))
                            for (Layer layer : allLayers())
                                if (const auto& target = row->ownLayer(layer); target && visit(*target)) return true;
                }
            }
        }
    if (const auto& combos = configuration.comboCollection())
        for (SpecificCondition condition : allConditions())
            for (Layer layer : allLayers())
                if (const auto& list = combos->comboArray(condition, layer))
                    for (const auto& combo : list->_array())
                        if (combo && combo->toDetail() && visit(*combo->toDetail())) return true;
    if (const auto& macros = configuration.macroCollection())
        for (const auto& macro : macros->_collection()) {
            const auto& steps = macro ? macro->toDetailCollection() : nullptr;
            if (!steps) continue;
            for (const auto& step : steps->_collection())
                if (step && visit(*step)) return true;
        }
    return false;
}

} // namespace

void clearExportMarks(Configuration& configuration) {
    // Without a mark anywhere, nothing to walk: the walk reads every target of every slot and
    // layer, far more than an export reads, and on a large configuration it misses the cache on each.
    if (!ExportMark::anySet()) return;
    // Only what is marked is written: a write to each of some 33,000 targets would notify each.
    anyMarkable(configuration, [](auto& markable) {
        if (markable.error()) markable.setError(false);
        return false;
    });
}

bool hasExportMarks(const Configuration& configuration) {
    return ExportMark::anySet() && anyMarkable(configuration, [](const auto& markable) { return markable.error(); });
}

void refreshExportMarks(Configuration& configuration) {
    if (!hasExportMarks(configuration)) return;
    const auto& selections = configuration.selections();
    if (!selections) return;
    const auto key = selections->keyboardKey();
    const auto combo = selections->combo();
    const Layer layer = selections->layer();
    const SpecificCondition condition = selections->condition();
    try {
        (void)keymapAndCombo_allApp(configuration);
    } catch (const std::exception&) {
        // What still fails is marked again; the failure itself is the next export's to tell.
    }
    if (selections->keyboardKey() != key) selections->setKeyboardKey(key);
    if (selections->combo() != combo) selections->setCombo(combo);
    if (selections->layer() != layer) selections->setLayer(layer);
    if (selections->condition() != condition) selections->setCondition(condition);
}

namespace {

// Whether `object` is a target or a macro step that is marked.
bool isMarked(const ModelObject& object) {
    if (const auto* target = dynamic_cast<const ToDetail*>(&object)) return target->error();
    if (const auto* step = dynamic_cast<const ToDetail_macro*>(&object)) return step->error();
    return false;
}

} // namespace

ExportMarkWatch::ExportMarkWatch()
    : subscription_(ChangeHub::instance().addListener([this](const Notice& notice) { noticed(notice); })) {}

void ExportMarkWatch::noticed(const Notice& notice) {
    if (ChangeHub::instance().replaying()) replayed_ = true;
    if (notice.field != ToDetail::errorField) return;
    static_assert(ToDetail::errorField == ToDetail_macro::errorField);
    if (!isMarked(*notice.object)) {
        marked_.erase(notice.object);
        return;
    }
    marked_[notice.object] = Marked{notice.object->weak_from_this(), notice.configuration, false};
}

bool ExportMarkWatch::belongs(const Marked& marked, const Configuration& configuration) const {
    return !marked.configuration || marked.configuration == &configuration;
}

void ExportMarkWatch::prune() {
    std::erase_if(marked_, [](const auto& entry) {
        const auto object = entry.second.object.lock();
        return !object || !isMarked(*object);
    });
}

bool ExportMarkWatch::mayHaveMarks(const Configuration& configuration) const {
    return std::ranges::any_of(marked_, [&](const auto& entry) {
        const Marked& marked = entry.second;
        if (!belongs(marked, configuration) || (marked.aside && !replayed_)) return false;
        const auto object = marked.object.lock();
        return object && isMarked(*object);
    });
}

void ExportMarkWatch::refresh(Configuration& configuration) {
    prune();
    const bool walk = mayHaveMarks(configuration);
    replayed_ = false;
    if (!walk) return;
    // The walk takes every mark of the configuration off and puts back those on what still fails,
    // each a notice: what stays set aside is what it did not reach.
    for (auto& [object, marked] : marked_)
        if (belongs(marked, configuration)) marked.aside = true;
    refreshExportMarks(configuration);
}

std::string keymapAndCombo_allApp(Configuration& configuration, std::chrono::system_clock::time_point now) {
    // A large configuration prints tens of thousands of lines: written in one piece at the end.
    const DiagnosticBatch batch;
    printDiagnostic("Start keymapAndCombo_allApp function");
    const auto& conditions = configuration.conditionDetailCollection();
    const auto& keymap = configuration.keymap();
    const auto& combos = configuration.comboCollection();
    const auto& macros = configuration.macroCollection();
    const auto& selections = configuration.selections();
    if (!conditions || !keymap || !keymap->validSections() || !combos || !macros || !selections)
        throw ExportError::internalError("The configuration is incomplete.");
    clearExportMarks(configuration);

    // The name is escaped: a quote or a line break in it must not break the file.
    const std::string title = exportTimestamp(now) + "_" + jsonEscaped(configuration.name());
    // The document runs to megabytes: every manipulator is written straight into it, once.
    std::string document;
    document.reserve(expectedSize(*keymap, *combos, *conditions));
    appendAll(document, {"{\n    \"title\": \"", title, "\",\n    \"rules\": [\n        "});
    WrittenTexts rules(document, ", ");
    // Every key and combo that fails is named at the end, not only the first.
    ExportFailures failures;
    ExportContext context(eachHasItsOwnId(*keymap, *combos));
    for (SpecificCondition condition : kExportConditionOrder) {
        printDiagnostic("now " + std::string(rawValue(condition)) + " in SpecificCondition.allCases");
        const auto& detail = conditions->conditionDetail(condition);
        if (!detail || !detail->isEnabled()) continue;
        if (rules.addWith([&](std::string& out) {
                return appendComboRule(out, *combos, *detail, *conditions, condition, *keymap, *macros,
                                       keymap->keycodeRegion(), *keymap->validSections(), *selections, failures,
                                       context);
            })) {
            printDiagnostic("appMod_combo is succseed");
            printDiagnostic("appMod_combo is Appended");
        }
        rules.addWith([&](std::string& out) {
            return appendKeymapRule(out, *detail, condition, *keymap, *macros, keymap->keycodeRegion(),
                                    *keymap->validSections(), *selections, failures, context);
        });
    }
    failures.throwIfAny();
    if (rules.count() == 0) throw ExportError::emptyPreset();
    document += "\n    ]\n}";
    return document;
}

std::string keymapAndCombo_allApp(Configuration& configuration) {
    return keymapAndCombo_allApp(configuration, std::chrono::system_clock::now());
}

} // namespace kq
