#include "views/macros/core/MacroListEdits.h"

#include "model/ChangeHub.h"
#include "model/actions/DefaultMacro.h"
#include "model/actions/Macro.h"
#include "model/document/Configuration.h"

namespace kq {

std::shared_ptr<Macro> addUserMacro(Configuration& configuration) {
    ActionScope action("Add Macro");
    auto macro = std::make_shared<Macro>("user Macro", std::nullopt, ToDetail_macroCollection::make({}));
    auto macros = configuration.macroCollection()->collection();
    macros.insert(macros.begin(), macro);
    configuration.macroCollection()->setCollection(std::move(macros));
    return macro;
}

bool deleteUserMacro(Configuration& configuration, const std::shared_ptr<Macro>& macro) {
    const auto macros = configuration.macroCollection()->collection();
    if (!macro || std::ranges::find(macros, macro) == macros.end()) return false;
    ActionScope action("Delete Macro");
    // Whichever macro was selected, none is afterwards.
    configuration.selections()->setMacro(userMacro());
    configuration.deleteMacro(macro);
    return true;
}

void moveUserMacros(Configuration& configuration, const std::set<std::size_t>& offsets, std::size_t destination) {
    auto macros = configuration.macroCollection()->collection();
    auto moved = movedElements(macros, offsets, destination);
    if (moved == macros) return;
    ActionScope action("Move Macros");
    configuration.macroCollection()->setCollection(std::move(moved));
}

void moveSelectedMacroSteps(Configuration& configuration, const std::set<std::size_t>& offsets,
                            std::size_t destination) {
    if (!configuration.isMacroSelected()) return;
    // Built-in macros are shared by every configuration and never edited.
    if (configuration.selections()->macro()->array() != configuration.macroCollection()) return;
    const auto& list = configuration.selections()->macro()->toDetailCollection();
    if (!list) return;
    auto steps = list->collection();
    auto moved = movedElements(steps, offsets, destination);
    if (moved == steps) return;
    ActionScope action("Move Macro Steps");
    list->setCollection(std::move(moved));
}

} // namespace kq
