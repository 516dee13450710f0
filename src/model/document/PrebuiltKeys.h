#pragma once

// Keys that a streaming reader built as soon as their text was read, before the document around
// them was complete. Each stands in the document in its key's place as a binary value (which JSON
// text cannot hold) carrying its number here; KeyboardKey::fromJson hands the key back for it when
// the reader decodes the document from a root path that carries the table. So a file's keys never
// wait as a tree of JSON values.

#include <cstddef>
#include <memory>
#include <vector>

#include "coding/Coding.h"

namespace kq {

class KeyboardKey;

class PrebuiltKeys : public DecodingContext {
public:
    PrebuiltKeys() = default;
    PrebuiltKeys(const PrebuiltKeys&) = delete;
    PrebuiltKeys& operator=(const PrebuiltKeys&) = delete;

    // Keeps `key`; returns the value that stands for it in the document.
    Json add(std::shared_ptr<KeyboardKey> key);

    // Lets go of every key kept so far (when the input is read again).
    void clear() { keys_.clear(); }

    // The key that `value` stands for in the table `path` carries, or null when it stands for none.
    static std::shared_ptr<KeyboardKey> find(const Json& value, const CodingPath& path);

private:
    std::vector<std::shared_ptr<KeyboardKey>> keys_;
};

} // namespace kq
