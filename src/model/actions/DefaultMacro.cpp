#include "model/actions/DefaultMacro.h"

#include "model/Uuid.h"

namespace kq {

// Until the macro library exists, the default macro is only its identifier: a random id made once
// per run, which names no built-in and no user macro.
const std::string& defaultMacroIdentifier() {
    static const std::string identifier = Uuid::random().text();
    return identifier;
}

} // namespace kq
