#include "views/palettes/TargetKeyboardView.h"

#include "views/palettes/CustomizeKeyView_to.h"
#include "views/palettes/PaletteCell.h"

namespace kq {

TargetKeyboardView::TargetKeyboardView(const ViewContext& context, QWidget* parent)
    : DrawnKeyboardPane(context, parent) {
    setAutoFillBackground(true);
    // Every build makes the items anew; no key of this keyboard is a layer key, so every legend
    // is drawn in the plain colour.
    surface()->setBuilder([this] {
        keyboard_ = targetKeyboard(region());
        std::vector<PaletteCell> cells;
        cells.reserve(keyboard_.keys.size());
        for (const auto& key : keyboard_.keys) cells.push_back(PaletteCell::target(targetPaletteItem(key)));
        return DrawnKeyboardSurface::Built{keyboard_.root, keyboard_.geometry(), keyboard_.keySize, std::move(cells)};
    });
    CustomizeKeyView_to::attach(*surface(), context_);
    startFollowing();
}

} // namespace kq
