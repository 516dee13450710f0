#pragma once

// The default macro: one shared macro named "user Macro", with no library key and no steps, that
// stands for "no macro". An editor selection without a macro holds it, and its macro identifier
// (the upper-case text of its id) is what new and reset target halves carry and what decoders
// fall back on. Its id is drawn from a name, the same in every run (so a configuration with no
// macro selected writes the same file in every run), and names no built-in and no user macro.

#include <memory>
#include <string>

namespace kq {

class Macro;

const std::shared_ptr<Macro>& userMacro();
const std::string& defaultMacroIdentifier();

} // namespace kq
