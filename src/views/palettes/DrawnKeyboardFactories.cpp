#include "views/palettes/PaletteFactories.h"

namespace kq {

// Swaps in the drawn keyboards; until they exist their tabs keep the placeholders.
void addDrawnKeyboards(PaletteFactories&) {}

} // namespace kq
