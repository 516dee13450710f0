#pragma once

// A shared reference to a model object held by reference, for error payloads. Model objects
// always live in shared pointers; one that does not gives null, and the error message then
// leaves its values out.

#include <memory>

#include "model/ModelObject.h"

namespace kq {

template <class T>
std::shared_ptr<const T> retain(const T& object) {
    std::shared_ptr<const ModelObject> owner = object.weak_from_this().lock();
    if (!owner) return nullptr;
    return std::shared_ptr<const T>(owner, &object);
}

} // namespace kq
