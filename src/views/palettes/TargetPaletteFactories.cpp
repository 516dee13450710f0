#include "views/palettes/PaletteFactories.h"

namespace kq {

// Swaps in the target palettes; until they exist their tabs keep the placeholders.
void addTargetPalettes(PaletteFactories&) {}

} // namespace kq
