#pragma once

// The edits of the user macro list and of the macro inspector's step list. Each reads the
// ordered list, changes a copy and writes the whole list back, as one undo step.
//
//   addMacro        a new empty "user Macro" at the top; the selection does not move to it
//   deleteMacro     by identity in the stored list (not the filtered rows); afterwards no macro is
//                   selected, and a selected step of the deleted macro is cleared too
//   moveMacros      the list's reordering (only offered while no search text is set)
//   moveSteps       the inspector's reordering of the selected macro's steps; the selected step
//                   stays selected

#include <algorithm>
#include <cstddef>
#include <memory>
#include <set>
#include <vector>

#include "views/widgets/core/MovedElements.h"

namespace kq {

class Configuration;
class Macro;

// The undo step of typing a macro's name, in the list or in the inspector.
inline constexpr char kMacroNameStep[] = "Macro Name";

// Returns the new macro.
std::shared_ptr<Macro> addUserMacro(Configuration& configuration);
// Whether the macro was in the list.
bool deleteUserMacro(Configuration& configuration, const std::shared_ptr<Macro>& macro);
void moveUserMacros(Configuration& configuration, const std::set<std::size_t>& offsets, std::size_t destination);
// Reorders the steps of the selected macro (a user macro only).
void moveSelectedMacroSteps(Configuration& configuration, const std::set<std::size_t>& offsets,
                            std::size_t destination);

} // namespace kq
