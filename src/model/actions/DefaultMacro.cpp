/*
 * Builds the shared macro on the first call and keeps it until the program ends; the identifier is
 * its id's text, taken once.
 */
#include "model/actions/DefaultMacro.h"

#include "model/actions/Macro.h"

namespace kq {

const std::shared_ptr<Macro>& userMacro() {
    static const std::shared_ptr<Macro> macro = std::make_shared<Macro>(
        "user Macro", std::nullopt, ToDetail_macroCollection::make(), Uuid::named("no macro selected"));
    return macro;
}

const std::string& defaultMacroIdentifier() {
    static const std::string identifier = userMacro()->id().text();
    return identifier;
}

} // namespace kq
