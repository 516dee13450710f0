#pragma once

// The names of a target's auxiliary variables in the rule file ("<name>_1", "repeat1_<name>"). A
// target's own id is drawn anew whenever a configuration is read, so the rule walkers name each
// target after what the configuration stores: the id of its key or combo, with the condition slot
// and layer it belongs to. The same configuration then gives the same rule file however often it is
// read, and an edit changes the names of nothing but what it edits.

#include <memory>
#include <string>
#include <unordered_map>

#include "keycodes/Layer.h"
#include "model/Uuid.h"
#include "model/document/ConditionSlot.h"

namespace kq {

class ToDetail;

// The name of `target`'s variables: the one it is given at the moment, else its own id (a target
// written alone, outside a walk).
std::string variableName(const ToDetail& target);

// "<id>_condition3_layer2": the name of the target of a key or combo with that id in that slot and layer.
std::string targetName(const Uuid& ownerID, SpecificCondition condition, Layer layer);

// Gives `target` its name while this lives. Within a DocumentNames, a name another target holds
// already (two keys of one id, as a hand-edited file may have) is told apart by "#2", "#3" … in
// walking order.
class NamedTarget {
public:
    NamedTarget(const ToDetail& target, std::string name);
    ~NamedTarget();
    NamedTarget(const NamedTarget&) = delete;
    NamedTarget& operator=(const NamedTarget&) = delete;

private:
    const ToDetail* previousTarget_;
    std::string previousName_;
};

// The names given while one rule document is written, kept unique in it.
class DocumentNames {
public:
    // `ownIds`: every key and combo of the document has an id of its own, so the names of their
    // targets differ by themselves and none needs to be kept (a table of every name given would
    // grow past the caches on a large configuration, and slow its export more than in proportion).
    explicit DocumentNames(bool ownIds = false);
    ~DocumentNames();
    DocumentNames(const DocumentNames&) = delete;
    DocumentNames& operator=(const DocumentNames&) = delete;

    // `name`, or it with "#n" when another target holds it already.
    std::string unique(std::string name, const ToDetail& target);

private:
    DocumentNames* previous_;
    bool ownIds_;
    std::unordered_map<std::string, std::pair<const ToDetail*, int>> given_;
};

} // namespace kq
