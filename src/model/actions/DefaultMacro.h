#pragma once

// The macro identifier of the default macro (the shared "user Macro" that stands for "no macro"):
// the upper-case text of its id. New and reset target halves carry it, and decoders fall back on
// it. It is the same text for the whole run and differs from run to run.

#include <string>

namespace kq {

const std::string& defaultMacroIdentifier();

} // namespace kq
