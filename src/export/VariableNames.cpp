#include "export/VariableNames.h"

#include "model/actions/ToDetail.h"

namespace kq {

namespace {

// The target being written on this thread and its name; the document being written.
thread_local const ToDetail* namedTarget = nullptr;
thread_local std::string givenName;
thread_local DocumentNames* currentDocument = nullptr;

} // namespace

std::string variableName(const ToDetail& target) {
    if (namedTarget == &target) return givenName;
    return target.id().text();
}

std::string targetName(const Uuid& ownerID, SpecificCondition condition, Layer layer) {
    std::string name = ownerID.text();
    name += '_';
    name += rawValue(condition);
    name += '_';
    name += rawValue(layer);
    return name;
}

NamedTarget::NamedTarget(const ToDetail& target, std::string name)
    : previousTarget_(namedTarget), previousName_(std::move(givenName)) {
    namedTarget = &target;
    givenName = currentDocument ? currentDocument->unique(std::move(name), target) : std::move(name);
}

NamedTarget::~NamedTarget() {
    namedTarget = previousTarget_;
    givenName = std::move(previousName_);
}

DocumentNames::DocumentNames(bool ownIds) : previous_(currentDocument), ownIds_(ownIds) { currentDocument = this; }

DocumentNames::~DocumentNames() { currentDocument = previous_; }

std::string DocumentNames::unique(std::string name, const ToDetail& target) {
    if (ownIds_) return name;
    auto [entry, added] = given_.try_emplace(name, &target, 1);
    if (added || entry->second.first == &target) return name;
    // Another target has it: the next free "#n" (a name with "#" is never given by targetName).
    for (int n = ++entry->second.second;; n = ++entry->second.second) {
        std::string numbered = name + "#" + std::to_string(n);
        if (given_.try_emplace(numbered, &target, 1).second) return numbered;
    }
}

} // namespace kq
