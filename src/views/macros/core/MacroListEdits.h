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

namespace kq {

class Configuration;
class Macro;

// Moves the elements at `offsets` to stand before the element that was at `destination`
// (`destination` == size: the end), keeping their order. Offsets past the end are ignored and a
// destination past the end means the end.
template <typename T>
std::vector<T> movedElements(std::vector<T> elements, const std::set<std::size_t>& offsets, std::size_t destination) {
    destination = std::min(destination, elements.size());
    std::vector<T> moving, before, after;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (offsets.contains(i))
            moving.push_back(std::move(elements[i]));
        else if (i < destination)
            before.push_back(std::move(elements[i]));
        else
            after.push_back(std::move(elements[i]));
    }
    before.insert(before.end(), std::make_move_iterator(moving.begin()), std::make_move_iterator(moving.end()));
    before.insert(before.end(), std::make_move_iterator(after.begin()), std::make_move_iterator(after.end()));
    return before;
}

// Returns the new macro.
std::shared_ptr<Macro> addUserMacro(Configuration& configuration);
// Whether the macro was in the list.
bool deleteUserMacro(Configuration& configuration, const std::shared_ptr<Macro>& macro);
void moveUserMacros(Configuration& configuration, const std::set<std::size_t>& offsets, std::size_t destination);
// Reorders the steps of the selected macro (a user macro only).
void moveSelectedMacroSteps(Configuration& configuration, const std::set<std::size_t>& offsets,
                            std::size_t destination);

} // namespace kq
