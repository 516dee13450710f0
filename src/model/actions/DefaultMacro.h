#pragma once

// The default macro: one shared macro named "user Macro", with no library key and no steps, that
// stands for "no macro". An editor selection without a macro holds it, and its macro identifier
// (the upper-case text of its id) is what new and reset target halves carry and what decoders
// fall back on. It is built once per run with a new id, so the identifier differs from run to run
// and names no built-in and no user macro.

#include <memory>
#include <string>

namespace kq {

class Macro;

const std::shared_ptr<Macro>& userMacro();
const std::string& defaultMacroIdentifier();

} // namespace kq
