#pragma once

// The names of a target's auxiliary variables in the rule file ("<name>_1", "repeat1_<name>"). A
// target's own id is drawn anew whenever a configuration is read, so the rule walkers name each
// target after what the configuration stores: the id of its key or combo, with the condition slot
// and layer it belongs to. The same configuration then gives the same rule file however often it is
// read, and an edit changes the names of nothing but what it edits.

#include <string>
#include <unordered_map>
#include <utility>

#include "keycodes/Layer.h"
#include "model/Uuid.h"
#include "model/document/ConditionSlot.h"

namespace kq {

class ToDetail;

// "<id>_condition3_layer2": the name of the target of a key or combo with that id in that slot and layer.
std::string targetName(const Uuid& ownerID, SpecificCondition condition, Layer layer);

// What the writing of one rule document (or of one preview) carries beside the configuration: the
// name the target being written is given, kept unique in the document. The walk that writes a
// target names it (NamedTarget), and what writes its variables further down asks the context it is
// handed. A target written outside a walk is named by its own id.
class ExportContext {
public:
    // `ownIds`: every key and combo of the document has an id of its own, so the names of their
    // targets differ by themselves and none needs to be kept (a table of every name given would
    // grow past the caches on a large configuration, and slow its export more than in proportion).
    // A preview of one target names one target only, and keeps none either.
    explicit ExportContext(bool ownIds = true);
    ExportContext(const ExportContext&) = delete;
    ExportContext& operator=(const ExportContext&) = delete;

    // The name of `target`'s variables: the one it is given at the moment, else its own id.
    std::string variableName(const ToDetail& target) const;

private:
    friend class NamedTarget;
    // `name`, or it with "#n" when another target holds it already.
    std::string unique(std::string name, const ToDetail& target);

    const ToDetail* namedTarget_ = nullptr;
    std::string givenName_;
    bool ownIds_;
    std::unordered_map<std::string, std::pair<const ToDetail*, int>> given_;
};

// Gives `target` its name in `context` while this lives. A name another target of the document
// holds already (two keys of one id, as a hand-edited file may have) is told apart by "#2", "#3" …
// in walking order.
class NamedTarget {
public:
    NamedTarget(ExportContext& context, const ToDetail& target, std::string name);
    ~NamedTarget();
    NamedTarget(const NamedTarget&) = delete;
    NamedTarget& operator=(const NamedTarget&) = delete;

private:
    ExportContext& context_;
    const ToDetail* previousTarget_;
    std::string previousName_;
};

} // namespace kq
