#pragma once

// The step edits of the macro step editor and the step cell, on the selected macro's steps (a
// macro of the configuration's own; built-in macros are never edited). Each reads the steps
// afresh, finds its place by the step's id at the time it runs (a step that is gone does
// nothing), and writes the whole list back as one undo step.
//
// Rows: the steps cut into rows of ten; only the last row can be shorter.
// New steps: a letter step types "a"; a dropped key's step takes the key code's own label;
// the sample is h, e, l, l, o, !.
// Drops look only at the first item and are accepted only when they change something: a target
// palette key inserted (or, on a step, applied); a macro, a source key or an empty list is refused.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "model/Uuid.h"
#include "model/actions/DragClass.h"

namespace kq {

class Configuration;
class ToDetail_macro;

using MacroSteps = std::vector<std::shared_ptr<ToDetail_macro>>;

inline constexpr std::size_t kStepsPerRow = 10;
std::vector<MacroSteps> cutIntoRows(const MacroSteps& steps, std::size_t perRow = kStepsPerRow);

// The selected macro's steps when it is a macro of this configuration; none otherwise.
std::optional<MacroSteps> editableSelectedSteps(const Configuration& configuration);

// The adds below do nothing, and give false, when the configuration has no room for more steps
// (canAddMacroSteps).
inline constexpr std::size_t kSampleStepCount = 6;
bool appendSampleSteps(Configuration& configuration);
// A letter step in front of the step with this id (the leading "plus" of the first row).
bool insertStepAtRowStart(Configuration& configuration, const Uuid& rowFirstStep);
// A letter step after the step with this id.
bool insertStepAfter(Configuration& configuration, const Uuid& step);
bool appendStep(Configuration& configuration);
// Removes the step with this id; a selected step goes back to none.
bool deleteStep(Configuration& configuration, const Uuid& step);

enum class StepDropPlace { emptyMacro, rowStart, afterStep, afterLastStep };
// A drop on an insertion control; `step` is the row's first step (rowStart) or the step the
// control follows (ignored for emptyMacro). Whether the drop is accepted.
bool dropOnInsertion(Configuration& configuration, StepDropPlace place, const Uuid& step,
                     std::span<const DragClass> items);
// A drop on a step cell: a target palette key replaces the step's output, label and symbol flag.
bool dropOnStep(Configuration& configuration, const Uuid& step, std::span<const DragClass> items);

} // namespace kq
