#include "views/palettes/CustomizeKeyView_to.h"

#include "app/ViewContext.h"
#include "model/actions/CustomizeKey.h"
#include "model/document/Configuration.h"
#include "views/palettes/PaletteSurface.h"
#include "views/palettes/core/TargetKeyActions.h"
#include "views/palettes/core/TargetKeyCell.h"
#include "views/palettes/core/TargetPaletteTables.h"
#include "views/widgets/SystemColors.h"

namespace kq::CustomizeKeyView_to {

PaletteCell make(const TargetPaletteEntry& entry) {
    auto item = makeTargetKeyItem(entry);
    const QColor color = systemColor(targetLegendColor(item->layerKeyNumber));
    PaletteCell cell = PaletteCell::target(item, color);
    cell.toolTip = QString::fromStdString(targetKeyHelpText(*item));
    return cell;
}

void attach(PaletteSurface& surface, const ViewContext& context) {
    ViewModel* viewModel = &context.viewModel;
    surface.setTapAction([context](const PaletteCell& cell) { performTap(context, cell); });
    surface.setLongPressAction([context](const PaletteCell& cell) { performLongPress(context, cell); },
                               kTargetLongPressMs, [viewModel] {
                                   return !viewModel->isPlaceholder() &&
                                          targetKeyHoldOffered(*viewModel->configuration());
                               });
    surface.setPreviewKeySize([viewModel] { return viewModel->configuration()->displayKeySize(); });
}

void performTap(const ViewContext& context, const PaletteCell& cell) {
    if (!cell.targetItem || context.viewModel.isPlaceholder()) return;
    tapTargetKey(*context.viewModel.configuration(), *cell.targetItem);
}

void performLongPress(const ViewContext& context, const PaletteCell& cell) {
    if (!cell.targetItem || context.viewModel.isPlaceholder()) return;
    Configuration& configuration = *context.viewModel.configuration();
    // Where no long press is offered, holding the button is an ordinary click.
    if (targetKeyLongPressOffered(configuration.selections()->tab()))
        longPressTargetKey(configuration, *cell.targetItem);
    else
        tapTargetKey(configuration, *cell.targetItem);
}

} // namespace kq::CustomizeKeyView_to
