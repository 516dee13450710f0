#pragma once

// The texts the palette panel's pickers show for the four palette tabs, shown as they stand (no
// translation): the target tab of the control keys reads "Contorols", the user macro tab
// "user Macro".

#include <string_view>

#include "model/document/PaletteTabs.h"

namespace kq {

std::string_view label(FromTab tab);
std::string_view label(ToTab tab);
std::string_view label(CustomOrMacroTab tab);
std::string_view label(MacroTab tab);

} // namespace kq
