#include "views/macros/core/MacroStepEdits.h"

#include <algorithm>
#include <string>

#include "model/ChangeHub.h"
#include "model/Diagnostics.h"
#include "model/actions/CustomizeKey.h"
#include "model/actions/Macro.h"
#include "model/actions/ToDetail_macro.h"
#include "model/document/Configuration.h"

namespace kq {

namespace {

std::shared_ptr<ToDetail_macroCollection> editableList(const Configuration& configuration) {
    if (!configuration.isMacroSelected()) return nullptr;
    const auto& macro = configuration.selections()->macro();
    if (macro->array() != configuration.macroCollection()) return nullptr;
    return macro->toDetailCollection();
}

std::optional<std::size_t> positionOf(const MacroSteps& steps, const Uuid& id) {
    const auto at = std::ranges::find_if(steps, [&](const auto& step) { return step->id() == id; });
    if (at == steps.end()) return std::nullopt;
    return std::size_t(at - steps.begin());
}

std::shared_ptr<ToDetail_macro> letterStep() {
    return std::make_shared<ToDetail_macro>(ToKeycode(ToKeycode::LetterKeys::a), std::string("a"));
}

bool insertAt(Configuration& configuration, std::size_t position, std::shared_ptr<ToDetail_macro> step,
              std::string_view actionName) {
    const auto list = editableList(configuration);
    if (!list || !configuration.canAddMacroSteps()) return false;
    auto steps = list->collection();
    position = std::min(position, steps.size());
    ActionScope action(actionName);
    steps.insert(steps.begin() + std::ptrdiff_t(position), std::move(step));
    list->setCollection(std::move(steps));
    return true;
}

} // namespace

std::vector<MacroSteps> cutIntoRows(const MacroSteps& steps, std::size_t perRow) {
    std::vector<MacroSteps> rows;
    if (perRow == 0) return rows;
    for (std::size_t i = 0; i < steps.size(); i += perRow)
        rows.emplace_back(steps.begin() + std::ptrdiff_t(i),
                          steps.begin() + std::ptrdiff_t(std::min(i + perRow, steps.size())));
    return rows;
}

std::optional<MacroSteps> editableSelectedSteps(const Configuration& configuration) {
    const auto list = editableList(configuration);
    if (!list) return std::nullopt;
    return list->collection();
}

bool appendSampleSteps(Configuration& configuration) {
    const auto list = editableList(configuration);
    if (!list || !configuration.canAddMacroSteps(kSampleStepCount)) return false;
    auto steps = list->collection();
    for (ToKeycode code : {ToKeycode(ToKeycode::LetterKeys::h), ToKeycode(ToKeycode::LetterKeys::e),
                           ToKeycode(ToKeycode::LetterKeys::l), ToKeycode(ToKeycode::LetterKeys::l),
                           ToKeycode(ToKeycode::LetterKeys::o), ToKeycode(ToKeycode::ShiftSymbols::exclamation)})
        steps.push_back(std::make_shared<ToDetail_macro>(code));
    ActionScope action("Add Sample Steps");
    list->setCollection(std::move(steps));
    return true;
}

bool insertStepAtRowStart(Configuration& configuration, const Uuid& rowFirstStep) {
    const auto steps = editableSelectedSteps(configuration);
    if (!steps) return false;
    const auto p = positionOf(*steps, rowFirstStep);
    if (!p) return false;
    printDiagnostic("sectionStartIndex: " + std::to_string(*p));
    return insertAt(configuration, *p, letterStep(), "Insert Macro Step");
}

bool insertStepAfter(Configuration& configuration, const Uuid& step) {
    const auto steps = editableSelectedSteps(configuration);
    if (!steps) return false;
    const auto p = positionOf(*steps, step);
    if (!p) return false;
    printDiagnostic("elementIndex: " + std::to_string(*p));
    return insertAt(configuration, *p + 1, letterStep(), "Insert Macro Step");
}

bool appendStep(Configuration& configuration) {
    const auto steps = editableSelectedSteps(configuration);
    if (!steps) return false;
    return insertAt(configuration, steps->size(), letterStep(), "Add Macro Step");
}

bool deleteStep(Configuration& configuration, const Uuid& step) {
    const auto steps = editableSelectedSteps(configuration);
    if (!steps) return false;
    const auto p = positionOf(*steps, step);
    if (!p) return false;
    printDiagnostic("elementIndex: " + std::to_string(*p));
    configuration.deleteMacroStep((*steps)[*p]);
    return true;
}

bool dropOnInsertion(Configuration& configuration, StepDropPlace place, const Uuid& step,
                     std::span<const DragClass> items) {
    if (items.empty() || !items.front().customizeKey) return false;
    const auto steps = editableSelectedSteps(configuration);
    if (!steps) return false;
    std::optional<std::size_t> position;
    switch (place) {
    case StepDropPlace::emptyMacro: position = 0; break;
    case StepDropPlace::rowStart: position = positionOf(*steps, step); break;
    case StepDropPlace::afterStep:
        if (auto p = positionOf(*steps, step)) position = *p + 1;
        break;
    case StepDropPlace::afterLastStep:
        if (positionOf(*steps, step)) position = steps->size();
        break;
    }
    if (!position) return false;
    // The key code's own label, not the palette key's text.
    return insertAt(configuration, *position, std::make_shared<ToDetail_macro>(items.front().customizeKey->output),
                    "Drop Macro Step");
}

bool dropOnStep(Configuration& configuration, const Uuid& step, std::span<const DragClass> items) {
    if (items.empty()) return false;
    const DragClass& first = items.front();
    if (!first.customizeKey) {
        if (first.macro) printDiagnostic("macro dropped!");
        return false;
    }
    const auto steps = editableSelectedSteps(configuration);
    if (!steps) return false;
    const auto p = positionOf(*steps, step);
    if (!p) return false;
    printDiagnostic("customizeKey dropped!");
    ActionScope action("Drop On Macro Step");
    (*steps)[*p]->apply(*first.customizeKey);
    return true;
}

} // namespace kq
