#pragma once

// The multi-tap step that the remap or combo tab shows now, found by identity: a step of the shown
// key's target in the current condition slot and layer (remap) or of the shown combo's target
// (combo), while that target shows its steps (multi-tap on, and not in the chord style). A step
// that is not on show is never written from a palette.

#include <memory>

namespace kq {

class Configuration;
class ToDetail_multi;

struct ShownMultiTapStep {
    // Null when `step` is not on show.
    std::shared_ptr<ToDetail_multi> step;
    // The step after it in the shown order; null after the last one.
    std::shared_ptr<ToDetail_multi> next;
};

ShownMultiTapStep shownMultiTapStep(const Configuration& configuration, const ToDetail_multi* step);

} // namespace kq
