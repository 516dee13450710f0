/*
 * Builds the base name of a target's variables and lends it to an ExportContext for the scope of a
 * NamedTarget. The guard's constructor saves the context's current pair of target and name and
 * sets a new pair, whose target variableName compares by address. Its destructor puts the old pair
 * back, so nested guards must end in reverse order.
 */
#include "export/VariableNames.h"

#include "model/actions/ToDetail.h"

namespace kq {

std::string targetName(const Uuid& ownerID, SpecificCondition condition, Layer layer) {
    std::string name = ownerID.text();
    name += '_';
    name += rawValue(condition);
    name += '_';
    name += rawValue(layer);
    return name;
}

ExportContext::ExportContext(bool ownIds) : ownIds_(ownIds) {}

std::string ExportContext::variableName(const ToDetail& target) const {
    if (namedTarget_ == &target) return givenName_;
    return target.id().text();
}

std::string ExportContext::unique(std::string name, const ToDetail& target) {
    if (ownIds_) return name;
    // The number counts the suffixes tried for this name: with 1 stored, the second target takes
    // "#2".
    auto [entry, added] = given_.try_emplace(name, &target, 1);
    if (added || entry->second.first == &target) return name;
    // Another target has it: the next free "#n" (a name with "#" is never given by targetName).
    for (int n = ++entry->second.second;; n = ++entry->second.second) {
        std::string numbered = name + "#" + std::to_string(n);
        if (given_.try_emplace(numbered, &target, 1).second) return numbered;
    }
}

NamedTarget::NamedTarget(ExportContext& context, const ToDetail& target, std::string name)
    : context_(context), previousTarget_(context.namedTarget_), previousName_(std::move(context.givenName_)) {
    context_.namedTarget_ = &target;
    context_.givenName_ = context_.unique(std::move(name), target);
}

NamedTarget::~NamedTarget() {
    context_.namedTarget_ = previousTarget_;
    context_.givenName_ = std::move(previousName_);
}

} // namespace kq
