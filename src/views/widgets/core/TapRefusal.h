#pragma once

// Why a click on a palette key (a target key or a macro) fills nothing in the editor tab on show,
// in words for the person who clicked: nothing selected to fill, a key the keyboard does not draw,
// a combo of another layer or condition slot, a macro without steps, a built-in macro. The
// palettes show it beside the key.

#include <string>

namespace kq {

class Configuration;

// Empty when a click acts (or where the palette has no click to tell about, as in the
// deviceEdit tab).
std::string paletteTapRefusal(const Configuration& configuration);

} // namespace kq
