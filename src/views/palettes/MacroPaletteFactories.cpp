#include "views/palettes/PaletteFactories.h"

namespace kq {

// Swaps in the macro palettes; until they exist their tabs keep the placeholders.
void addMacroPalettes(PaletteFactories&) {}

} // namespace kq
