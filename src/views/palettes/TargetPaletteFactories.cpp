#include "views/palettes/PaletteFactories.h"

#include "views/palettes/TargetPalettes.h"

namespace kq {

// Swaps in the target palettes; the drawn target keyboard (QWERTY) is added by its own owner.
void addTargetPalettes(PaletteFactories& factories) {
    for (ToTab tab : {ToTab::layerAndModifierKeys, ToTab::controls, ToTab::symbols, ToTab::mouse, ToTab::all})
        factories.target(tab) = [tab](const ViewContext& context, QWidget* parent) -> QWidget* {
            return makeTargetPalette(tab, context, parent);
        };
}

} // namespace kq
