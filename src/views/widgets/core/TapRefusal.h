#pragma once

// Why a click on a palette key (a target key, a macro or, in the deviceEdit tab, a source key)
// fills nothing in the editor tab on show, in words for the person who clicked: nothing selected
// to fill, a key the keyboard does not draw,
// a combo of another layer or condition slot, a macro without steps, a built-in macro. The
// palettes show it beside the key.

#include <string>

namespace kq {

class Configuration;

// Empty when a click acts.
std::string paletteTapRefusal(const Configuration& configuration);

// Why a click on a drawn key in the combo tab (which adds the key to the combo on show, or takes
// it out) does nothing: no combo on show. Empty when it acts. The key shows it beside itself.
std::string comboKeyTapRefusal(const Configuration& configuration);

} // namespace kq
